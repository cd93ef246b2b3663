// One file or folder operation on the Box storage: one API call (a listing
// pages by offset), the service's items mapped to the library's items (the
// provider path is the chain of ids from the root "0", the display path the
// chain of names), its failures handled: a rejected token re-authorises
// through the storage's open and runs the operation again, a missing item is
// the library's code 6 or 9, anything else passes on the client's error.
// The completion runs once, on the main thread, never inside the call.
//
// Beyond the plain contract:
// - `cancel` is final: nothing is called, and no further page and no re-run
//   after a re-authorisation starts (the user cancelled the operation, so it
//   must not happen on the server after a later sign-in).
// - An operation is re-run at most once; a second token rejection ends it
//   with the client's error.
// - A new version is uploaded with If-Match of the etag the file was read at
//   (DXBoxStorageExtraKeyETag); a file changed on the server meanwhile gives
//   code 12 and nothing is overwritten.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Dockra/Providers/Box/DXBoxClient.hpp"

class DXBoxStorage;

enum DXBoxOperationType : std::int64_t {
    DXBoxOperationList = 0,
    DXBoxOperationDownload = 1,
    DXBoxOperationUpload = 2,
    DXBoxOperationRenameFile = 3,
    DXBoxOperationRenameFolder = 4,
    DXBoxOperationDeleteFile = 5,
    DXBoxOperationDeleteFolder = 6,
    DXBoxOperationCreateFile = 7,
    DXBoxOperationCreateFolder = 8,
    DXBoxOperationLoadInfo = 9,
    DXBoxOperationCopy = 10,
    DXBoxOperationMove = 11,
};

class DXBoxStorageRequest final : public DXStorageRequest {
public:
    // Pages of one listing at most; a server that never ends its listing is stopped there.
    static constexpr std::size_t cMaximumPages = 10000;

    explicit DXBoxStorageRequest(std::shared_ptr<DXBoxStorage> storage) : pStorage_(std::move(storage)) {}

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

    void executeRequestAgain();

    // ---- mapping ----------------------------------------------------------------------------
    static DXFilePtr fileFromItem(const DXBoxItem& item, const DXFolder& folder);
    static DXFolderPtr folderFromItem(const DXBoxItem& item, const DXFolder& folder);
    // The item's own id: the last component of its provider path; empty when it is no Box id.
    static std::string idOf(const std::optional<ns::String>& providerPath);

    std::int64_t pOperationType() const { return pOperationType_; }
    ns::String className() const override { return u"DXBoxStorageRequest"; }

private:
    using Handler = ns::Block<void(const DXBoxResponse& response)>;

    // Stores the completion and the operation; false (and finished) when an id is unusable.
    bool begin(Completion completion, std::int64_t type, const std::vector<std::string>& ids);
    // The client's callback: hops to the main queue, drops what a cancelled or released request gets.
    DXBoxClient::Callback onMain(Handler onSuccess);
    void handleBoxError(const ns::ErrorPtr& error);
    void finishWithOutput_andError(const ns::Id& output, const ns::ErrorPtr& error);
    // Copy (POST /files/{id}/copy) or move (PUT /files/{id}) into the folder under the name.
    void relocate(std::int64_t type, const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name, Completion completion);
    void requestPage(const std::string& folderId, std::uint64_t offset, std::size_t pages, const std::shared_ptr<ns::Array>& items);
    // The item of an answer, or finishes with the error.
    bool readItem(const DXBoxResponse& response, DXBoxItem& item, bool upload = false);
    DXBoxClientPtr client() const;
    std::shared_ptr<DXBoxStorageRequest> self() { return std::static_pointer_cast<DXBoxStorageRequest>(shared_from_this()); }

    std::shared_ptr<DXBoxStorage> pStorage_;
    Completion pCompletionCallback_;
    DXBoxCallPtr pCurrentOperation_;
    std::int64_t pOperationType_ = -1;
    std::optional<ns::String> pOperationParameterName_;
    DXFilePtr pOperationParameterFile_;
    DXFolderPtr pOperationParameterFolder_;
    std::optional<ns::Data> pOperationParameterContents_;
    bool cancelled_ = false;
    int reruns_ = 0;
};
