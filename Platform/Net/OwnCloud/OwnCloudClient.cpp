// The ownCloud client: name checks, addresses, and each call as a queued operation.
#include "Platform/Net/OwnCloud/OwnCloudClient.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Net/RedirectPolicy.hpp"

#include <filesystem>
#include <random>
#include <sys/stat.h>

namespace ns {

namespace {

// Turns calls on server addresses into WebDAV requests that run as queued operations. The calls
// that reach the server pass through one routine, which queues an operation, splits the address,
// picks the WebDAV client of that origin and sends. The answer comes back through a closing step
// that removes the operation and then runs the caller's success or failure block. Folder names,
// move targets and upload files are checked beforehand, and a refusal there goes to the separate
// beforeRequest block without an operation.
std::string lastSegmentOf(std::string target) {
    // One trailing slash is dropped first, so "/a/b/" and "/a/b" both give "b"; "/" gives an empty
    // name.
    if (!target.empty() && target.back() == '/') target.pop_back();
    const auto slash = target.find_last_of('/');
    return slash == std::string::npos ? target : target.substr(slash + 1);
}

// The downloaded body into the caller's file (one rename when both share a file system).
ErrorPtr moveDownload(const std::string& from, const std::string& to) {
    std::error_code code;
    std::filesystem::rename(from, to, code);
    if (!code) return nullptr;
    // A rename cannot cross file systems, so the copy takes over after a rename error and sets
    // `code` to its own result.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, code);
    // The source is removed whether or not the copy worked. This call leaves `code` alone, so the
    // test below still sees the copy's result.
    std::filesystem::remove(from);
    if (!code) return nullptr;
    return ownCloudClientError(0, stringWithFormat("The download could not be written: %@", String(code.message())));
}

}  // namespace

bool ownCloudNameHasForbiddenCharacters(const std::string& name) {
    return name.find_first_of("/\\<>\",:|?*") != std::string::npos;
}

ErrorPtr ownCloudClientError(Integer code, const String& message) {
    return Error::errorWithDomain_code_message(OwnCloudErrorDomain, code, message);
}

ErrorPtr ownCloudTransferCheck(const std::string& sourcePath, const std::string& target) {
    if (target == sourcePath) {
        return ownCloudClientError(OwnCloudErrorCodeSameSourceAndDestination, u"The destination is the source itself");
    }
    if (target.size() > sourcePath.size() && target.compare(0, sourcePath.size(), sourcePath) == 0 &&
        target.find('/', sourcePath.size()) != std::string::npos) {
        return ownCloudClientError(OwnCloudErrorCodeDestinationInsideSource, u"The destination lies inside the source");
    }
    // Only the last segment is tested, because the slashes between folders would themselves count
    // as forbidden.
    if (ownCloudNameHasForbiddenCharacters(lastSegmentOf(target))) {
        return ownCloudClientError(OwnCloudErrorCodeForbiddenCharactersInDestination,
                                   u"The name must not hold any of / \\ < > \" , : | ? *");
    }
    return nullptr;
}

std::optional<OwnCloudAddress> ownCloudAddressOf(const std::string& address) {
    const auto scheme = address.find("://");
    if (scheme == std::string::npos) return std::nullopt;
    const auto slash = address.find('/', scheme + 3);
    const std::string origin = address.substr(0, slash);
    URLPtr url = URL::URLWithString(String(origin));
    if (!url || !url->host() || url->host()->isEmpty()) return std::nullopt;
    const std::string kind = url->scheme() ? url->scheme()->lowercaseString().UTF8String() : std::string();
    // The origin is the whole authority: a user part would send other credentials.
    if ((kind != "http" && kind != "https") || url->user() || url->password()) return std::nullopt;
    return OwnCloudAddress{originOfURL(*url), slash == std::string::npos ? "/" : address.substr(slash)};
}

// The WebDAV clients receive the credentials when they are built, so the cached ones must go; the
// next call to an origin builds a new one with the new values.
void OwnCloudClient::setCredentials(const std::string& user, const std::string& password) {
    user_ = user;
    password_ = password;
    clients_.clear();  // running operations keep the client they started with
}

std::string OwnCloudClient::newCallToken() {
    static std::mt19937_64 random{std::random_device{}()};
    // The counter keeps the tokens of one client apart, and the random half sets them apart from
    // those of other clients.
    return stringWithFormat("%llu-%llx", static_cast<unsigned long long>(++calls_),
                            static_cast<unsigned long long>(random()))
        .UTF8String();
}

WebDAVClientPtr OwnCloudClient::clientFor(const std::string& origin) {
    // A missing origin gets an empty entry here, and the reference lets the code below fill it in
    // place. Later calls to the same origin share that client.
    auto& client = clients_[origin];
    if (!client) {
        WebDAVClientSettings settings;
        settings.caFile = settings_.caFile;
        settings.timeout = settings_.timeout;
        settings.preemptiveBasic = true;
        settings.listing = WebDAVListing::AsSent;
        settings.maximumDownloadLength = settings_.maximumDownloadLength;
        // The base is the server's root, since the path sent with a request is already the full
        // one from the address.
        client = std::make_shared<WebDAVClient>(URL::URLWithString(String(origin + "/")), user_, password_, settings);
    }
    return client;
}

void OwnCloudClient::failBeforeRequest(const ErrorPtr& error, BeforeRequest beforeRequest) {
    dispatchMain([error, beforeRequest] {
        if (beforeRequest) beforeRequest(error);
    });
}

OwnCloudClient::Done OwnCloudClient::failingOnMultistatus(Done success, Failure failure) {
    return [success, failure](const WebDAVResult& result) {
        if (result.status == 207) {
            if (failure) {
                failure(result.status, Error::errorWithDomain_code_message(
                                           WebDAVErrorDomain, 207, u"The server could not do this for every item inside"));
            }
            // Returns even without a failure block, so a 207 never reaches `success`.
            return;
        }
        if (success) success(result);
    };
}

OwnCloudOperationPtr OwnCloudClient::start(const std::string& address, Send send, Done success, Failure failure) {
    auto operation = std::make_shared<OwnCloudOperation>();
    // Queued before the address is examined, so an unusable address also ends through `finish`
    // like a sent request.
    queue_->add(operation);
    std::optional<OwnCloudAddress> parts = ownCloudAddressOf(address);
    // `finish` may outlive this client, and a weak pointer keeps it from holding the queue alive.
    std::weak_ptr<OwnCloudOperationQueue> queue = queue_;
    auto finish = [queue, operation, success, failure](const WebDAVResult& result, const ErrorPtr& error) {
        // Removal comes before the check for cleared callbacks, so an operation whose callbacks
        // were cleared still leaves the queue.
        if (auto strong = queue.lock()) strong->remove(*operation);
        operation->request_ = nullptr;  // the finished transfer is let go
        if (operation->callbacksCleared()) return;
        if (error) {
            if (failure) failure(result.status, error);
        } else if (success) {
            success(result);
        }
    };
    // No request is sent here. The caller still gets an operation, and can clear its callbacks
    // before the error arrives.
    if (!parts) {
        dispatchMain([finish] {
            finish({}, ownCloudClientError(OwnCloudErrorCodeUnusableAddress, u"The address is no http or https address"));
        });
        return operation;
    }
    WebDAVClientPtr client = clientFor(parts->origin);
    // The completion holds `client`, so a change of credentials that empties the map cannot
    // destroy it in mid-transfer. The completion must not run inside `send`: this assignment would
    // then put back the request that `finish` had just let go.
    operation->request_ = send(*client, parts->path, [client, finish](WebDAVResult result, ErrorPtr error) {
        finish(result, error);
    });
    return operation;
}

// Shared by the folder and file look-ups, which differ only in depth. The wrapped success block
// turns the raw WebDAV items into entries before the caller sees them.
void OwnCloudClient::listing(const std::string& address, WebDAVDepth depth, ListingDone success, Failure failure) {
    start(address,
          [depth](WebDAVClient& client, const std::string& path, WebDAVClient::Completion done) {
              return client.propfind(path, depth, std::move(done));
          },
          [success](const WebDAVResult& result) {
              if (success) success(ownCloudEntriesOfItems(result.items));
          },
          std::move(failure));
}

void OwnCloudClient::readFolder(const std::string& address, const std::string&, ListingDone success, Failure failure) {
    listing(address, WebDAVDepth::One, std::move(success), std::move(failure));
}

void OwnCloudClient::readFile(const std::string& address, ListingDone success, Failure failure) {
    listing(address, WebDAVDepth::Zero, std::move(success), std::move(failure));
}

OwnCloudOperationPtr OwnCloudClient::download(const std::string& address, const std::string& localFile, Done success,
                                              Failure failure, std::int64_t maximumLength) {
    return start(address,
                 [maximumLength](WebDAVClient& client, const std::string& path, WebDAVClient::Completion done) {
                     return client.downloadToFile(path, std::move(done), maximumLength);
                 },
                 [localFile, success, failure](const WebDAVResult& result) {
                     // The caller's file is touched only now, after the transfer has succeeded. An
                     // answer without a downloaded file counts as an error, with code 0.
                     ErrorPtr error = result.downloadedFile ? moveDownload(result.downloadedFile->UTF8String(), localFile)
                                                            : ownCloudClientError(0, u"The download brought no file");
                     if (error) {
                         if (failure) failure(result.status, error);
                     } else if (success) {
                         success(result);
                     }
                 },
                 std::move(failure));
}

OwnCloudOperationPtr OwnCloudClient::upload(const std::string& localFile, const std::string& address,
                                            const WebDAVPreconditions& conditions, Done success, Failure failure,
                                            BeforeRequest beforeRequest) {
    struct stat info {};
    // A folder at that path is refused as well, since only a regular file can be sent. The caller
    // then gets a null operation and nothing enters the queue.
    if (::stat(localFile.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        failBeforeRequest(ownCloudClientError(OwnCloudErrorCodeMissingUploadFile, u"The file to upload does not exist"),
                          std::move(beforeRequest));
        return nullptr;
    }
    return start(address,
                 [localFile, conditions](WebDAVClient& client, const std::string& path, WebDAVClient::Completion done) {
                     return client.putFile(path, String(localFile), conditions, std::move(done));
                 },
                 std::move(success), std::move(failure));
}

void OwnCloudClient::createFolder(const std::string& address, Done success, Failure failure, BeforeRequest beforeRequest) {
    if (ownCloudNameHasForbiddenCharacters(lastSegmentOf(ownCloudAddressOf(address) ? ownCloudAddressOf(address)->path : address))) {
        return failBeforeRequest(ownCloudClientError(OwnCloudErrorCodeForbiddenCharacters,
                                                     u"The folder name must not hold any of / \\ < > \" , : | ? *"),
                                 std::move(beforeRequest));
    }
    start(address,
          [](WebDAVClient& client, const std::string& path, WebDAVClient::Completion done) {
              return client.mkcol(path, std::move(done));
          },
          std::move(success), std::move(failure));
}

void OwnCloudClient::deleteItem(const std::string& address, Done success, Failure failure) {
    start(address,
          [](WebDAVClient& client, const std::string& path, WebDAVClient::Completion done) {
              return client.remove(path, std::move(done));
          },
          failingOnMultistatus(std::move(success), failure), failure);
}

void OwnCloudClient::moveItem(const std::string& address, const std::string& target, WebDAVOverwrite overwrite, Done success,
                              Failure failure, BeforeRequest beforeRequest) {
    auto source = ownCloudAddressOf(address);
    if (ErrorPtr refused = ownCloudTransferCheck(source ? source->path : address, target)) {
        return failBeforeRequest(refused, std::move(beforeRequest));
    }
    start(address,
          [target, overwrite](WebDAVClient& client, const std::string& path, WebDAVClient::Completion done) {
              return client.move(path, target, std::move(done), overwrite);
          },
          failingOnMultistatus(std::move(success), failure), failure);
}

}  // namespace ns
