// HTTP and HTTPS transfers over libcurl, all driven by one network thread.
// Data tasks keep the body in memory (capped), download tasks stream it to a
// unique file in the sandbox's tmp folder, upload tasks stream a file up.
//
// Example:
//   ns::URLSessionConfiguration settings;
//   settings.authentication = ns::URLSessionAuthentication::AnswerChallenge;
//   settings.credential = {"ann", password};
//   ns::URLSession session(settings);
//   auto task = session.dataTaskWithRequest_completionHandler(request,
//       [](std::optional<ns::Data> body, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) { … });
//   task->resume();
//
// Each finished request logs one line: method, scheme://host:port/path,
// status, bytes and milliseconds; never user info, a query, headers or bodies.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Net/HTTPURLResponse.hpp"
#include "Platform/Net/URLSessionConfiguration.hpp"
#include "Platform/Net/URLSessionTask.hpp"

#include <optional>

namespace ns {

namespace net_detail {
struct SessionCore;
}

class URLSession {
public:
    explicit URLSession(URLSessionConfiguration configuration = {});
    // Cancels the tasks that have not finished.
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    const URLSessionConfiguration& configuration() const;

    // The body and the response, or an error (then no body; the response
    // when one had arrived). A status of 400 or more is no error here.
    using DataCompletion = Block<void(std::optional<Data>, HTTPURLResponsePtr, ErrorPtr)>;
    // The path of the downloaded file, removed when the completion returns:
    // move it elsewhere to keep it.
    using DownloadCompletion = Block<void(std::optional<String>, HTTPURLResponsePtr, ErrorPtr)>;

    URLSessionTaskPtr dataTaskWithRequest_completionHandler(const URLRequest& request, DataCompletion completion);
    URLSessionTaskPtr downloadTaskWithRequest_completionHandler(const URLRequest& request,
                                                                DownloadCompletion completion);
    // Sends the file as the body (PUT unless the request names another method).
    URLSessionTaskPtr uploadTaskWithRequest_fromFile_completionHandler(const URLRequest& request, const String& path,
                                                                       DataCompletion completion);

    void invalidateAndCancel();

private:
    std::shared_ptr<net_detail::SessionCore> core_;
};

}  // namespace ns
