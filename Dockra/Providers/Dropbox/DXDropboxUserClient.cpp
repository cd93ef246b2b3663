// The signed-in client's calls and the classification of failed answers.
#include "Dockra/Providers/Dropbox/DXDropboxUserClient.hpp"

#include "Dockra/Core/DXDownloadLimit.hpp"
#include "Platform/Foundation/Values/Format.hpp"

// Turns each Dropbox call into one authorised POST and sorts its answer into a success, a route
// error or a request error. rpc, download and upload differ in host, headers and body, and all end
// in send, which starts the task and later hands the callback one DXDropboxResponse. A failed
// answer goes on to requestErrorForAnswer, which picks the error's kind and text. Nothing is
// remembered between calls, so no call depends on an earlier one.
DXDropboxUserClient::DXDropboxUserClient(std::shared_ptr<ns::URLSession> session, DXDropboxEndpoints endpoints, std::string accountId,
                                         sec::SecretData accessToken)
    : session_(std::move(session)), endpoints_(std::move(endpoints)), accountId_(std::move(accountId)),
      accessToken_(std::move(accessToken)) {}

namespace {

ns::URLRequest postRequest(const std::string& address, const sec::SecretData& token) {
    ns::URLRequest request(ns::URL::URLWithString(ns::String(address)));
    request.setHTTPMethod("POST");
    // The one place the token is revealed. The error texts below are built from the answer, never
    // from this request.
    request.setValue_forHTTPHeaderField("Bearer " + std::string(token.reveal()), "Authorization");
    return request;
}

// The first line of a plain-text answer, short enough for one log line.
std::string firstLine(const std::string& body) {
    // Without a line break the search gives npos and substr takes the whole body; an empty body
    // gives an empty line.
    std::string line = body.substr(0, body.find_first_of("\r\n"));
    // Lengths are in bytes: a line of 200 stays whole, one of 250 becomes its first 200 and the
    // ellipsis.
    if (line.size() > 200) line = line.substr(0, 200) + "…";
    return line;
}

}  // namespace

ns::URLSessionTaskPtr DXDropboxUserClient::rpc(const std::string& route, const nlohmann::json& arguments, Callback callback) {
    ns::URLRequest request = postRequest(endpoints_.api + "/2/" + route, accessToken_);
    request.setValue_forHTTPHeaderField("application/json", "Content-Type");
    request.setHTTPBody(ns::Data::fromString(arguments.dump()));
    return send(std::move(request), std::move(callback));
}

ns::URLSessionTaskPtr DXDropboxUserClient::download(const std::string& path, Callback callback) {
    ns::URLRequest request = postRequest(endpoints_.content + "/2/files/download", accessToken_);
    request.setValue_forHTTPHeaderField(DXDropboxJSON::argumentHeaderText({{"path", path}}), "Dropbox-API-Arg");
    // Every storage's download bound, within the session's own cap on bodies held in memory.
    request.setMaximumResponseLength(DXDownloadLimit::transferBound(DXDownloadLimit::current().bytes));
    return send(std::move(request), std::move(callback));
}

ns::URLSessionTaskPtr DXDropboxUserClient::upload(const nlohmann::json& arguments, const ns::Data& contents, Callback callback) {
    ns::URLRequest request = postRequest(endpoints_.content + "/2/files/upload", accessToken_);
    request.setValue_forHTTPHeaderField("application/octet-stream", "Content-Type");
    request.setValue_forHTTPHeaderField(DXDropboxJSON::argumentHeaderText(arguments), "Dropbox-API-Arg");
    request.setHTTPBody(contents);
    return send(std::move(request), std::move(callback));
}

ns::URLSessionTaskPtr DXDropboxUserClient::send(ns::URLRequest request, Callback callback) {
    auto task = session_->dataTaskWithRequest_completionHandler(
        request, [callback = std::move(callback)](std::optional<ns::Data> body, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
            DXDropboxResponse answer;
            // Copied by range, so zero bytes inside a download survive; a missing body becomes
            // empty text.
            const std::string text = body ? std::string(body->bytes(), body->bytes() + body->length()) : std::string();
            // 0 marks a missing response. It matches neither of the first two branches, so it ends
            // in requestErrorForAnswer.
            const ns::Integer status = response ? response->statusCode() : 0;
            if (!error && status >= 200 && status < 300) {
                answer.body = text;
                // A success without this header is still a success here and leaves resultHeader
                // empty.
                answer.resultHeader = response->valueForHTTPHeaderField("Dropbox-API-Result").value_or("");
            } else if (!error && status == 409) {
                // One branch runs per answer, so routeError and requestError are never both set.
                answer.routeError = DXDropboxJSON::parseRouteError(text);
            } else {
                answer.requestError = requestErrorForAnswer(status, text, response, error);
            }
            callback(answer);
        });
    task->resume();
    return task;
}

ns::ErrorPtr DXDropboxUserClient::requestError(DXDropboxRequestErrorKind kind, const std::string& text) {
    return ns::Error::errorWithDomain_code_message(DXDropboxRequestErrorDomain, kind, ns::String(text));
}

ns::ErrorPtr DXDropboxUserClient::requestErrorForAnswer(ns::Integer status, const std::string& body, const ns::HTTPURLResponsePtr& response,
                                                        const ns::ErrorPtr& transferError) {
    // Must come first: the 429 branch reads a header through response, which may be null here. A
    // transfer error wins over any status that came with it.
    if (transferError || !response) {
        return requestError(DXDropboxRequestErrorClient,
                            "Dropbox could not be reached: " +
                                (transferError ? transferError->localizedDescription().UTF8String() : std::string("no answer")));
    }
    if (status >= 500 && status <= 599) {
        return requestError(DXDropboxRequestErrorInternalServer, ns::stringWithFormat("Dropbox server error (HTTP %ld)", status).UTF8String());
    }
    if (status == 400) return requestError(DXDropboxRequestErrorBadInput, "Dropbox refused the request: " + firstLine(body));
    if (status == 401) {
        // {"error_summary": "expired_access_token/..", "error": {".tag": "expired_access_token"}}
        DXDropboxRouteError reason = DXDropboxJSON::parseRouteError(body);
        // A 401 whose body yields no tag still gets a readable reason; with the body above the
        // text ends in "(expired_access_token)".
        const std::string tag = reason.tag.empty() ? std::string("invalid_access_token") : reason.tag;
        return requestError(DXDropboxRequestErrorAuth, "Dropbox no longer accepts the sign-in (" + tag + ")");
    }
    if (status == 429) {
        // A value of "30" adds " (retry after 30 s)"; without the header the addition is left out.
        const std::string after = response->valueForHTTPHeaderField("Retry-After").value_or("");
        return requestError(DXDropboxRequestErrorRateLimit,
                            "Dropbox asks to slow down" + (after.empty() ? std::string() : " (retry after " + firstLine(after) + " s)"));
    }
    if (status == 403) return requestError(DXDropboxRequestErrorAccess, "Dropbox refused access (HTTP 403)");
    // Takes what no test above matched, such as a 404 or a redirect status. From send, a 409 never
    // gets this far.
    return requestError(DXDropboxRequestErrorHTTP, ns::stringWithFormat("Dropbox answered HTTP %ld", status).UTF8String());
}
