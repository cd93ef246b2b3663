// One file or folder operation on a WebDAV storage, reported once on the
// main thread as (request, output, error); a cancelled request reports
// nothing. Every write is confirmed by a PROPFIND of depth 0 on the
// affected path, which also brings the server's date and entity tag.
//
// Versions: a file read from the server carries its entity tag in the
// extras (DXWebDAVStorageExtraKeyETag). An upload over it sends If-Match
// with a strong tag. After a weak one (the server's answer within a second
// of a write) it takes an exclusive lock of the file, reads its version and
// uploads with the lock's token (If), then unlocks; a server that keeps no
// locks (or whose LOCK answer cannot be read) gets the wait until its tag
// is strong (DXWebDAVWeakTagCheck). A file changed on the server is refused
// with code 12 and nothing is written; so is one locked by another client.
#pragma once

#include "Dockra/Core/DXDownloadLimit.hpp"
#include "Dockra/Core/DXStorage.hpp"
#include "Dockra/Providers/WebDAV/DXUploadSource.hpp"
#include "Platform/Net/WebDAV/WebDAVClient.hpp"

class DXWebDAVStorage;
class DXWebDAVOperation;

class DXWebDAVStorageRequest final : public DXStorageRequest {
public:
    explicit DXWebDAVStorageRequest(std::shared_ptr<DXWebDAVStorage> storage);

    void cancel() override;
    void loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file, Completion completion) override;
    // Never over an existing file: code 7 when the name is taken.
    void createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
                                                            const DXFolderPtr& folder, Completion completion) override;
    // Both downloads stop, and leave nothing, once the server sends more than
    // the file's listed size or the download allowance allows
    // (dx_webdav::downloadLimitForFile).
    void downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    // The body streamed to a file beside the path as it arrives, renamed onto the path when whole.
    void downloadContentsForFile_toPath_withCompletion(const DXFilePtr& file, const ns::String& path, Completion completion) override;
    // The local file streamed up as the body, with the versions and refusals of the uploads above.
    void uploadContentsOfFile_forFile_withCompletion(const ns::String& localPath, const DXFilePtr& file, Completion completion) override;
    void createFileWithName_andContentsOfFile_inFolder_withCompletion(const ns::String& name, const ns::String& localPath,
                                                                      const DXFolderPtr& folder, Completion completion) override;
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

    // ---- items made from listing entries (DXWebDAVStorageRequest+Items.cpp) ----------------
    static ns::Id dockraItemForItem_withParentFolder(const ns::WebDAVItem& item, const DXFolderPtr& parent);
    static DXFolderPtr folderForItem_withParentFolder(const ns::WebDAVItem& item, const DXFolderPtr& parent);
    static DXFilePtr fileForItem_withParentFolder(const ns::WebDAVItem& item, const DXFolderPtr& parent);
    static DXFilePtr fileForItem_withParentFolder_andFileName(const ns::WebDAVItem& item, const DXFolderPtr& parent,
                                                              const ns::String& name);
    static DXFolderPtr folderInsideFolder_withNewName(const DXFolderPtr& parent, const ns::String& name);
    static void updateFile_withName_withFolder(const DXFilePtr& file, const ns::String& name, const DXFolderPtr& folder);
    static void updateFolder_withName(const DXFolderPtr& folder, const ns::String& name);
    // The href without its trailing "/".
    static ns::String pathForItem(const ns::WebDAVItem& item);
    static ns::String fileNameForItem(const ns::WebDAVItem& item);
    static ns::String folderNameForItem(const ns::WebDAVItem& item);
    static std::optional<ns::Date> dateForItem(const ns::WebDAVItem& item);
    // The two parts with exactly one "/" between them and none at the end.
    static ns::String joinPath(const ns::String& base, const ns::String& name);
    // Size, date and entity tag of the entry onto an existing file.
    static void refreshFile_fromItem(const DXFilePtr& file, const ns::WebDAVItem& item);

    ns::String className() const override { return u"DXWebDAVStorageRequest"; }

private:
    enum class ItemKind { File, Folder };
    // What the confirming PROPFIND must find for the write to count as done.
    enum class Expectation { Present, Gone };
    using Confirmed = ns::Block<ns::Id(const ns::WebDAVItem* first)>;

    void finishWithOutput_error_callback(const ns::Id& output, const ns::ErrorPtr& error, const Completion& callback);
    // The client's error as the library reports it: 404 as a missing file
    // (6) or folder (9), an unreadable answer as code 0; others unchanged.
    static ns::ErrorPtr libraryError(const ns::ErrorPtr& error, ItemKind kind, const std::optional<ns::String>& path);
    // A download's failure as reported: past its bound (DXDownloadBound),
    // code 0 naming the listed size or the allowance; others as libraryError.
    static ns::ErrorPtr downloadError(const ns::ErrorPtr& error, const DXFile& file, const DXDownloadAllowance& allowance);
    // After a write succeeded: PROPFIND depth 0 on the path, then `confirmed`.
    void confirmWrite(const ns::String& path, Expectation expectation, Confirmed confirmed, const Completion& completion);
    // The write's own answer: a failure finishes, a success confirms.
    // The write's own answer: a failure finishes with `translate`d error
    // (nil from it: the library's usual mapping), a success confirms.
    using Translate = ns::Block<ns::ErrorPtr(ns::Integer status)>;
    ns::Block<void(ns::WebDAVResult, const ns::ErrorPtr&)> afterWrite(ItemKind kind, const ns::String& path,
                                                                             Translate translate, ns::Block<void()> onSuccess,
                                                                             const Completion& completion);
    // Copy (existsCode 7) or move (8) onto a new name, never over an existing item.
    void transferTo(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name, ns::Integer existsCode,
                    const Completion& completion);
    // A failure that comes before any request, in a later turn.
    void finishLater(const ns::ErrorPtr& error, const Completion& completion);
    // The upload guarded by the tag (If-Match), by the held lock's token or,
    // where neither can, by the date; the lock (if any) is released before
    // the answer is handed on.
    void putVersioned(const DXUploadSourcePtr& contents, const DXFilePtr& file, const ns::WebDAVPreconditions& conditions,
                      const Completion& completion);
    // ---- over a weak tag (DXWebDAVStorageRequest+Lock.cpp) ----------------------------------
    // Locks the file, reads its version once, uploads with the lock's token
    // and unlocks; a server that keeps no locks gets the wait for a strong tag.
    void putUnderLock(const DXUploadSourcePtr& contents, const DXFilePtr& file, const std::string& storedWeakTag,
                      const Completion& completion);
    void putAfterStrongTag(const DXUploadSourcePtr& contents, const DXFilePtr& file, const std::string& storedWeakTag,
                           const Completion& completion);
    // Sends UNLOCK for the held lock, if any (a failure is only logged: the lock times out), then `then`.
    void releaseLock(ns::Block<void()> then);
    void uploadSource_forFile(const DXUploadSourcePtr& contents, const DXFilePtr& file, const Completion& completion);
    void createFileWithName_andSource_inFolder(const ns::String& name, const DXUploadSourcePtr& contents, const DXFolderPtr& folder,
                                               const Completion& completion);
    std::shared_ptr<DXWebDAVStorageRequest> self() { return std::static_pointer_cast<DXWebDAVStorageRequest>(shared_from_this()); }
    std::weak_ptr<DXWebDAVStorageRequest> weakSelf() { return self(); }

    std::shared_ptr<DXWebDAVOperation> pOperation_;
    std::shared_ptr<DXWebDAVStorage> pStorage_;
    bool pIsCancelled_ = false;
    bool pCanCancel_ = true;
    std::shared_ptr<DXWebDAVStorageRequest> pGetInfoRequest_;
    // The lock this request holds on a file (its path and token) until it is released.
    struct HeldLock {
        ns::String path;
        std::string token;
    };
    std::optional<HeldLock> pHeldLock_;
};
