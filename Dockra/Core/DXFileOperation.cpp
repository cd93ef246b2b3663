#include "Dockra/Core/DXFileOperation.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Core/DXStorage.hpp"

namespace {

// Asks the file's running copy, move and delete to stop as far as their
// storage can, keeping their answers: what already happened on the storage
// (a local request has done its work when it starts) is still heard, so the
// operation can leave either the original file or the finished result.
void stopRequestsOf(const DXFilePtr& file) {
    if (!file) return;
    for (const DXStorageRequestPtr& request : {file->pMoveRequest(), file->pCopyRequest(), file->pDeleteRequest()}) {
        if (request) request->cancel();
    }
}

}  // namespace

DXFileOperation::DXFileOperation(DXFilePtr file, ns::String newName, DXFilePtr existingFile, std::optional<ns::String> backupFileName,
                                 DXFolderPtr folder)
    : pFile_(std::move(file)),
      pFolder_(std::move(folder)),
      pExistingFile_(std::move(existingFile)),
      pNewName_(std::move(newName)),
      pBackupFileName_(std::move(backupFileName)) {}

void DXFileOperation::executeWithCompletion(Completion completion) {
    pCompletion_ = std::move(completion);
    pRunning_ = true;
    pCancelled_ = false;
    if (pExistingFile_) backupExistingFile();
    else executeOperation();
}

void DXFileOperation::backupExistingFile() {
    auto weak = weakSelf();
    pExistingFile_->moveToFolder_withName_completion(pFolder_, pBackupFileName_.value_or(""),
                                                     [weak](const DXFilePtr& backup, const ns::ErrorPtr& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) return self->finishWithFile_andError(nullptr, error);
        self->pBackupFile_ = backup;
        if (!self->pCancelled_ && self->pDidBackupCallback_) self->pDidBackupCallback_(self->pExistingFile_, backup);
        if (self->pCancelled_) {
            // Cancelled before the step began: the file goes back, and the step never starts.
            return self->restoreBackupFile([weak] {
                if (auto again = weak.lock()) {
                    again->finishWithFile_andError(nullptr, NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown, u"The operation was cancelled"));
                }
            });
        }
        self->executeOperation();
    });
}

void DXFileOperation::operationFinishedWithFile(const DXFilePtr& file) {
    if (!pBackupFile_) return finishWithFile_andError(file, nullptr);
    pOperationResultFile_ = file;
    deleteBackupFile();
}

void DXFileOperation::operationFinishedWithError(const ns::ErrorPtr& error) {
    if (!pBackupFile_) return finishWithFile_andError(nullptr, error);
    // The user's file must not stay under its backup name because the step failed.
    auto weak = weakSelf();
    restoreBackupFile([weak, error] {
        if (auto self = weak.lock()) self->finishWithFile_andError(nullptr, error);
    });
}

void DXFileOperation::deleteBackupFile() {
    auto weak = weakSelf();
    auto backup = pBackupFile_;
    backup->deleteWithSuccessBlock_andFailureBlock(
        [weak, backup] {
            auto self = weak.lock();
            if (!self) return;
            if (self->pDidDeleteBackupCallback_) self->pDidDeleteBackupCallback_(backup);
            self->finishWithFile_andError(self->pOperationResultFile_, nullptr);
        },
        [weak](const ns::ErrorPtr&) {
            auto self = weak.lock();
            if (!self) return;
            DXLogWarning("Failed to delete backup file");
            self->finishWithFile_andError(self->pOperationResultFile_, nullptr);
        });
}

void DXFileOperation::restoreBackupFile(ns::Block<void()> then) {
    DXFilePtr backup = std::move(pBackupFile_);
    pBackupFile_ = nullptr;
    const ns::String originalName = pExistingFile_ && pExistingFile_->pName() ? *pExistingFile_->pName() : ns::String();
    backup->moveToFolder_withName_completion(pFolder_, originalName, [backup, originalName, then](const DXFilePtr&, const ns::ErrorPtr& error) {
        if (error) {
            DXLogWarning("Failed to move backup file %@ back to %@: %@", backup->pName(), originalName, error->localizedDescription());
        }
        if (then) then();
    });
}

void DXFileOperation::cancel() {
    if (!pRunning_ || pCancelled_) return;
    pCancelled_ = true;
    // An overwrite runs what it has started to its end, and its answers
    // decide what is left: a set-aside file whose step never began goes back
    // under its name, a finished step keeps its result and loses the backup,
    // a failed one puts the backup back. Stopping it is not safe: a stopped
    // request of a server storage goes silent, and the user's file would stay
    // under its backup name.
    if (pExistingFile_) return;
    stopRequestsOf(pFile_);
}

void DXFileOperation::finishWithFile_andError(DXFilePtr file, ns::ErrorPtr error) {
    pRunning_ = false;
    pBackupFile_ = nullptr;
    pOperationResultFile_ = nullptr;
    if (pCompletion_) pCompletion_(file, error);
}

DXFile::FileCompletion DXFileOperation::stepCompletion() {
    auto weak = weakSelf();
    return [weak](const DXFilePtr& file, const ns::ErrorPtr& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) self->operationFinishedWithError(error);
        else self->operationFinishedWithFile(file);
    };
}

void DXFileCopyOperation::executeOperation() {
    pFile()->copyToFolder_withName_completion(pFolder(), pNewName(), stepCompletion());
}

void DXFileMoveOperation::executeOperation() {
    pFile()->moveToFolder_withName_completion(pFolder(), pNewName(), stepCompletion());
}
