// One transfer on the network thread: request checks, easy-handle options,
// streaming callbacks, caps, redirects by our own policy, and the mapping of
// libcurl's codes to error records.
#include "Platform/Net/Private/CurlTransfer.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/TemporaryFiles.hpp"
#include "Platform/Net/AuthChallenge.hpp"
#include "Platform/Net/RedirectPolicy.hpp"
#include "Platform/Net/URLError.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ns::net_detail {

namespace {

// Least time in seconds between two progress reports of a transfer; noteActivity runs far more
// often than that.
const double cProgressInterval = 0.1;
const long cTransferBufferSize = 256 * 1024;

// Header lines arrive with their line break, which goes here too. A line of nothing but blanks
// becomes empty, and onHeader knows the end of the headers by that.
std::string trimmed(std::string text) {
    auto notBlank = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    while (!text.empty() && !notBlank(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && !notBlank(text[start])) ++start;
    return text.substr(start);
}

// The request fields that followRedirect drops when a redirect must go on without credentials.
// Field names are compared without regard to case, as HTTP has them.
bool isCredentialField(const std::string& name) {
    return strcasecmp(name.c_str(), "Authorization") == 0 || strcasecmp(name.c_str(), "Cookie") == 0 ||
           strcasecmp(name.c_str(), "Proxy-Authorization") == 0;
}

}  // namespace

// Setting the system's clock does not move this one, so timeouts stay right. Only differences
// between two readings mean anything.
double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// settings_ is read through task_, since the parameter has been moved from by then; task_ must
// therefore stay declared before settings_.
CurlTransfer::CurlTransfer(std::shared_ptr<TaskCore> task)
    : task_(std::move(task)), settings_(task_->session->configuration) {}

// The handle goes before the header list it points to. finish and fail reset downloadFd_ and
// downloadPath_, so a file is closed and removed here only if neither has dealt with it.
CurlTransfer::~CurlTransfer() {
    if (easy_) curl().easy_cleanup(easy_);
    curl().slist_free_all(headerList_);
    if (upload_) std::fclose(upload_);
    if (downloadFd_ >= 0) ::close(downloadFd_);
    if (!downloadPath_.empty()) ::unlink(downloadPath_.c_str());
}

std::string CurlTransfer::address() const { return url_ ? redactedAddress(*url_) : "<address>"; }

// Returns null when the handle is ready to run. After an error, whatever was opened so far stays
// in the members, and fail or the destructor releases it.
ErrorPtr CurlTransfer::prepare() {
    const URLRequest& request = task_->request;
    url_ = request.URL();
    method_ = request.HTTPMethod();
    headers_ = request.allHTTPHeaderFields();
    timeout_ = request.timeoutInterval() > 0 ? request.timeoutInterval() : settings_.timeoutIntervalForRequest;
    // Idle time counts from here, so a server that never sends anything runs into the timeout as
    // well.
    started_ = lastActivity_ = monotonicSeconds();
    if (!url_) return urlError(NSURLErrorBadURL, "the request has no valid address", "");
    std::string scheme = url_->scheme().value_or(u"").UTF8String();
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") {
        return urlError(NSURLErrorUnsupportedURL, "only http and https addresses are supported: " + address(), address());
    }
    if (!url_->host() || url_->host()->isEmpty()) {
        return urlError(NSURLErrorBadURL, "the address names no server: " + address(), address());
    }
    // A line break inside a name or value would end the field early and turn the rest into further
    // fields of the request.
    for (const auto& [name, value] : headers_) {
        if (!isHTTPToken(name) || !isSafeHTTPHeaderValue(value)) {
            return urlError(NSURLErrorBadURL, "refused a header field holding a line break: " + address(), address());
        }
    }
    if (task_->kind == TaskKind::Upload) {
        upload_ = std::fopen(task_->uploadPath.c_str(), "rbe");
        if (!upload_) {
            return urlError(errno == ENOENT ? NSURLErrorFileDoesNotExist : NSURLErrorCannotOpenFile,
                            "cannot open the file to upload: " + std::string(std::strerror(errno)), address());
        }
        struct stat info{};
        // The announced body length comes from st_size, and a repeated request rewinds the file. A
        // pipe or a directory offers neither.
        if (fstat(fileno(upload_), &info) != 0 || !S_ISREG(info.st_mode)) {
            return urlError(NSURLErrorCannotOpenFile, "the upload is no regular file", address());
        }
        uploadSize_ = info.st_size;
    }
    if (task_->kind == TaskKind::Download) {
        String folder = Sandbox::temporaryPath();
        FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(folder, true, nullptr);
        // The pid in the name lets the next process remove the file if this one is killed.
        std::string pattern = temporaryFilePattern(folder.UTF8String(), cDownloadTemporaryPrefix);
        downloadFd_ = mkostemp(pattern.data(), O_CLOEXEC);
        if (downloadFd_ < 0) {
            return urlError(NSURLErrorCannotCreateFile,
                            "cannot create the download file: " + std::string(std::strerror(errno)), address());
        }
        // mkostemp has written the real name into the pattern. The path is set only once the file
        // exists, so cleanup has nothing to remove after a failed creation.
        downloadPath_ = pattern;
        // Held until the file is handed over and gone; a killed process loses
        // it, and the next one removes the file.
        (void)::flock(downloadFd_, LOCK_EX | LOCK_NB);
    }
    easy_ = curl().easy_init();
    if (!easy_) return urlError(NSURLErrorUnknown, "cannot start a transfer", address());
    configure();
    return nullptr;
}

// Sets the handle up from the current url_, method_, headers_, sendBody_ and sendCredentials_. It
// runs once per attempt: from prepare, after a redirect and after a stale scheme. The reset clears
// the options of the last attempt but keeps open connections for reuse.
void CurlTransfer::configure() {
    curl().easy_reset(easy_);
    curl().easy_setopt(easy_, CURLOPT_PRIVATE, this);
    std::string url = url_->absoluteString().UTF8String();
    // libcurl copies string options, so the local url may go out of scope. The exceptions here are
    // the POST body and the header list, which it only points to.
    curl().easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl().easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // libcurl hands back the 3xx answer itself, and finish passes it to followRedirect, where our
    // own policy decides.
    curl().easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host; the line above demands a trusted
    // issuer.
    curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caFile.empty()) curl().easy_setopt(easy_, CURLOPT_CAINFO, settings_.caFile.c_str());
    // Requests to this machine go direct, even when the environment names a proxy.
    curl().easy_setopt(easy_, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // Keeps libcurl from using signals for its timeouts, which would disturb a process with
    // several threads.
    curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    // Zero would select libcurl's own default, so one millisecond is added: 30 seconds become
    // 30001, and a timeout below a millisecond becomes 1.
    curl().easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout_ * 1000) + 1);
    curl().easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl().easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl().easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl().easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    // Larger buffers mean fewer callbacks for big bodies; the cost is per transfer, not per byte.
    curl().easy_setopt(easy_, CURLOPT_BUFFERSIZE, cTransferBufferSize);
    curl().easy_setopt(easy_, CURLOPT_UPLOAD_BUFFERSIZE, cTransferBufferSize);

    const Data& body = task_->request.HTTPBody();
    bool hasBody = false;
    // sendBody_ turns false when a redirect changes the request to one without a body; the
    // branches for plain methods then apply even to an upload task.
    if (task_->kind == TaskKind::Upload && sendBody_) {
        hasBody = true;
        curl().easy_setopt(easy_, CURLOPT_UPLOAD, 1L);
        curl().easy_setopt(easy_, CURLOPT_READFUNCTION, &CurlTransfer::onUploadRead);
        curl().easy_setopt(easy_, CURLOPT_READDATA, this);
        curl().easy_setopt(easy_, CURLOPT_SEEKFUNCTION, &CurlTransfer::onUploadSeek);
        curl().easy_setopt(easy_, CURLOPT_SEEKDATA, this);
        curl().easy_setopt(easy_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(uploadSize_));
        // CURLOPT_UPLOAD implies PUT, so any other method has to be named.
        if (method_ != "PUT") curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method_.c_str());
    } else if (sendBody_ && (!body.isEmpty() || method_ == "POST")) {
        // A POST always says how long its body is, also when it is empty:
        // without a length the server waits for a body that never comes.
        static const char emptyBody[] = "";
        hasBody = true;
        // The explicit length keeps a body with zero bytes in it whole; without it libcurl would
        // measure the body as a C string.
        curl().easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.length()));
        // libcurl keeps this pointer without copying, so the bytes must stay in place until the
        // transfer ends. That is why emptyBody is static.
        curl().easy_setopt(easy_, CURLOPT_POSTFIELDS, body.isEmpty() ? emptyBody : reinterpret_cast<const char*>(body.bytes()));
        if (method_ != "POST") curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method_.c_str());
    } else if (method_ == "GET") {
        curl().easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    } else if (method_ == "HEAD") {
        // Naming HEAD as a custom request would leave libcurl waiting for the body that the
        // headers announce.
        curl().easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    } else {
        curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method_.c_str());
    }

    // The old list may be freed now because easy_reset has made the handle forget it.
    curl().slist_free_all(headerList_);
    headerList_ = nullptr;
    bool hasContentType = false;
    bool hasExpect = false;
    for (const auto& [name, value] : headers_) {
        hasContentType = hasContentType || strcasecmp(name.c_str(), "Content-Type") == 0;
        hasExpect = hasExpect || strcasecmp(name.c_str(), "Expect") == 0;
        // "Name;" sends a field with an empty value; "Name:" would remove it.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headerList_ = curl().slist_append(headerList_, line.c_str());
    }
    // libcurl would label an in-memory body as a form.
    if (hasBody && !hasContentType) headerList_ = curl().slist_append(headerList_, "Content-Type:");
    // A server that has answered this session takes the body right behind
    // the headers: asking "Expect: 100-continue" first costs a round trip,
    // and a second where the server never says "100 Continue".
    if (hasBody && !hasExpect && origin().answered) {
        headerList_ = curl().slist_append(headerList_, "Expect:");
    }
    // The handle only points to the list, so headerList_ keeps it until the next configure or the
    // destructor.
    curl().easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);

    // Cleared on each attempt; authSchemes sets it again when it sends a remembered Basic scheme
    // unasked.
    rememberedScheme_ = false;
    if (sendCredentials_ && settings_.authentication != URLSessionAuthentication::None) {
        curl().easy_setopt(easy_, CURLOPT_USERNAME, settings_.credential.user.c_str());
        curl().easy_setopt(easy_, CURLOPT_PASSWORD, settings_.credential.password.c_str());
        curl().easy_setopt(easy_, CURLOPT_HTTPAUTH, authSchemes());
    }
}

// Session-wide memory about the server url_ points to now, so after a redirect it is the new
// server's entry. A first look-up creates the entry.
OriginState& CurlTransfer::origin() { return task_->session->origins[originOfURL(*url_)]; }

// Chooses the schemes libcurl may use. A mask with a single Basic bit sends the password at once;
// Digest or both bits need the server's challenge first.
long CurlTransfer::authSchemes() {
    if (settings_.authentication == URLSessionAuthentication::BasicPreemptive) return CURLAUTH_BASIC;
    switch (origin().scheme) {
    case OriginState::Scheme::Basic:
        // One scheme alone goes with the first request, as `curl -u` sends it.
        rememberedScheme_ = true;
        return CURLAUTH_BASIC;
    case OriginState::Scheme::Digest:
        // A server that asked for Digest never gets the password in Basic's clear form.
        return CURLAUTH_DIGEST;
    case OriginState::Scheme::Unknown:
        break;
    }
    // With more than one scheme libcurl asks first and answers the one challenge it gets.
    return CURLAUTH_BASIC | CURLAUTH_DIGEST;
}

// Remembers for later requests what this exchange showed. The challenge flags outlive the 401 that
// set them: if a 401 offers both schemes and the answered request gets 200, Digest is stored. A
// final 401 forgets the scheme, and an answer without a challenge leaves it as it was.
void CurlTransfer::learnFromAnswer() {
    if (status_ <= 0) return;
    OriginState& state = origin();
    state.answered = true;
    if (!sendCredentials_ || settings_.authentication != URLSessionAuthentication::AnswerChallenge) return;
    if (status_ == 401) {
        state.scheme = OriginState::Scheme::Unknown;
    } else if (challengedDigest_) {
        state.scheme = OriginState::Scheme::Digest;  // libcurl answers Digest where both are offered
    } else if (challengedBasic_) {
        state.scheme = OriginState::Scheme::Basic;
    }
}

// True means that the handle is set up for another run. With the scheme back to Unknown, configure
// leaves rememberedScheme_ false, so a second 401 cannot bring the transfer here again.
bool CurlTransfer::retryAfterStaleScheme() {
    if (!rememberedScheme_) return false;
    origin().scheme = OriginState::Scheme::Unknown;
    resetResponse();
    configure();
    return true;
}

// ---- callbacks -------------------------------------------------------------------

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* self) {
    // libcurl calls this once per header line, with the pointer set as CURLOPT_HEADERDATA.
    // Returning anything but the line's length ends the transfer.
    auto* transfer = static_cast<CurlTransfer*>(self);
    size_t length = size * count;
    std::string line(data, length);
    transfer->noteActivity();
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after 100 Continue or an answered challenge) replaces the last one.
        transfer->responseHeaders_.clear();
        // In "HTTP/1.1 404 Not Found" the first blank is at index 8, and atol reads 404 and stops
        // at the next blank. A line without a blank gives status 0.
        std::size_t blank = line.find(' ');
        transfer->status_ = blank == std::string::npos ? 0 : std::atol(line.c_str() + blank + 1);
        return length;
    }
    // Split at the first colon, so a value with colons of its own stays whole.
    std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = trimmed(line.substr(0, colon));
        std::string value = trimmed(line.substr(colon + 1));
        // Combined with what is already known, because a server may spread its challenges over
        // several fields.
        if (transfer->status_ == 401 && strcasecmp(name.c_str(), "WWW-Authenticate") == 0) {
            const std::vector<AuthChallenge> challenges = parseAuthChallenges(value);
            transfer->challengedBasic_ = transfer->challengedBasic_ || offersAuthScheme(challenges, "Basic");
            transfer->challengedDigest_ = transfer->challengedDigest_ || offersAuthScheme(challenges, "Digest");
        }
        transfer->responseHeaders_.emplace_back(std::move(name), std::move(value));
        return length;
    }
    // The blank line ends the headers; statuses below 200 are interim answers and are passed over.
    // A download without a limit of its own is not checked here, and the session's limit applies
    // in onBody as the bytes arrive.
    if (trimmed(line).empty() && transfer->status_ >= 200 &&
        (transfer->task_->kind != TaskKind::Download || transfer->task_->request.maximumResponseLength() > 0)) {
        // Refuse a body announced as too large before any of it arrives.
        curl_off_t announced = -1;
        // The length stays -1 when the server announces none; onBody then does the counting.
        curl().easy_getinfo(transfer->easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced > transfer->responseLimit()) {
            transfer->abortError_ = urlError(NSURLErrorDataLengthExceedsMaximum,
                                             "the response body is larger than allowed: " + transfer->address(),
                                             transfer->address());
            return 0;
        }
    }
    return length;
}

// A request can lower the session's limit but not raise it: with a session limit of 100, a request
// limit of 10 gives 10, one of 500 gives 100, and 0 means none of its own.
std::int64_t CurlTransfer::responseLimit() const {
    const std::int64_t session = task_->kind == TaskKind::Download ? settings_.maximumDownloadLength : settings_.maximumBodyLength;
    const std::int64_t request = task_->request.maximumResponseLength();
    return request > 0 ? std::min(request, session) : session;
}

size_t CurlTransfer::onBody(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    size_t length = size * count;
    // Counted before anything is stored, so a chunk that crosses the limit is dropped whole: with
    // a limit of 100 and 90 bytes in, a chunk of 20 makes 110 and ends the transfer.
    transfer->bytesIn_ += static_cast<std::int64_t>(length);
    transfer->task_->received = transfer->bytesIn_;
    bool download = transfer->task_->kind == TaskKind::Download;
    if (transfer->bytesIn_ > transfer->responseLimit()) {
        // To libcurl the short return is a plain write error. abortError_ keeps the real reason,
        // and finish looks at it first.
        transfer->abortError_ = urlError(NSURLErrorDataLengthExceedsMaximum,
                                         "the response body is larger than allowed: " + transfer->address(),
                                         transfer->address());
        return 0;
    }
    if (download) {
        std::size_t written = 0;
        // write may take only part of the data or be interrupted by a signal, so it goes on from
        // where it stopped.
        while (written < length) {
            ssize_t n = ::write(transfer->downloadFd_, data + written, length - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                transfer->abortError_ = urlError(NSURLErrorCannotWriteToFile,
                                                 "cannot write the download: " + std::string(std::strerror(errno)),
                                                 transfer->address());
                return 0;
            }
            written += static_cast<std::size_t>(n);
        }
    } else {
        transfer->body_.appendBytes(data, length);
    }
    transfer->noteActivity();
    return length;
}

size_t CurlTransfer::onUploadRead(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    size_t n = std::fread(data, 1, size * count, transfer->upload_);
    // Returning 0 means the end of the body, so a read error needs its own code, or a cut-off file
    // would pass for a complete one.
    if (n == 0 && std::ferror(transfer->upload_)) return CURL_READFUNC_ABORT;
    transfer->task_->sent += static_cast<std::int64_t>(n);
    transfer->noteActivity();
    return n;
}

// libcurl calls this when it must send the body again, for example after an authentication
// challenge. The sent count follows the file position, so progress falls back too.
int CurlTransfer::onUploadSeek(void* self, curl_off_t offset, int origin) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    if (fseeko(transfer->upload_, offset, origin) != 0) return CURL_SEEKFUNC_FAIL;
    transfer->task_->sent = ftello(transfer->upload_);
    return CURL_SEEKFUNC_OK;
}

void CurlTransfer::noteActivity() {
    double now = monotonicSeconds();
    // Set before the early return below, so the timeout sees each sign of life, also those that
    // are not reported.
    lastActivity_ = now;
    if (!task_->progress || now - lastProgress_ < cProgressInterval) return;
    lastProgress_ = now;
    std::int64_t done = task_->kind == TaskKind::Upload ? task_->sent.load() : bytesIn_;
    std::int64_t expected = uploadSize_;
    if (task_->kind != TaskKind::Upload) {
        curl_off_t announced = -1;
        curl().easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        expected = announced;
    }
    // The block runs later and may outlive this transfer, so it holds the task and plain numbers
    // instead of this.
    auto task = task_;
    task_->session->deliver([task, done, expected] {
        // Checked on delivery, since the task may have completed while the block was waiting.
        if (task->state.load() != URLSessionTaskState::Completed && task->progress) task->progress(done, expected);
    });
}

// Measures silence, not total time: with a timeout of 60 seconds, a download of an hour goes on as
// long as no gap exceeds 60.
bool CurlTransfer::hasTimedOut(double now) const { return now - lastActivity_ > timeout_; }

// ---- outcome -------------------------------------------------------------------

void CurlTransfer::resetResponse() {
    // Without this reset, the body and counts of a redirect or a 401 would run into those of the
    // next answer.
    body_ = Data();
    bytesIn_ = 0;
    task_->received = 0;
    task_->sent = 0;
    status_ = 0;
    responseHeaders_.clear();
    challengedBasic_ = challengedDigest_ = false;
    // Cutting the file leaves the write position where it was; without the seek, the next body
    // would start behind a gap of zeros.
    if (downloadFd_ >= 0) {
        (void)::ftruncate(downloadFd_, 0);
        ::lseek(downloadFd_, 0, SEEK_SET);
    }
    if (upload_) std::rewind(upload_);
}

// True means that the next request is set up. False with abortError_ set means that the redirect
// failed, and false without it that the 3xx answer itself goes to the caller.
bool CurlTransfer::followRedirect(const std::string& location) {
    URLPtr target = location.empty() ? nullptr : URL::URLWithString(String(location));
    RedirectDecision decision = decideRedirect(settings_.redirects, *url_, target);
    if (decision == RedirectDecision::Deliver) return false;
    if (decision == RedirectDecision::Refuse) {
        abortError_ = urlError(NSURLErrorRedirectRefused,
                               "refused a redirect from " + address() + " to " +
                                   (target ? redactedAddress(*target) : std::string("an unreadable address")),
                               address());
        return false;
    }
    // With a maximum of 5, the sixth redirect fails.
    if (++redirects_ > settings_.maximumRedirects) {
        abortError_ = urlError(NSURLErrorHTTPTooManyRedirects, "too many redirects from " + address(), address());
        return false;
    }
    if (decision == RedirectDecision::FollowWithoutCredentials) {
        // Once the request has left its origin it never carries them again.
        sendCredentials_ = false;
        std::erase_if(headers_, [](const auto& field) { return isCredentialField(field.first); });
    }
    // 303 asks for a GET of the target, and 301 and 302 after a POST are treated alike, as
    // browsers do. Other cases, such as 307 or a PUT answered with 301, repeat the method and
    // body; HEAD stays HEAD.
    if (status_ == 303 || ((status_ == 301 || status_ == 302) && method_ == "POST")) {
        if (method_ != "HEAD") method_ = "GET";
        sendBody_ = false;
    }
    // The order matters: the messages above name the old address, the test above needs status_
    // before resetResponse clears it, and configure reads the new url_.
    url_ = target;
    resetResponse();
    configure();
    return true;
}

// An empty result means that the handle has been set up again and must be run once more; otherwise
// the transfer is over, with a response or an error.
std::optional<TransferResult> CurlTransfer::finish(CURLcode code) {
    if (abortError_) return fail(abortError_);
    if (code != CURLE_OK) return fail(errorForCurlCode(code, errorBuffer_, address()));
    long status = 0;
    curl().easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    status_ = status;
    // 304 says that the caller's stored copy is still good, so it is no redirect.
    if (status_ >= 300 && status_ < 400 && status_ != 304) {
        char* location = nullptr;
        curl().easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &location);
        // libcurl gives the target as an absolute address, or null if it has none. A Location
        // field it could not use still counts, and goes to followRedirect as an empty address.
        bool announced = location != nullptr || HTTPURLResponse(url_, status_, responseHeaders_)
                                                    .valueForHTTPHeaderField("Location")
                                                    .has_value();
        if (announced) {
            if (followRedirect(location ? location : "")) return std::nullopt;
            if (abortError_) return fail(abortError_);
        }
    }
    // A 401 to a request sent without credentials is an ordinary response and passes on to the
    // caller.
    if (status_ == 401 && sendCredentials_ && settings_.authentication != URLSessionAuthentication::None) {
        if (retryAfterStaleScheme()) return std::nullopt;
        learnFromAnswer();
        return fail(authenticationRefusal(responseHeaders_, address()));
    }
    learnFromAnswer();
    curl_off_t uploaded = 0;
    // Uploads were counted in onUploadRead as the file was read. A body in memory passes no
    // callback, so libcurl is asked for its size.
    if (task_->kind != TaskKind::Upload && curl().easy_getinfo(easy_, CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK) {
        task_->sent = uploaded;
    }
    TransferResult result;
    result.response = std::make_shared<HTTPURLResponse>(url_, status_, responseHeaders_);
    if (task_->kind == TaskKind::Download) {
        // The open file and its path now belong to the result. Both members are reset so that the
        // destructor neither closes nor removes the file.
        result.downloadFd = downloadFd_;
        downloadFd_ = -1;
        result.downloadPath = std::move(downloadPath_);
        downloadPath_.clear();
    } else {
        result.body = std::move(body_);
    }
    return result;
}

// Keeps the response where a status has arrived, so the caller can still read the headers of, say,
// a 401. Body bytes are not handed over, and a partial download is closed and removed.
TransferResult CurlTransfer::fail(ErrorPtr error) {
    TransferResult result;
    result.error = std::move(error);
    if (status_ > 0 && url_) result.response = std::make_shared<HTTPURLResponse>(url_, status_, responseHeaders_);
    if (downloadFd_ >= 0) ::close(downloadFd_);
    downloadFd_ = -1;
    if (!downloadPath_.empty()) ::unlink(downloadPath_.c_str());
    downloadPath_.clear();
    return result;
}

}  // namespace ns::net_detail
