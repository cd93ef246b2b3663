// The client of an ownCloud server's WebDAV endpoint, over the WebDAV
// client: Basic credentials with every request (sent unasked), the
// platform's normal certificate and host checks, no user agent, redirects
// never followed (so credentials never go to another host). Addresses are
// whole decoded texts ("https://host:8443/cloud/remote.php/webdav/a b.txt");
// the client encodes them. Every server call is an operation in the
// client's watched queue from inside the call until its answer has been
// handed on; callbacks run on the main thread, never inside the call.
//
// Errors before a request (OwnCloudErrorDomain): 100 a folder name with a
// forbidden character, 110 a move or copy target with one, 111 a target equal
// to the source, 112 a target inside the source, 101 a missing upload file,
// 102 an address that is no http(s) address. Server answers keep the
// WebDAV client's errors (the HTTP status as code).
//
// Example:
//   auto client = std::make_shared<ns::OwnCloudClient>();
//   client->setCredentials("ann", password);
//   client->readFolder("https://host/cloud/remote.php/webdav/", client->newCallToken(),
//       [](std::vector<ns::OwnCloudEntry> entries) { … }, [](ns::Integer status, const ns::ErrorPtr& error) { … });
#pragma once

#include "Platform/Net/OwnCloud/OwnCloudEntry.hpp"
#include "Platform/Net/OwnCloud/OwnCloudOperationQueue.hpp"

#include <map>
#include <string>

namespace ns {

inline const String OwnCloudErrorDomain = u"OwnCloudErrorDomain";

enum : Integer {
    OwnCloudErrorCodeForbiddenCharacters = 100,
    OwnCloudErrorCodeMissingUploadFile = 101,
    OwnCloudErrorCodeUnusableAddress = 102,
    OwnCloudErrorCodeForbiddenCharactersInDestination = 110,
    OwnCloudErrorCodeSameSourceAndDestination = 111,
    OwnCloudErrorCodeDestinationInsideSource = 112,
};

// True when the name holds one of / \ < > " , : | ? *.
bool ownCloudNameHasForbiddenCharacters(const std::string& name);
// The checks of a move or copy target, in this order: 111, 112, 110; nil when it may be sent.
ErrorPtr ownCloudTransferCheck(const std::string& sourcePath, const std::string& target);
ErrorPtr ownCloudClientError(Integer code, const String& message);

// An address split into its origin ("https://host:8443") and its decoded path.
struct OwnCloudAddress {
    std::string origin;
    std::string path;
};
std::optional<OwnCloudAddress> ownCloudAddressOf(const std::string& address);

struct OwnCloudClientSettings {
    std::string caFile;  // PEM roots to trust instead of the system's
    TimeInterval timeout = 60.0;
    // The answer cap of a download whose caller names no bound.
    std::int64_t maximumDownloadLength = 16ll << 30;
};

class OwnCloudClient final {
public:
    using Failure = Block<void(Integer status, const ErrorPtr& error)>;
    using BeforeRequest = Block<void(const ErrorPtr& error)>;
    using Done = Block<void(const WebDAVResult& result)>;
    using ListingDone = Block<void(const std::vector<OwnCloudEntry>& entries)>;
    using Send = Block<WebDAVRequestPtr(WebDAVClient& client, const std::string& path, WebDAVClient::Completion completion)>;

    explicit OwnCloudClient(OwnCloudClientSettings settings = {}) : settings_(std::move(settings)) {}
    OwnCloudClient(const OwnCloudClient&) = delete;
    OwnCloudClient& operator=(const OwnCloudClient&) = delete;

    void setCredentials(const std::string& user, const std::string& password);
    const std::string& user() const { return user_; }
    OwnCloudOperationQueue& networkOperationsQueue() { return *queue_; }
    // A text unique to one call.
    std::string newCallToken();

    // PROPFIND Depth 1 / Depth 0; the first entry is the resource itself.
    void readFolder(const std::string& address, const std::string& token, ListingDone success, Failure failure);
    void readFile(const std::string& address, ListingDone success, Failure failure);
    // GET into `localFile` (replaced); operations of one session start in the order they were made.
    // A body past `maximumLength` bytes (0: the answer cap of the settings)
    // stops the download with the transport's NSURLErrorDataLengthExceedsMaximum;
    // `localFile` is then left as it was and nothing of the body stays.
    OwnCloudOperationPtr download(const std::string& address, const std::string& localFile, Done success, Failure failure,
                                  std::int64_t maximumLength = 0);
    // PUT of a local file in one piece; a missing file fails before any request.
    OwnCloudOperationPtr upload(const std::string& localFile, const std::string& address, const WebDAVPreconditions& conditions,
                                Done success, Failure failure, BeforeRequest beforeRequest);
    void createFolder(const std::string& address, Done success, Failure failure, BeforeRequest beforeRequest);
    void deleteItem(const std::string& address, Done success, Failure failure);
    // MOVE to a server path; Overwrite as asked.
    void moveItem(const std::string& address, const std::string& target, WebDAVOverwrite overwrite, Done success,
                  Failure failure, BeforeRequest beforeRequest);

    // One request as an operation of the queue: `send` is given the WebDAV
    // client of the address's server and the decoded path.
    OwnCloudOperationPtr start(const std::string& address, Send send, Done success, Failure failure);
    // An error before any request, in a later turn.
    static void failBeforeRequest(const ErrorPtr& error, BeforeRequest beforeRequest);
    // DELETE, MOVE and COPY of a collection answer 207 when some members
    // failed: that is no success (code 207, nothing is said to be done).
    static Done failingOnMultistatus(Done success, Failure failure);

private:
    WebDAVClientPtr clientFor(const std::string& origin);
    void listing(const std::string& address, WebDAVDepth depth, ListingDone success, Failure failure);

    OwnCloudClientSettings settings_;
    std::string user_;
    std::string password_;
    std::map<std::string, WebDAVClientPtr> clients_;
    std::shared_ptr<OwnCloudOperationQueue> queue_ = std::make_shared<OwnCloudOperationQueue>();
    std::uint64_t calls_ = 0;
};

using OwnCloudClientPtr = std::shared_ptr<OwnCloudClient>;

}  // namespace ns
