// A WebDAV client for one server account: PROPFIND (depth 0 or 1), GET, PUT,
// LOCK, UNLOCK, MKCOL, DELETE, COPY and MOVE on decoded server paths, each answered once on
// the main thread with the outcome or an error record. Requests answer the
// first Basic or Digest challenge and fail on a second, never follow a
// redirect, time out after 60 s without progress and run at most 5 at once.
//
// Errors (WebDAVErrorDomain unless the transport failed):
//   code = the HTTP status for 3xx and for 400 and more (a redirect names its host);
//   code 0 for a listing that is no readable multistatus (or a 2xx other than 207);
//   code -1 for a cancelled request. Transport failures keep the platform's error.
//   A listing's answer past cWebDAVListingLimit bytes fails with code 0 and
//   "The server's listing is larger than 64 MB", before it is read. Other
//   answers held in memory (get, the writes) have the same bound and fail
//   with the transport's error past it: files go through downloadToFile.
//
// Example:
//   auto client = std::make_shared<ns::WebDAVClient>(ns::URL::URLWithString(u"https://host/dav/"), "ann", password);
//   client->propfind("/dav/Notes", ns::WebDAVDepth::One, [](ns::WebDAVResult result, ns::ErrorPtr error) { … });
#pragma once

#include "Platform/Net/URLSession.hpp"
#include "Platform/Net/WebDAV/WebDAVMultistatus.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {

enum class WebDAVDepth { Zero, One };

// The most a listing's answer may hold (about 100,000 entries).
inline constexpr std::int64_t cWebDAVListingLimit = 64ll << 20;

enum : Integer {
    WebDAVErrorCodeUnreadableAnswer = 0,
    WebDAVErrorCodeCancelled = -1,
};

// One entry of a listing; href is the decoded server path as the server
// wrote it (a collection's usually ends with "/").
struct WebDAVItem {
    std::string href;
    bool isCollection = false;
    std::int64_t contentLength = 0;
    std::optional<Date> lastModified = std::nullopt;
    std::optional<std::string> etag = std::nullopt;
};

struct WebDAVResult {
    Integer status = 0;
    std::optional<Data> body;           // GET and the writes
    std::vector<WebDAVItem> items;      // PROPFIND
    std::optional<std::string> etag;    // the ETag header of the answer
    std::optional<String> downloadedFile;  // downloadToFile: where the body is, until the completion returns
    // lock: the new lock's token (nil when the answer names none that can
    // be sent back), and whether the answer's body lists it (see WebDAVLock.hpp).
    std::optional<std::string> lockToken;
    bool lockConfirmed = false;
};

// Conditions of a PUT: If-Match with an entity tag, or If-None-Match "*"
// (create only when nothing is there); If-Unmodified-Since with the file's
// modification date where no strong tag can guard the write; the token of
// a lock held on the target (If: (<token>)).
struct WebDAVPreconditions {
    std::optional<std::string> ifMatch;
    bool ifNoneMatchAny = false;
    std::optional<Date> ifUnmodifiedSince = std::nullopt;
    std::optional<std::string> lockToken = std::nullopt;
};

class WebDAVRequest {
public:
    explicit WebDAVRequest(URLSessionTaskPtr task) : task_(std::move(task)) {}
    // The completion then reports code -1, once.
    void cancel() {
        if (task_) task_->cancel();
    }

private:
    URLSessionTaskPtr task_;
};
using WebDAVRequestPtr = std::shared_ptr<WebDAVRequest>;

// What a listing hands on of the server's entries.
enum class WebDAVListing {
    Children,  // depth 1: only what lies directly inside, the listed collection and names beginning with "." left out
    AsSent,    // every entry with a usable href, in the server's order, the requested resource included
};

// Over an existing target, COPY and MOVE either fail (412) or replace it.
enum class WebDAVOverwrite { Never, Replace };

struct WebDAVClientSettings {
    std::string caFile;  // PEM roots to trust instead of the system's
    TimeInterval timeout = 60.0;
    int maximumConcurrentRequests = 5;
    // Basic credentials with every request, unasked; else the server's first challenge is answered.
    bool preemptiveBasic = false;
    WebDAVListing listing = WebDAVListing::Children;
    // The answer cap of downloadToFile where the caller names no smaller bound.
    std::int64_t maximumDownloadLength = 16ll << 30;
};

class WebDAVClient {
public:
    // `server` may be nil (an unconfigured client): every request then fails with code 0.
    WebDAVClient(URLPtr server, std::string user, std::string password, WebDAVClientSettings settings = {});
    WebDAVClient(const WebDAVClient&) = delete;
    WebDAVClient& operator=(const WebDAVClient&) = delete;

    const URLPtr& serverURL() const { return server_; }
    const std::string& user() const { return user_; }
    // "https://host:port": what may be shown of the server.
    std::string origin() const;

    using Completion = Block<void(WebDAVResult result, ErrorPtr error)>;
    // Depth 1 leaves out the listed collection itself, every entry not
    // directly inside it and names beginning with ".".
    WebDAVRequestPtr propfind(const std::string& path, WebDAVDepth depth, Completion completion);
    // The body in memory (at most cWebDAVListingLimit bytes).
    WebDAVRequestPtr get(const std::string& path, Completion completion);
    // The body streamed into a file (result.downloadedFile), for large files.
    // A body past `maximumLength` bytes (0: the settings' answer cap) stops the
    // download with the transport's NSURLErrorDataLengthExceedsMaximum; the
    // partial file is removed.
    WebDAVRequestPtr downloadToFile(const std::string& path, Completion completion, std::int64_t maximumLength = 0);
    WebDAVRequestPtr put(const std::string& path, const Data& body, const WebDAVPreconditions& conditions,
                         Completion completion);
    // The file streamed up as the body, for large files.
    WebDAVRequestPtr putFile(const std::string& path, const String& file, const WebDAVPreconditions& conditions,
                             Completion completion);
    // An exclusive write lock of depth 0 on an existing resource for
    // `timeoutSeconds` (If-Match: *, so a LOCK never makes a file where
    // none is: 412 then), held by `owner`. Success gives result.lockToken
    // and result.lockConfirmed; a resource locked by another client fails with 423.
    WebDAVRequestPtr lock(const std::string& path, int timeoutSeconds, const std::string& owner, Completion completion);
    WebDAVRequestPtr unlock(const std::string& path, const std::string& token, Completion completion);
    WebDAVRequestPtr mkcol(const std::string& path, Completion completion);
    WebDAVRequestPtr remove(const std::string& path, Completion completion);
    // Never over an existing target (Overwrite: F) unless asked to replace it.
    WebDAVRequestPtr copy(const std::string& path, const std::string& destination, Completion completion,
                          WebDAVOverwrite overwrite = WebDAVOverwrite::Never);
    WebDAVRequestPtr move(const std::string& path, const std::string& destination, Completion completion,
                          WebDAVOverwrite overwrite = WebDAVOverwrite::Never);

private:
    URLRequest requestFor(const std::string& path, const std::string& method) const;
    WebDAVRequestPtr send(const URLRequest& request, std::optional<WebDAVDepth> listing, const std::string& path,
                          Completion completion);

    URLPtr server_;
    std::string user_;
    WebDAVListing listing_;
    std::shared_ptr<URLSession> session_;
};

using WebDAVClientPtr = std::shared_ptr<WebDAVClient>;

// The entries of a listing of `requested` (a decoded server path) that the
// client hands on, as decoded server paths; unusable hrefs are logged and left out.
std::vector<WebDAVItem> webDAVItemsOfListing(const URL& server, const std::string& requested, WebDAVDepth depth,
                                             WebDAVListing listing, std::vector<WebDAVEntry> entries);

// The error of a status that is no success ("velmora: error 403: …").
ErrorPtr webDAVStatusError(Integer status, const std::optional<std::string>& location = std::nullopt);

}  // namespace ns
