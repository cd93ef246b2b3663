// One file or folder operation on an ownCloud storage, reported once on the
// main thread as (request, output, error); a cancelled request reports
// nothing. Transfers go through unique temporary files in the app's tmp.
// Every write that makes or changes a file is followed, 0.1 s later, by a
// read of the file (PROPFIND depth 0) for the server's date and version.
//
// Cancelling: the request finds the operation it may cancel by watching the
// client's operation queue around each call. While the follow-up read of a
// successful write runs, the first cancel is not honoured (the write
// happened, and the caller learns of it); a second one is.
//
// Library codes: 6 a missing file, 9 a missing folder, 7 a created file
// whose name is taken, 8 a rename onto a taken name (renames never
// replace), 12 a file changed on the server since it was read (If-Match) or
// a temporary file that cannot be written or read. The client's own errors
// (names with forbidden characters: 100, 110; 111, 112) are handed on unchanged.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Dockra/Providers/WebDAV/DXUploadSource.hpp"
#include "Platform/Net/OwnCloud/OwnCloudClient.hpp"

class DXOwnCloudStorage;

class DXOwnCloudStorageRequest final : public DXStorageRequest {
public:
    explicit DXOwnCloudStorageRequest(std::shared_ptr<DXOwnCloudStorage> storage);

    void cancel() override;
    void loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file, Completion completion) override;
    void uploadContentsOfFile_forFile_withCompletion(const ns::String& localPath, const DXFilePtr& file, Completion completion) override;
    void createFileWithName_andContentsOfFile_inFolder_withCompletion(const ns::String& name, const ns::String& localPath,
                                                                      const DXFolderPtr& folder, Completion completion) override;
    // Into a temporary file, which is then renamed onto the path. Both
    // downloads stop, and leave nothing, once the server sends more than the
    // file's listed size or the download allowance allows
    // (dx_webdav::downloadLimitForFile).
    void downloadContentsForFile_toPath_withCompletion(const DXFilePtr& file, const ns::String& path, Completion completion) override;
    void createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
                                                            const DXFolderPtr& folder, Completion completion) override;
    void downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) override;
    void renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) override;
    void deleteFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                               Completion completion) override;
    void moveFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                               Completion completion) override;
    void createFolderWithName_inFolder_withCompletion(const ns::String& name, const DXFolderPtr& folder,
                                                      Completion completion) override;
    void deleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion) override;
    void renameFolder_to_withCompletion(const DXFolderPtr& folder, const ns::String& name, Completion completion) override;

    bool pIsCancelled() const { return pIsCancelled_; }
    bool pCanCancel() const { return pCanCancel_; }
    const ns::OwnCloudOperationPtr& pRequestOperation() const { return pRequestOperation_; }

    // ---- items made from listing entries (DXOwnCloudStorageRequest+Items.cpp) ---------------
    static ns::Id dockraItemForItem_withParentFolder(const ns::OwnCloudEntry& item, const DXFolderPtr& parent);
    static DXFolderPtr folderForItem_withParentFolder(const ns::OwnCloudEntry& item, const DXFolderPtr& parent);
    static DXFilePtr fileForItem_withParentFolder(const ns::OwnCloudEntry& item, const DXFolderPtr& parent);
    // A file from the one nameless entry of a depth-0 read.
    static DXFilePtr fileForItem_withParentFolder_andFileName(const ns::OwnCloudEntry& item, const DXFolderPtr& parent,
                                                              const ns::String& name);
    static DXFolderPtr folderInsideFolder_withNewName(const DXFolderPtr& parent, const ns::String& name);
    static ns::String pathForItem(const ns::OwnCloudEntry& item);
    static ns::String pathForItem_withName(const ns::OwnCloudEntry& item, const ns::String& name);
    static ns::String fileNameForItem(const ns::OwnCloudEntry& item);
    static ns::String folderNameForItem(const ns::OwnCloudEntry& item);
    // Seconds since 1970 as a date; 0 (no readable date) gives 1 January 1970.
    static ns::Date dateForItem(const ns::OwnCloudEntry& item);
    // A new empty file of its own in the app's tmp; nil when none can be made.
    static std::optional<std::string> tempFilePath();
    static void deleteTempFileAtPath(const std::string& path);

    ns::String className() const override { return u"DXOwnCloudStorageRequest"; }

private:
    enum class ItemKind { File, Folder };
    using Confirmed = ns::Block<ns::Id(const ns::OwnCloudEntry* entry)>;

    void finishWithOutput_error_callback(const ns::Id& output, const ns::ErrorPtr& error, const Completion& callback);
    void finishLater(const ns::ErrorPtr& error, const Completion& callback);
    // The client's error as the library reports it (404: 6 or 9; an unreadable answer: 0).
    static ns::ErrorPtr libraryError(const ns::ErrorPtr& error, ItemKind kind, const DXItem& item);
    // Runs a client call that does not return its operation, watching the queue for it.
    void watched(const ns::Block<void()>& call);
    void startObservingNetworkOperationsArray();
    void stopObservingNetworkOperationsArray();
    // 0.1 s later on the main loop, while the first cancel is not honoured: read the target, then finish.
    void confirmWrite(const ns::String& address, Confirmed confirmed, const Completion& completion);
    // The bytes in a new temporary file, written atomically; nil when that fails.
    static DXUploadSourcePtr temporarySourceWithData(const ns::Data& contents);
    // Uploads the source's file; a nil source (its bytes could not be written) fails with code 12.
    void putSource(const DXUploadSourcePtr& contents, const ns::String& address, const ns::WebDAVPreconditions& conditions,
                   ns::Block<ns::ErrorPtr(ns::Integer status, const ns::ErrorPtr& error)> translate,
                   ns::Block<void()> onSuccess, const Completion& completion);
    void uploadSource_forFile(const DXUploadSourcePtr& contents, const DXFilePtr& file, const Completion& completion);
    void createFileWithName_andSource_inFolder(const ns::String& name, const DXUploadSourcePtr& contents, const DXFolderPtr& folder,
                                               const Completion& completion);
    // Downloads into a new temporary file, then hands its path to `take`, which finishes.
    void downloadToTemporaryFile(const DXFilePtr& file, const Completion& completion,
                                 ns::Block<void(const std::shared_ptr<DXOwnCloudStorageRequest>&, const std::string& path)> take);
    // The upload guarded by the tag (If-Match) or, where no strong tag can, by the date.
    void putVersioned(const DXUploadSourcePtr& contents, const DXFilePtr& file, std::optional<std::string> ifMatch,
                      const Completion& completion, std::optional<ns::Date> ifUnmodifiedSince = std::nullopt);
    void removeItem(ItemKind kind, const std::shared_ptr<DXItem>& item, const ns::Id& output, const Completion& completion);
    void transferTo(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name, bool copying,
                    const Completion& completion);
    // The address of a provider path: the storage's base path in front.
    ns::String addressOf(const ns::String& path) const;
    ns::OwnCloudClient::Failure failWith(ItemKind kind, const std::shared_ptr<DXItem>& item, const Completion& completion,
                                         ns::Block<ns::ErrorPtr(ns::Integer status)> translate = nullptr);
    ns::OwnCloudClient::BeforeRequest failBeforeRequest(const Completion& completion);
    std::shared_ptr<DXOwnCloudStorageRequest> self() {
        return std::static_pointer_cast<DXOwnCloudStorageRequest>(shared_from_this());
    }
    std::weak_ptr<DXOwnCloudStorageRequest> weakSelf() { return self(); }

    std::shared_ptr<DXOwnCloudStorage> pStorage_;
    ns::OwnCloudClientPtr pCommunication_;
    ns::String pBasePath_;
    ns::OwnCloudOperationPtr pRequestOperation_;
    bool pIsCancelled_ = false;
    bool pCanCancel_ = true;
    int observerToken_ = 0;
    std::vector<ns::OwnCloudOperationPtr> observedOperations_;
    std::optional<std::string> pDownloadTempFile_;
};
