// One task's transfer on the network thread: the easy handle, its
// callbacks, the files it streams from or to, and the response it collects.
// Internal to Platform/Net; only the engine and this class see libcurl.
#pragma once

#include "Platform/Net/Private/CurlLibrary.hpp"
#include "Platform/Net/Private/TaskCore.hpp"

#include <cstdio>
#include <memory>
#include <string>

namespace ns::net_detail {

// Seconds on the machine's monotonic clock. Transfers move real bytes, so
// their time-outs and progress pacing follow real time, not ns::Clock.
double monotonicSeconds();

// The error of a failed transfer; `errorBuffer` holds libcurl's own detail.
ErrorPtr errorForCurlCode(CURLcode code, const char* errorBuffer, const std::string& address);
// The error of a 401 that answered the credentials the session sent.
ErrorPtr authenticationRefusal(const HTTPHeaderFields& responseHeaders, const std::string& address);

class CurlTransfer {
public:
    explicit CurlTransfer(std::shared_ptr<TaskCore> task);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Checks the request, opens the files and prepares the easy handle; an
    // error record when the task cannot start.
    ErrorPtr prepare();
    CURL* handle() const { return easy_; }
    const std::shared_ptr<TaskCore>& task() const { return task_; }

    // After libcurl reports the transfer done: the result to deliver, or
    // nil when a redirect was set up and the handle must run again.
    std::optional<TransferResult> finish(CURLcode code);
    // A failure of the whole task (cancel, time-out); removes a partial download.
    TransferResult fail(ErrorPtr error);

    bool hasTimedOut(double now) const;
    std::string address() const;
    // The most the answer's body may hold: the request's own bound within the session's.
    std::int64_t responseLimit() const;
    double startedAt() const { return started_; }
    const std::string& method() const { return method_; }
    long status() const { return status_; }
    std::int64_t bytesMoved() const { return bytesIn_ + task_->sent.load(); }

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static size_t onUploadRead(char* data, size_t size, size_t count, void* self);
    static int onUploadSeek(void* self, curl_off_t offset, int origin);

    void configure();
    // The origin's state in the session, learnt by earlier requests there.
    OriginState& origin();
    // The HTTPAUTH schemes to offer: those the origin asked for before, else Basic and Digest.
    long authSchemes();
    // After the final answer: what this exchange taught the session about the origin.
    void learnFromAnswer();
    // A 401 to credentials sent at once because of what the origin asked
    // for before: forget that and ask the server again, once.
    bool retryAfterStaleScheme();
    bool followRedirect(const std::string& location);
    void resetResponse();
    void noteActivity();

    std::shared_ptr<TaskCore> task_;
    const URLSessionConfiguration& settings_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    URLPtr url_;
    std::string method_;
    HTTPHeaderFields headers_;
    bool sendBody_ = true;
    bool sendCredentials_ = true;
    // The credentials went out unasked, on what the origin asked for before.
    bool rememberedScheme_ = false;
    // The schemes of the 401 challenges this transfer met.
    bool challengedBasic_ = false;
    bool challengedDigest_ = false;
    int redirects_ = 0;
    double timeout_ = 60;

    std::FILE* upload_ = nullptr;
    std::int64_t uploadSize_ = 0;
    int downloadFd_ = -1;
    std::string downloadPath_;

    Data body_;
    std::int64_t bytesIn_ = 0;
    long status_ = 0;
    HTTPHeaderFields responseHeaders_;
    ErrorPtr abortError_;
    double started_ = 0;
    double lastActivity_ = 0;
    double lastProgress_ = 0;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace ns::net_detail
