// The cloud container storage: the files of the app's ubiquity container
// ("Documents") as one flat list, listed with a metadata query, read and
// written through a document, deleted, renamed and copied under file
// coordination off the main thread. It has no folders and cannot move.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"

class DXDocument;
namespace svc {
class MetadataQuery;
}
namespace ns {
class Notification;
}

class DXICloudStorage final : public DXStorage {
public:
    ns::String className() const override { return u"DXICloudStorage"; }
    // The options are accepted and ignored.
    explicit DXICloudStorage(const ns::Dictionary& options = {});

    // Looks the container up on a background queue; the completion (main
    // thread) gets nil when it was found, else the authorization error. A
    // failed lookup is tried again on the next open.
    void openWithCompletion(OpenCompletion completion) override;
    void close() override;
    bool isOpen() const override;
    DXStorageRequestPtr createStorageRequest() override;

    const ns::URLPtr& pUbiquityIdentifierUrl() const { return pUbiquityIdentifierUrl_; }
    // The container's "Documents" folder, nil while the storage is closed.
    ns::URLPtr documentsURL() const;

private:
    ns::URLPtr pUbiquityIdentifierUrl_;
};

class DXICloudStorageRequest final : public DXStorageRequest {
public:
    ns::String className() const override { return u"DXICloudStorageRequest"; }
    explicit DXICloudStorageRequest(std::shared_ptr<DXICloudStorage> storage) : pStorage_(std::move(storage)) {}
    ~DXICloudStorageRequest() override;
    const std::shared_ptr<DXICloudStorage>& pStorage() const { return pStorage_; }

    // Closes the document and stops the query: a cancelled listing never completes.
    void cancel() override;
    void loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file, Completion completion) override;
    void createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
                                                            const DXFolderPtr& folder, Completion completion) override;
    void downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    // Every file of the container, whatever the folder.
    void listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) override;
    void renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) override;
    void deleteFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    // The copy is placed beside the source; the folder gives its display path only.
    void copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                               Completion completion) override;
    // Always code 10.
    void moveFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                               Completion completion) override;
    // The container has no folders: code 10.
    void createFolderWithName_inFolder_withCompletion(const ns::String& name, const DXFolderPtr& folder,
                                                      Completion completion) override;
    void deleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion) override;
    void renameFolder_to_withCompletion(const DXFolderPtr& folder, const ns::String& name, Completion completion) override;

    // Delivers the result in a later turn of the main thread.
    void finishWithOutput_andError_completion(const ns::Id& output, const ns::ErrorPtr& error, Completion completion);

private:
    void queryDidFinishGatheringForListingChildren(const ns::Notification& notification);
    void stopQuery();
    // The file's URL when it lies inside the container's Documents; else nil and the error.
    ns::URLPtr fileURL(const DXFile& file, ns::ErrorPtr* error) const;
    // The URL of `name` in the folder of `url`, kept inside Documents.
    ns::URLPtr siblingURL(const ns::URL& url, const ns::String& name, ns::ErrorPtr* error) const;
    void unsupported(const char* message, Completion completion);
    // The item of the file at `url` named `name`, shown in `folder`; its extra holds the URL.
    static DXFilePtr newFile(const ns::String& name, const ns::URLPtr& url, const DXFolderPtr& folder);
    static ns::Dictionary extraWithURL(const ns::URLPtr& url);

    std::shared_ptr<DXICloudStorage> pStorage_;
    DXFolderPtr pFolder_;
    std::shared_ptr<svc::MetadataQuery> pMetadataQuery_;
    ns::ObjectPtr queryObserver_;
    std::shared_ptr<DXDocument> pDocument_;
    Completion pCompletionCallback_;
};
