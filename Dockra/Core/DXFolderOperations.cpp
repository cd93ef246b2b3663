// The operations a folder starts on its storage, and their cancellation.
#include "Dockra/Core/DXFile.hpp"
#include "Dockra/Core/DXItemOperations.hpp"

using dockra_detail::KeepAliveList;
using dockra_detail::startRequest;

// Folders keep their requests in a list of their own. The startRequest calls below name the same
// KeepAliveList::Folders, so the two have to stay in step.
void DXFolder::retainRequest(const DXStorageRequestPtr& request) { dockra_detail::retainRequest(KeepAliveList::Folders, request); }
void DXFolder::releaseRequest(const DXStorageRequestPtr& request) {
    dockra_detail::releaseRequest(KeepAliveList::Folders, request.get());
}
std::vector<DXStorageRequestPtr> DXFolder::keptRequests() { return dockra_detail::keptRequests(KeepAliveList::Folders); }

// Opens the storage, then lists. A failed open goes to failure. If the folder has been released by
// the time the storage is open, nothing is started and neither block is called.
void DXFolder::listChildrenWithSuccessBlock_andFailureBlock(ChildrenSuccess success, Failure failure) {
    std::weak_ptr<DXFolder> weak = self();
    openStorageIfNeededWithFailureBlock_andSuccessBlock(failure, [weak, success, failure] {
        auto folder = weak.lock();
        if (!folder) return;
        // The result block gets a weak reference, so that block alone does not keep the folder
        // alive. The start block holds it strongly, as the request needs it.
        std::weak_ptr<DXFolder> parent = folder;
        startRequest<DXFolder>(
            folder, &DXFolder::pListChildrenRequest_, KeepAliveList::Folders, "Failed to list folder with error: %@",
            [folder](DXStorageRequest& r, DXStorageRequest::Completion done) { r.listFolder_withCompletion(folder, std::move(done)); },
            [parent, success, failure](const ns::Id& output, const ns::ErrorPtr& error) {
                if (error) {
                    if (failure) failure(error);
                    return;
                }
                // An output that is not an array is treated as an empty folder: success is called
                // with no children, not failure.
                ns::Array children = output.array() ? *output.array() : ns::Array();
                // Parents are set before success runs, so the caller can already walk from a child
                // up to this folder. If the folder is gone, the children are still delivered, but
                // without this link.
                if (auto strong = parent.lock()) strong->assignParentForChildItems(children);
                if (success) success(children);
            });
    });
}

// Only the start block differs from the variant that reads a local file; the open, the parent link
// and the callbacks come from startFileCreation.
void DXFolder::createFileWithName_andContents_withSuccessBlock_andFailureBlock(const ns::String& name, const ns::Data& contents,
                                                                               FileSuccess success, Failure failure) {
    auto held = std::make_shared<const ns::Data>(contents);  // one copy, however often the start is passed on
    startFileCreation(
        [name, held](DXStorageRequest& r, const DXFolderPtr& folder, DXStorageRequest::Completion done) {
            r.createFileWithName_andData_inFolder_withCompletion(name, *held, folder, std::move(done));
        },
        std::move(success), std::move(failure));
}

// The name and the local path are captured by value, because the start may happen after the
// caller's strings are gone.
void DXFolder::createFileWithName_andContentsOfFile_withSuccessBlock_andFailureBlock(const ns::String& name, const ns::String& localPath,
                                                                                     FileSuccess success, Failure failure) {
    startFileCreation(
        [name, localPath](DXStorageRequest& r, const DXFolderPtr& folder, DXStorageRequest::Completion done) {
            r.createFileWithName_andContentsOfFile_inFolder_withCompletion(name, localPath, folder, std::move(done));
        },
        std::move(success), std::move(failure));
}

// Common path of both file creations. They share pCreateFileRequest_, so cancelCreatingFile
// applies to either of them, whichever filled the slot.
void DXFolder::startFileCreation(StartCreate start, FileSuccess success, Failure failure) {
    std::weak_ptr<DXFolder> weak = self();
    openStorageIfNeededWithFailureBlock_andSuccessBlock(failure, [weak, start, success, failure] {
        auto folder = weak.lock();
        if (!folder) return;
        std::weak_ptr<DXFolder> parent = folder;
        startRequest<DXFolder>(
            folder, &DXFolder::pCreateFileRequest_, KeepAliveList::Folders, "Failed to create child file with error: %@",
            [folder, start](DXStorageRequest& r, DXStorageRequest::Completion done) { start(r, folder, std::move(done)); },
            [parent, success, failure](const ns::Id& output, const ns::ErrorPtr& error) {
                if (error) {
                    if (failure) failure(error);
                    return;
                }
                // The single output is wrapped in an array of one to reuse the parent assignment
                // of the listing. The wrapped object is the same one that success receives, so the
                // caller sees the parent already set.
                if (auto strong = parent.lock()) strong->assignParentForChildItems(ns::Array{output});
                // An output that is not a DXFile reaches success as null, so a success call alone
                // does not prove that there is a file object.
                if (success) success(output.objectAs<DXFile>());
            });
    });
}

// Follows the steps of the file creation but has its own slot, so a file and a folder can be
// created at the same time and cancelled separately.
void DXFolder::createChildFolderWithName_successBlock_andFailureBlock(const ns::String& name, FolderSuccess success, Failure failure) {
    std::weak_ptr<DXFolder> weak = self();
    openStorageIfNeededWithFailureBlock_andSuccessBlock(failure, [weak, name, success, failure] {
        auto folder = weak.lock();
        if (!folder) return;
        std::weak_ptr<DXFolder> parent = folder;
        startRequest<DXFolder>(
            folder, &DXFolder::pCreateFolderRequest_, KeepAliveList::Folders, "Failed to create child folder with error: %@",
            [folder, name](DXStorageRequest& r, DXStorageRequest::Completion done) {
                r.createFolderWithName_inFolder_withCompletion(name, folder, std::move(done));
            },
            [parent, success, failure](const ns::Id& output, const ns::ErrorPtr& error) {
                if (error) {
                    if (failure) failure(error);
                    return;
                }
                // As with a new file, the parent is linked before success runs, and an output of
                // another kind is passed on as null.
                if (auto strong = parent.lock()) strong->assignParentForChildItems(ns::Array{output});
                if (success) success(output.objectAs<DXFolder>());
            });
    });
}

// No parent needs linking afterwards, so the plain success or failure block is enough and the
// request's output is not looked at here.
void DXFolder::renameTo_withSuccessBlock_andFailureBlock(const ns::String& name, Success success, Failure failure) {
    std::weak_ptr<DXFolder> weak = self();
    openStorageIfNeededWithFailureBlock_andSuccessBlock(failure, [weak, name, success, failure] {
        auto folder = weak.lock();
        if (!folder) return;
        startRequest<DXFolder>(
            folder, &DXFolder::pRenameFolderRequest_, KeepAliveList::Folders, "Failed to rename folder with error: %@",
            [folder, name](DXStorageRequest& r, DXStorageRequest::Completion done) { r.renameFolder_to_withCompletion(folder, name, std::move(done)); },
            dockra_detail::successOrFailure(success, failure));
    });
}

void DXFolder::deleteWithCompletion(Completion completion) {
    std::weak_ptr<DXFolder> weak = self();
    // Turns a failed open into the same completion as a failed delete, with an empty output, so
    // the caller has one place to handle errors.
    auto failure = [completion](const ns::ErrorPtr& error) { if (completion) completion({}, error); };
    openStorageIfNeededWithFailureBlock_andSuccessBlock(failure, [weak, completion] {
        auto folder = weak.lock();
        if (!folder) return;
        startRequest<DXFolder>(
            folder, &DXFolder::pDeleteFolderRequest_, KeepAliveList::Folders, "Failed to delete folder with error: %@",
            [folder](DXStorageRequest& r, DXStorageRequest::Completion done) { r.deleteFolder_withCompletion(folder, std::move(done)); },
            [completion](const ns::Id&, const ns::ErrorPtr& error) { if (completion) completion({}, error); });
    });
}

// The cancel methods differ in the slot they name and in the text for the cancelled operation.
// Each has to name the slot its operation fills, or it would stop a different one.
void DXFolder::cancelChildrenListing() {
    dockra_detail::cancelRequest<DXFolder>(*this, &DXFolder::pListChildrenRequest_, "Listing folder was cancelled");
}
void DXFolder::cancelDeleting() { dockra_detail::cancelRequest<DXFolder>(*this, &DXFolder::pDeleteFolderRequest_, "Deleting folder was cancelled"); }
void DXFolder::cancelRenaming() { dockra_detail::cancelRequest<DXFolder>(*this, &DXFolder::pRenameFolderRequest_, "Renaming folder was cancelled"); }
void DXFolder::cancelCreatingFolder() {
    dockra_detail::cancelRequest<DXFolder>(*this, &DXFolder::pCreateFolderRequest_, "Creating folder was cancelled");
}
void DXFolder::cancelCreatingFile() { dockra_detail::cancelRequest<DXFolder>(*this, &DXFolder::pCreateFileRequest_, "Creating file was cancelled"); }

// Covers each of the five request slots of the class. A new slot has to be added here as well, or
// its request would keep running after this call.
void DXFolder::cancelAllRequests() {
    cancelChildrenListing();
    cancelDeleting();
    cancelRenaming();
    cancelCreatingFolder();
    cancelCreatingFile();
}
