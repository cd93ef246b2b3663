// The cloud drive storage: single files picked by the user, remembered by
// their URL and a security-scoped bookmark. Only file information, download
// and upload work; every other operation fails with code 10.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"

class DXDocument;

class DXICloudDriveStorage final : public DXStorage {
public:
    ns::String className() const override { return u"DXICloudDriveStorage"; }
    // The options are accepted and ignored.
    explicit DXICloudDriveStorage(const ns::Dictionary& options = {});
    // Always open: the completion gets nil at once.
    void openWithCompletion(OpenCompletion completion) override;
    void close() override {}
    bool isOpen() const override { return true; }
    DXStorageRequestPtr createStorageRequest() override;
};

class DXICloudDriveStorageRequest final : public DXStorageRequest {
public:
    ns::String className() const override { return u"DXICloudDriveStorageRequest"; }
    explicit DXICloudDriveStorageRequest(std::shared_ptr<DXICloudDriveStorage> storage) : pStorage_(std::move(storage)) {}
    const std::shared_ptr<DXICloudDriveStorage>& pStorage() const { return pStorage_; }
    bool pCancelled() const { return pCancelled_; }

    // No completion is delivered afterwards.
    void cancel() override;
    void loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file, Completion completion) override;
    void downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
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

    // "/" + the path below the drive's container folder, or "/" + the file name outside it.
    static ns::String humanReadablePathForURL(const ns::URL& url);
    // Delivers the result in a later turn of the main thread unless cancelled by then.
    void finishWithOutput_andError_completion(const ns::Id& output, const ns::ErrorPtr& error, Completion completion);
    void finishUnsupportedOperationWithName_andCompletion(const ns::String& name, Completion completion);

private:
    // The URL the file's bookmark leads to (renewing a stale bookmark), else its stored URL.
    ns::URLPtr resolvedURLForFile(DXFile& file, bool renewWithAccess);

    std::shared_ptr<DXICloudDriveStorage> pStorage_;
    std::shared_ptr<DXDocument> pDocument_;
    bool pCancelled_ = false;
};
