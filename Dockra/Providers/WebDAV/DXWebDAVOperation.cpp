// The WebDAV operation object: path normalisation and one client request.
#include "Dockra/Providers/WebDAV/DXWebDAVOperation.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"


// Sends one client request and hands its answer back through one callback. The request methods
// resolve their paths against the account's root and give `start` a lambda making the client call;
// `start` stores the callback and picks the client, and request_didFinish delivers the answer. The
// stored callback and request are the shared state, so a new request must wait for the answer or a
// cancel, or it would replace the callback still waiting. The closures hold the operation only
// weakly: its owner must keep it in a shared pointer until the answer comes, or the callback does
// not run.
ns::String DXWebDAVOperation::checkCorrectFolderOrFile(const ns::String& path) const {
    auto storage = pStorage_.lock();
    ns::String root = storage ? storage->pRootFolderPath().value_or("/") : ns::String("/");
    // Without the closing slash a root "/dav" would also match "/davx/a.txt", which lies outside
    // it.
    if (!root.hasSuffix("/")) root = root.stringByAppendingString("/");
    // With the root "/dav/", both "/dav/a.txt" and "/dav" come back unchanged, while "a.txt" and
    // "/a.txt" both become "/dav/a.txt".
    if (path.hasPrefix(root) || path.stringByAppendingString("/") == root) return path;
    // The root ends with "/": a path given with its own leading "/" must not double it.
    return root.stringByAppendingString(path.hasPrefix("/") ? path.substringFromIndex(1) : path);
}

void DXWebDAVOperation::start(Callback callback, Send send) {
    pOperationCallback_ = std::move(callback);
    auto storage = pStorage_.lock();
    // Looked up at each start, so a client set on the storage in the meantime serves the next
    // request. The copied pointer keeps this client alive during the send even if the storage
    // takes another.
    ns::WebDAVClientPtr client = storage ? storage->pWebDAVClient() : nullptr;
    std::weak_ptr<DXWebDAVOperation> weak = weak_from_this();
    if (!client) {
        // A storage that was never opened has no client: it answers as not open, in a later turn.
        ns::ErrorPtr error = storage ? NSError_Additions::storageNotOpenErrorWithStorage(*storage)
                                     : NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeStorageNotOpen, u"The storage is gone");
        // A cancel before that turn empties the stored callback, so request_didFinish then finds
        // nothing to call.
        ns::dispatchMain([weak, error] {
            if (auto self = weak.lock()) self->request_didFinish({}, error);
        });
        return;
    }
    // The weak pointer keeps the completion from owning the operation, which itself owns the
    // request; a strong one could tie them into a cycle.
    pRequest_ = send(*client, [weak](ns::WebDAVResult result, ns::ErrorPtr error) {
        if (auto self = weak.lock()) self->request_didFinish(std::move(result), error);
    });
}

void DXWebDAVOperation::request_didFinish(ns::WebDAVResult result, const ns::ErrorPtr& error) {
    pRequest_ = nullptr;
    // Both members are emptied before the callback runs, so the callback may start the next
    // request on this same operation. Clearing them afterwards would wipe out that new request's
    // callback.
    Callback callback = std::move(pOperationCallback_);
    pOperationCallback_ = nullptr;
    if (callback) callback(std::move(result), error);
}

void DXWebDAVOperation::cancel() {
    // The callback goes first: should cancelling make the client report an end at once,
    // request_didFinish has nothing left to call.
    pOperationCallback_ = nullptr;
    if (auto request = std::move(pRequest_)) request->cancel();
}

void DXWebDAVOperation::getFile_callback(const ns::String& path, Callback callback) {
    std::string target = checkCorrectFolderOrFile(path).UTF8String();
    start(std::move(callback), [target](ns::WebDAVClient& client, auto done) {
        // Depth zero asks for the entry of the path itself, without the members of a folder.
        return client.propfind(target, ns::WebDAVDepth::Zero, std::move(done));
    });
}

void DXWebDAVOperation::listFolder_callback(const ns::String& path, Callback callback) {
    std::string target = checkCorrectFolderOrFile(path).UTF8String();
    start(std::move(callback), [target](ns::WebDAVClient& client, auto done) {
        // Depth one covers the folder and its direct members, so an entry for the folder itself
        // can be among the results; deeper levels are not asked for.
        return client.propfind(target, ns::WebDAVDepth::One, std::move(done));
    });
}

void DXWebDAVOperation::downloadContentsForFile_withCompletion(const ns::String& path, Callback callback, std::int64_t maximumLength) {
    // Streamed to a file and read from there at the size it has: a body
    // gathered in memory would grow by doubling and be copied on.
    downloadContentsForFile_toFile_withCompletion(path, [callback](ns::WebDAVResult result, const ns::ErrorPtr& error) {
        if (!callback) return;
        // An error, or an answer that brought no file, goes on unchanged; only a downloaded file
        // is read into memory.
        if (error || !result.downloadedFile) return callback(std::move(result), error);
        ns::ErrorPtr readError;
        auto body = ns::Data::dataWithContentsOfFile_error(*result.downloadedFile, &readError);
        // Lets go of the file whether or not it could be read, so the caller gets the body alone
        // and not a file beside it.
        result.downloadedFile = std::nullopt;
        // The transfer itself succeeded here, but a file that cannot be read back still reaches
        // the caller as an error.
        if (!body) return callback(std::move(result), readError);
        result.body = std::move(body);
        callback(std::move(result), nullptr);
    }, maximumLength);
}

void DXWebDAVOperation::downloadContentsForFile_toFile_withCompletion(const ns::String& path, Callback callback,
                                                                      std::int64_t maximumLength) {
    std::string target = checkCorrectFolderOrFile(path).UTF8String();
    start(std::move(callback), [target, maximumLength](ns::WebDAVClient& client, auto done) {
        return client.downloadToFile(target, std::move(done), maximumLength);
    });
}

void DXWebDAVOperation::uploadFileWithData_toDestinationFilePath_withCompletion(const ns::Data& data, const ns::String& path,
                                                                                const ns::WebDAVPreconditions& conditions,
                                                                                Callback callback) {
    // The bytes are written to their temporary file within this call, before the request starts,
    // so a large body makes the caller wait here.
    uploadSource_toDestinationFilePath_withCompletion(DXUploadSource::sourceWithData(data), path, conditions, std::move(callback));
}

void DXWebDAVOperation::uploadSource_toDestinationFilePath_withCompletion(const DXUploadSourcePtr& source, const ns::String& path,
                                                                          const ns::WebDAVPreconditions& conditions,
                                                                          Callback callback) {
    std::string target = checkCorrectFolderOrFile(path).UTF8String();
    // The source (and a temporary file of it) lives until the answer is handed on.
    Callback holding = [source, callback = std::move(callback)](ns::WebDAVResult result, const ns::ErrorPtr& error) mutable {
        if (callback) callback(std::move(result), error);
    };
    start(std::move(holding), [target, source, conditions](ns::WebDAVClient& client, auto done) {
        // The data has to be tested first: a source whose bytes could not be written to a file has
        // an empty path, and putFile would have nothing to send.
        if (source->pData()) return client.put(target, *source->pData(), conditions, std::move(done));
        return client.putFile(target, source->pPath(), conditions, std::move(done));
    });
}

void DXWebDAVOperation::lockFile_forSeconds_callback(const ns::String& path, int timeoutSeconds, Callback callback) {
    std::string target = checkCorrectFolderOrFile(path).UTF8String();
    start(std::move(callback), [target, timeoutSeconds](ns::WebDAVClient& client, auto done) {
        // Shown to other clients as the lock's holder.
        return client.lock(target, timeoutSeconds, "Velmora Pindle", std::move(done));
    });
}

void DXWebDAVOperation::unlockFile_token_callback(const ns::String& path, const std::string& token, Callback callback) {
    std::string target = checkCorrectFolderOrFile(path).UTF8String();
    start(std::move(callback), [target, token](ns::WebDAVClient& client, auto done) {
        // The token has to be the one the server issued for the lock; the path alone does not
        // release it.
        return client.unlock(target, token, std::move(done));
    });
}

void DXWebDAVOperation::copyFile_toDestination_completion(const ns::String& path, const ns::String& destination,
                                                          Callback callback) {
    std::string source = checkCorrectFolderOrFile(path).UTF8String();
    // The destination is the full path of the copy, not the folder to put it in: with the root
    // "/dav/", copying "a.txt" to "old/a.txt" sends "/dav/a.txt" and "/dav/old/a.txt".
    std::string target = checkCorrectFolderOrFile(destination).UTF8String();
    start(std::move(callback), [source, target](ns::WebDAVClient& client, auto done) {
        return client.copy(source, target, std::move(done));
    });
}

void DXWebDAVOperation::moveFileOrFilder_toDestination_completion(const ns::String& path, const ns::String& destination,
                                                                  Callback callback) {
    std::string source = checkCorrectFolderOrFile(path).UTF8String();
    // Resolved like the source, so a rename is a move to a sibling path: "docs/a" to "docs/b".
    std::string target = checkCorrectFolderOrFile(destination).UTF8String();
    start(std::move(callback), [source, target](ns::WebDAVClient& client, auto done) {
        return client.move(source, target, std::move(done));
    });
}

void DXWebDAVOperation::createFolderWithName_inFolder_withCompletion(const ns::String& name, const ns::String& parent,
                                                                     Callback callback) {
    // The parent may come with or without its closing slash: "/docs" and "/docs/" with the name
    // "new" both give "/docs/new". The root is put in front only after this, on the joined path.
    const ns::String joined = parent.hasSuffix("/") ? parent.stringByAppendingString(name)
                                                    : parent.stringByAppendingString("/").stringByAppendingString(name);
    std::string target = checkCorrectFolderOrFile(joined).UTF8String();
    // MKCOL makes a single level: the parent folder must already exist on the server, or the
    // request fails.
    start(std::move(callback), [target](ns::WebDAVClient& client, auto done) { return client.mkcol(target, std::move(done)); });
}

void DXWebDAVOperation::deleteFileOrFolder_withCompletion(const ns::String& path, Callback callback) {
    std::string target = checkCorrectFolderOrFile(path).UTF8String();
    // For a folder, WebDAV's DELETE takes everything inside it as well, so one request is enough
    // and no listing comes first.
    start(std::move(callback), [target](ns::WebDAVClient& client, auto done) { return client.remove(target, std::move(done)); });
}
