// One client request at a time of a WebDAV storage request: it normalises
// the paths against the account's root, sends through the storage's current
// client and hands the client's answer on as one callback (result, error).
// Cancelling stops the client request and silences the callback.
#pragma once

#include "Dockra/Providers/WebDAV/DXUploadSource.hpp"
#include "Platform/Net/WebDAV/WebDAVClient.hpp"

#include <memory>

class DXWebDAVStorage;

class DXWebDAVOperation final : public std::enable_shared_from_this<DXWebDAVOperation> {
public:
    // The result is handed over (a downloaded body is moved on, not copied).
    using Callback = ns::Block<void(ns::WebDAVResult result, const ns::ErrorPtr& error)>;

    explicit DXWebDAVOperation(std::weak_ptr<DXWebDAVStorage> storage) : pStorage_(std::move(storage)) {}

    void getFile_callback(const ns::String& path, Callback callback);
    void listFolder_callback(const ns::String& path, Callback callback);
    // The body comes as result.body, read from the file it was streamed to.
    // Both downloads stop past `maximumLength` bytes (0: the client's bound).
    void downloadContentsForFile_withCompletion(const ns::String& path, Callback callback, std::int64_t maximumLength = 0);
    // The body streamed to a file: result.downloadedFile, there until the callback returns.
    void downloadContentsForFile_toFile_withCompletion(const ns::String& path, Callback callback, std::int64_t maximumLength = 0);
    void uploadFileWithData_toDestinationFilePath_withCompletion(const ns::Data& data, const ns::String& path,
                                                                 const ns::WebDAVPreconditions& conditions, Callback callback);
    // The source is held until the callback has run.
    void uploadSource_toDestinationFilePath_withCompletion(const DXUploadSourcePtr& source, const ns::String& path,
                                                           const ns::WebDAVPreconditions& conditions, Callback callback);
    // An exclusive write lock on the file for `timeoutSeconds` (see ns::WebDAVClient::lock).
    void lockFile_forSeconds_callback(const ns::String& path, int timeoutSeconds, Callback callback);
    void unlockFile_token_callback(const ns::String& path, const std::string& token, Callback callback);
    void copyFile_toDestination_completion(const ns::String& path, const ns::String& destination, Callback callback);
    void moveFileOrFilder_toDestination_completion(const ns::String& path, const ns::String& destination, Callback callback);
    void createFolderWithName_inFolder_withCompletion(const ns::String& name, const ns::String& parent, Callback callback);
    void deleteFileOrFolder_withCompletion(const ns::String& path, Callback callback);
    void cancel();

    // The path under the account's root: kept when it starts with the root
    // folder path, else the root folder path in front of it.
    ns::String checkCorrectFolderOrFile(const ns::String& path) const;

private:
    using Send = ns::Block<ns::WebDAVRequestPtr(ns::WebDAVClient& client, ns::WebDAVClient::Completion completion)>;
    void start(Callback callback, Send send);
    void request_didFinish(ns::WebDAVResult result, const ns::ErrorPtr& error);

    std::weak_ptr<DXWebDAVStorage> pStorage_;
    Callback pOperationCallback_;
    ns::WebDAVRequestPtr pRequest_;
};
