// The iCloud request's file-manager operations: delete, rename and copy run
// under file coordination on a background queue and complete on main.
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFileAttributes.hpp"
#include "Dockra/Core/DXICloudStorage.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/FileCoordinator.hpp"

namespace {

using Weak = std::weak_ptr<DXICloudStorageRequest>;

// Runs `work` on the coordination queue, then hands its result to the
// request on the main thread, if the request still lives (the item layer keeps it).
template <class Work, class Finish>
void coordinated(const std::shared_ptr<DXICloudStorageRequest>& request, Work work, Finish finish) {
    // Held weakly, so the file operation does not keep the request alive. If the request is gone
    // when the work ends, the change on disk stands but `finish` is skipped and the completion is
    // not called. The work must therefore not use the request: callers resolve all URLs beforehand
    // and capture those.
    Weak weak = request;
    ns::DispatchQueue::global().async([weak, work = std::move(work), finish = std::move(finish)]() mutable {
        auto result = work();
        // The hop must wait: the block refers to `result`, `finish` and `weak` on this thread's
        // side, which would be gone if it ran later. Items are thus changed on the main thread
        // only after the disk work has ended.
        ns::dispatchMainSync([&] {
            if (auto self = weak.lock()) finish(*self, result);
        });
    });
}

// Tells apart two kinds of failure. When coordination fails the accessor does not run, so
// coordinationError is set and done stays false. When the file manager fails, done is false and
// error holds its reason. Success is done being true with no coordination error.
struct Outcome {
    ns::ErrorPtr coordinationError;
    bool done = false;
    ns::ErrorPtr error;
};

}  // namespace

void DXICloudStorageRequest::deleteFile_withCompletion(const DXFilePtr& file, Completion completion) {
    ns::ErrorPtr error;
    auto url = fileURL(*file, &error);
    if (!url) return finishWithOutput_andError_completion({}, error, std::move(completion));
    coordinated(
        std::static_pointer_cast<DXICloudStorageRequest>(shared_from_this()),
        [url] {
            Outcome outcome;
            svc::FileCoordinator coordinator;
            // Coordination is synchronous: the accessor has run, or been refused, when the call
            // returns, so it can write into the local outcome by reference.
            coordinator.coordinateWritingItemAtURL_options_error_byAccessor(
                url, svc::NSFileCoordinatorWritingForDeleting, &outcome.coordinationError,
                [&](ns::URLPtr handed) { outcome.done = ns::FileManager::defaultManager().removeItemAtPath_error(handed->path(), &outcome.error); });
            return outcome;
        },
        [file, completion = std::move(completion)](DXICloudStorageRequest& self, const Outcome& outcome) {
            ns::ErrorPtr failure = outcome.coordinationError;
            // A coordination error is reported as it is. The file manager's error is consulted
            // only when coordination went through and the removal itself failed.
            if (!failure && !outcome.done) failure = validateError_withNewErrorMessage(outcome.error, "Failed to delete file");
            // The item of the deleted file is handed back on success, so the caller can tell which
            // one is gone.
            self.finishWithOutput_andError_completion(failure ? ns::Id() : ns::Id(file), failure, completion);
        });
}

void DXICloudStorageRequest::renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) {
    ns::ErrorPtr error;
    auto oldURL = fileURL(*file, &error);
    // When the source is refused, the new name is not looked at and the first error is the one
    // delivered.
    auto newURL = oldURL ? siblingURL(*oldURL, name, &error) : nullptr;
    if (!newURL) return finishWithOutput_andError_completion({}, error, std::move(completion));
    coordinated(
        std::static_pointer_cast<DXICloudStorageRequest>(shared_from_this()),
        [oldURL, newURL] {
            Outcome outcome;
            svc::FileCoordinator coordinator;
            // Both locations are claimed in one call, the old one for moving and the new one for
            // replacing. Nested separate claims could deadlock with another process that takes the
            // same two in the opposite order.
            coordinator.coordinateWritingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
                oldURL, svc::NSFileCoordinatorWritingForMoving, newURL, svc::NSFileCoordinatorWritingForReplacing,
                &outcome.coordinationError, [&](ns::URLPtr, ns::URLPtr) {
                    outcome.done = ns::FileManager::defaultManager().moveItemAtPath_toPath_error(oldURL->path(), newURL->path(), &outcome.error);
                });
            return outcome;
        },
        [file, name, newURL, completion = std::move(completion)](DXICloudStorageRequest& self, const Outcome& outcome) {
            // The item is left unchanged on failure, so it keeps naming the file under its old
            // name.
            if (outcome.coordinationError || !outcome.done) {
                auto failure = outcome.coordinationError
                                   ? outcome.coordinationError
                                   : validateError_withNewErrorMessage(outcome.error, "Failed to rename file");
                return self.finishWithOutput_andError_completion({}, failure, completion);
            }
            file->setPName(name);
            file->setPPath(newURL->path());
            // Only the last component changes: "/Docs/a.txt" renamed to "b.txt" is shown as
            // "/Docs/b.txt". An item without a display path counts as "/" and becomes "/b.txt".
            file->setPHumanRedablePath(
                file->pHumanRedablePath().value_or("/").stringByDeletingLastPathComponent().stringByAppendingPathComponent(name));
            // Later requests find the file through this URL, not through the path set above.
            // Without the update they would still go to the old location.
            file->setPExtra(extraWithURL(newURL));
            ns::ErrorPtr readError;
            if (!DXApplyFileAttributesOfItemAtPath(newURL->path(), *file, DXFileAttributeAllParts, &readError)) {
                DXLogWarning("Error while fetching attributes of newly created iCloud file: %@", ns::Id(readError));
                // The rename itself succeeded, so it is still reported as such. Size and creation
                // date keep the item's earlier values, which a rename does not alter.
                file->setPModificationDate(ns::Date::now());
            }
            self.finishWithOutput_andError_completion(ns::Id(file), nullptr, completion);
        });
}

void DXICloudStorageRequest::copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder,
                                                                   const ns::String& name, Completion completion) {
    ns::ErrorPtr error;
    auto source = fileURL(*file, &error);
    auto target = source ? siblingURL(*source, name, &error) : nullptr;
    if (!target) return finishWithOutput_andError_completion({}, error, std::move(completion));
    coordinated(
        std::static_pointer_cast<DXICloudStorageRequest>(shared_from_this()),
        [source, target] {
            Outcome outcome;
            svc::FileCoordinator coordinator;
            // Reading without changes does not ask other users of the file to save first, so the
            // copy holds what is on disk at that moment.
            coordinator.coordinateReadingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
                source, svc::NSFileCoordinatorReadingWithoutChanges, target, svc::NSFileCoordinatorWritingForReplacing,
                &outcome.coordinationError, [&](ns::URLPtr, ns::URLPtr) {
                    outcome.done = ns::FileManager::defaultManager().copyItemAtPath_toPath_error(source->path(), target->path(), &outcome.error);
                });
            return outcome;
        },
        [folder, name, target, completion = std::move(completion)](DXICloudStorageRequest& self, const Outcome& outcome) {
            if (outcome.coordinationError || !outcome.done) {
                auto failure = outcome.coordinationError ? outcome.coordinationError
                                                         : validateError_withNewErrorMessage(outcome.error, "Failed to copy file");
                return self.finishWithOutput_andError_completion({}, failure, completion);
            }
            ns::ErrorPtr readError;
            // Unlike create and rename, this has no fallback values: when the attributes cannot be
            // read the request ends with an error, even though the copy is already on disk.
            auto attributes = ns::FileManager::defaultManager().attributesOfItemAtPath_error(target->path(), &readError);
            if (!attributes) {
                return self.finishWithOutput_andError_completion(
                    {}, validateError_withNewErrorMessage(readError, "Failed fetch file attributes file"), completion);
            }
            // A new item is built and the source item stays as it was. With the source at
            // Documents/a.txt, a folder shown as "/Docs" and the name "b.txt", the copy lies at
            // Documents/b.txt but is shown as "/Docs/b.txt".
            auto copy = newFile(name, target, folder);
            DXApplyFileAttributes(*attributes, *copy);
            self.finishWithOutput_andError_completion(ns::Id(copy), nullptr, completion);
        });
}

void DXICloudStorageRequest::moveFile_toFolder_withName_completion(const DXFilePtr&, const DXFolderPtr&, const ns::String&,
                                                                   Completion completion) {
    // The arguments are not examined, so the answer is the same for any file and also while the
    // storage is closed.
    unsupported("Moving files is not supported for iCloud Storage", std::move(completion));
}

void DXICloudStorageRequest::createFolderWithName_inFolder_withCompletion(const ns::String&, const DXFolderPtr&,
                                                                          Completion completion) {
    unsupported("Folders are not supported for iCloud Storage", std::move(completion));
}

void DXICloudStorageRequest::deleteFolder_withCompletion(const DXFolderPtr&, Completion completion) {
    // Nothing on disk is touched; the error still arrives through the completion, as with the
    // other operations.
    unsupported("Folders are not supported for iCloud Storage", std::move(completion));
}

void DXICloudStorageRequest::renameFolder_to_withCompletion(const DXFolderPtr&, const ns::String&, Completion completion) {
    unsupported("Folders are not supported for iCloud Storage", std::move(completion));
}
