#include "Shell/Services/VLNMainPageProbe.hpp"

#include "Platform/Net/HTTPURLResponse.hpp"
#include "Platform/Net/URLError.hpp"
#include "Platform/Net/URLSession.hpp"

#include <vector>

namespace VLNMainPageProbe {

namespace {

double gTimeout = cTimeout;

// One session per timeout; a session whose timeout was replaced is kept to
// the end of the process, so probes still running on it finish there.
std::shared_ptr<ns::URLSession> session() {
    static std::shared_ptr<ns::URLSession> shared;
    static std::vector<std::shared_ptr<ns::URLSession>> retired;
    static double madeFor = 0;
    if (!shared || madeFor != gTimeout) {
        if (shared) retired.push_back(shared);
        ns::URLSessionConfiguration configuration;
        configuration.timeoutIntervalForRequest = gTimeout;
        configuration.redirects = ns::URLSessionRedirects::AnyOrigin;
        configuration.maximumRedirects = VLNMainPageProbe::cRedirectLimit;
        configuration.maximumBodyLength = cBodyCap;
        configuration.completionQueue = ns::URLSessionCompletionQueue::Main;
        shared = std::make_shared<ns::URLSession>(configuration);
        madeFor = gTimeout;
    }
    return shared;
}

bool timedOut(const ns::ErrorPtr& error) { return error && error->code() == ns::NSURLErrorTimedOut; }

void run(const ns::URLPtr& url, const std::string& method, std::shared_ptr<Completion> completion) {
    ns::URLRequest request(url);
    request.setHTTPMethod(method);
    request.setTimeoutInterval(gTimeout);
    auto owner = session();
    auto task = owner->dataTaskWithRequest_completionHandler(
        request, [url, method, completion](std::optional<ns::Data>, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
            const ns::Integer status = response ? response->statusCode() : 0;
            // A body past the cap still brought its status line.
            if (error && error->code() == ns::NSURLErrorDataLengthExceedsMaximum && status != 0) error = nullptr;
            // Servers that answer HEAD wrongly (405, 501, or a 404 for a page GET finds) get a GET.
            if (method == "HEAD" && ((error && !timedOut(error)) || (!error && status != 200))) {
                run(url, "GET", completion);
                return;
            }
            ns::callOnceAndClear(*completion, status, error);
        });
    task->resume();
}

}  // namespace

void setTimeout(double seconds) { gTimeout = seconds; }

void probe(const ns::URLPtr& url, Completion completion) {
    run(url, "HEAD", std::make_shared<Completion>(std::move(completion)));
}

}  // namespace VLNMainPageProbe
