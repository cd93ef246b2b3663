// One file or folder operation on the Drive storage: one call of the Drive
// API (two for a detailed listing or an upload), the file resources mapped
// to the library's items (the id is the item's path, the whole resource is
// kept under DXFileExtraKeyDriveFileJSON), "not found" mapped to codes 6 and
// 9, and any 401 closing the storage. The completion runs once on the main
// thread, never inside the call; a cancelled request never calls it.
//
// An upload first reads the file's modifiedTime and refuses with code 12
// when it is not the one the file was read at, so a change made elsewhere
// is never overwritten. Deleting moves to the trash; a failed trash
// completes with the item as output together with the error.
//
// The detail switch (class-wide, one-shot): the next listing of any request
// first checks that the folder itself still exists outside the trash.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveService.hpp"

class DXGoogleDriveStorage;

class DXGoogleDriveStorageRequest final : public DXStorageRequest {
public:
    static constexpr const char* cItemFields = "id,name,mimeType,modifiedTime,createdTime,fileExtension,size,parents";
    static constexpr const char* cListFields = "files(id,name,mimeType,modifiedTime,createdTime,fileExtension,size,parents),nextPageToken";

    explicit DXGoogleDriveStorageRequest(std::shared_ptr<DXGoogleDriveStorage> storage) : pStorage_(std::move(storage)) {}

    static void setEnableDetailFolderListingForNextRequest();
    static bool isDetailFolderListingEnabled();

    void cancel() override;
    void loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file, Completion completion) override;
    void createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents, const DXFolderPtr& folder,
                                                            Completion completion) override;
    void downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) override;
    void renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) override;
    void deleteFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                               Completion completion) override;
    void moveFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                               Completion completion) override;
    void createFolderWithName_inFolder_withCompletion(const ns::String& name, const DXFolderPtr& folder, Completion completion) override;
    void deleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion) override;
    void renameFolder_to_withCompletion(const DXFolderPtr& folder, const ns::String& name, Completion completion) override;

    void loadInfoForFolder_withCompletion(const DXFolderPtr& folder, ns::Block<void(const ns::ErrorPtr& error)> completion);
    void fetchChildrenForFolder_withCompletion(const DXFolderPtr& folder, Completion completion);
    void trashFile_withCompletion(const DXFilePtr& file, Completion completion);
    void trashFolder_withCompletion(const DXFolderPtr& folder, Completion completion);
    void permanentlyDeleteFile_withCompletion(const DXFilePtr& file, Completion completion);
    void permanentlyDeleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion);

    // ---- mapping (DXGoogleDriveStorageRequest+Items.cpp) ---------------------------------
    static DXFilePtr fileForDriveFile_andParentFolder(const DXGoogleDriveFile& drive, const DXFolderPtr& parent);
    static DXFolderPtr folderForDriveFile_andParentFolder(const DXGoogleDriveFile& drive, const DXFolderPtr& parent);
    static DXFilePtr fileByUpdatingFile_withDriveFile(const DXFilePtr& file, const DXGoogleDriveFile& drive);
    static void updateFile_withDriveFile(DXItem& item, const DXGoogleDriveFile& drive);
    // The resource stored with an item; nil when it has none or it cannot be read.
    static std::optional<DXGoogleDriveFile> storedDriveFile(const DXItem& item);
    // q of a folder's listing, with ' and \ of the id escaped.
    static std::string queryForFolderId(const std::string& folderId);
    static ns::ErrorPtr translateGoogleError_forFolder(const ns::ErrorPtr& error, const DXFolder& folder);

    ns::String className() const override { return u"DXGoogleDriveStorageRequest"; }

private:
    using BodyHandler = ns::Block<void(const std::string& body, const ns::ErrorPtr& error)>;

    void begin(Completion completion) { pCompletionCallback_ = std::move(completion); }
    void finishWithOutput_andError(const ns::Id& output, const ns::ErrorPtr& error);
    // The answer's handler, run only while the request still wants it.
    BodyHandler whileWanted(BodyHandler handler);
    // Ends with the item made of the answer's resource (or the error).
    BodyHandler endWithItem(ns::Block<ns::Id(const DXGoogleDriveFile&)> make);
    void executeDeleteQuery(bool permanently, const std::shared_ptr<DXItem>& item);
    void patch(const std::string& id, const nlohmann::json& metadata, const DXGoogleDriveService::Query& query, BodyHandler handler);
    std::shared_ptr<DXGoogleDriveStorageRequest> self() {
        return std::static_pointer_cast<DXGoogleDriveStorageRequest>(shared_from_this());
    }

    std::shared_ptr<DXGoogleDriveStorage> pStorage_;
    DXGoogleDriveTicketPtr pServiceTicket_;
    Completion pCompletionCallback_;
    bool cancelled_ = false;
};
