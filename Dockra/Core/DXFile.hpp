// A file of a storage: the item value fields plus dates and size, its keyed
// archive (class name "DXFile", parent chain nested) and copying. File
// operations are added by the item layer.
#pragma once

#include "Dockra/Core/DXFolder.hpp"

inline const ns::String DXFileKeyName = u"DXFileKeyName";
inline const ns::String DXFileKeyPath = u"DXFileKeyPath";
inline const ns::String DXFileKeyHumanReadablePath = u"DXFileKeyHumanReadablePath";
inline const ns::String DXFileKeyCreationDate = u"DXFileKeyCreationDate";
inline const ns::String DXFileKeyModificationDate = u"DXFileKeyModificationDate";
inline const ns::String DXFileKeyStorageType = u"DXFileKeyStorageType";
inline const ns::String DXFileKeyExtra = u"DXFileKeyExtra";
inline const ns::String DXFileKeySize = u"DXFileKeySize";
inline const ns::String DXFileKeyParent = u"DXFileKeyParent";

class DXFile;
using DXFilePtr = std::shared_ptr<DXFile>;

class DXFile final : public DXItem {
public:
    DXFile() = default;
    // Reads every field; a missing key or a value of the wrong kind leaves the field empty.
    explicit DXFile(ns::KeyedUnarchiver& coder);
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    // Same value fields, shared parent, no requests in flight.
    DXFilePtr copy() const;
    DXFile(const DXFile&) = delete;
    DXFile& operator=(const DXFile&) = delete;

    bool isEqualToFile(const DXFile& other) const { return hasSameIdentityAs(other); }

    // ---- operations (callbacks on the main thread, never inside the call) ----------
    using DataSuccess = ns::Block<void(const ns::Data& contents)>;
    using FileCompletion = ns::Block<void(const DXFilePtr& file, const ns::ErrorPtr& error)>;
    void downloadContentsWithSuccessBlock_andFailureBlock(DataSuccess success, Failure failure);
    // The contents streamed into the file at `path`, which holds them whole on
    // success and is left as it was on failure (DXStorageRequest). Like the
    // download above it opens the storage and cancels a download still running.
    void downloadContentsToPath_withSuccessBlock_andFailureBlock(const ns::String& path, Success success, Failure failure);
    // The upload with the local file's contents, read as they are sent.
    void uploadContentsOfFile_withSuccessBlock_andFailureBlock(const ns::String& localPath, Success success, Failure failure);
    void loadInfoWithCompletion(FileCompletion completion) { loadInfoAndOpenStorageIfNeeded_withCompletion(true, std::move(completion)); }
    // The storage's refreshed file (may be a new object; this one is not changed).
    void loadInfoAndOpenStorageIfNeeded_withCompletion(bool open, FileCompletion completion);
    void uploadContents_withSuccessBlock_andFailureBlock(const ns::Data& contents, Success success, Failure failure) {
        uploadContents_openStorageIfNeeded_withSuccessBlock_andFailureBlock(contents, true, std::move(success), std::move(failure));
    }
    // With open NO on a closed storage the failure (code 4) comes before the call returns.
    void uploadContents_openStorageIfNeeded_withSuccessBlock_andFailureBlock(const ns::Data& contents, bool open, Success success,
                                                                             Failure failure);
    void deleteWithSuccessBlock_andFailureBlock(Success success, Failure failure);
    // On success this file carries the new name and path.
    void renameTo_withSuccessBlock_andFailureBlock(const ns::String& name, Success success, Failure failure);
    // The new file's parent is the destination folder. The storage is not opened here.
    void copyToFolder_withName_completion(const DXFolderPtr& folder, const ns::String& name, FileCompletion completion);
    void moveToFolder_withName_completion(const DXFolderPtr& folder, const ns::String& name, FileCompletion completion);

    void cancelContentsDownload();
    void cancelContentsUpload();
    void cancelInfoLoad();
    void cancelDelete();
    void cancelRename();
    void cancelCopyRequest();
    void cancelMoveRequest();
    void cancelAllRequests();
    void cancelAllRequestsExceptForContentsUpload();
    // The keep-alive list of requests started by files.
    static void retainRequest(const DXStorageRequestPtr& request);
    static void releaseRequest(const DXStorageRequestPtr& request);
    static std::vector<DXStorageRequestPtr> keptRequests();

    bool pUploadingContents() const { return pUploadContentsRequest_ != nullptr; }
    bool pLoadingInfo() const { return pLoadInfoRequest_ != nullptr; }
    const DXStorageRequestPtr& pDownloadContentsRequest() const { return pDownloadContentsRequest_; }
    const DXStorageRequestPtr& pUploadContentsRequest() const { return pUploadContentsRequest_; }
    const DXStorageRequestPtr& pLoadInfoRequest() const { return pLoadInfoRequest_; }
    const DXStorageRequestPtr& pDeleteRequest() const { return pDeleteRequest_; }
    const DXStorageRequestPtr& pRenamRequest() const { return pRenamRequest_; }
    const DXStorageRequestPtr& pCopyRequest() const { return pCopyRequest_; }
    const DXStorageRequestPtr& pMoveRequest() const { return pMoveRequest_; }

    const std::optional<ns::Date>& pCreationDate() const { return pCreationDate_; }
    void setPCreationDate(std::optional<ns::Date> date) { pCreationDate_ = date; }
    const std::optional<ns::Date>& pModificationDate() const { return pModificationDate_; }
    void setPModificationDate(std::optional<ns::Date> date) { pModificationDate_ = date; }
    const std::optional<ns::UInteger>& pSizeInBytes() const { return pSizeInBytes_; }
    void setPSizeInBytes(std::optional<ns::UInteger> size) { pSizeInBytes_ = size; }

    // The keyed archive of an item as the stores keep it, and back. Decoding
    // instantiates only files and folders; damaged bytes give nil and an error.
    static std::optional<ns::Data> archivedDataWithItem(const ns::ObjectPtr& item, ns::ErrorPtr* error);
    static ns::ObjectPtr itemWithArchivedData(const ns::Data& data, ns::ErrorPtr* error);

    ns::String className() const override { return u"DXFile"; }
    ns::String description() const override;

private:
    DXFilePtr self() { return std::static_pointer_cast<DXFile>(shared_from_this()); }
    void transfer(bool moving, const DXFolderPtr& folder, const ns::String& name, FileCompletion completion);
    // Starts the upload on the request; `done` is the request's completion.
    using RequestDone = ns::Block<void(const DXStorageRequestPtr&, const ns::Id&, const ns::ErrorPtr&)>;
    using StartUpload = ns::Block<void(DXStorageRequest& request, const DXFilePtr& file, RequestDone done)>;
    void startUpload_openStorageIfNeeded_withSuccessBlock_andFailureBlock(StartUpload start, bool open, Success success,
                                                                          Failure failure);

    DXStorageRequestPtr pDownloadContentsRequest_;
    DXStorageRequestPtr pUploadContentsRequest_;
    DXStorageRequestPtr pLoadInfoRequest_;
    DXStorageRequestPtr pDeleteRequest_;
    DXStorageRequestPtr pRenamRequest_;
    DXStorageRequestPtr pCopyRequest_;
    DXStorageRequestPtr pMoveRequest_;
    std::optional<ns::Date> pCreationDate_;
    std::optional<ns::Date> pModificationDate_;
    std::optional<ns::UInteger> pSizeInBytes_;
};
