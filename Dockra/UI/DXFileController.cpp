// The batch copy and move: the per-file steps, the conflict and error
// dialogs, and the unique names of kept copies and backups.
#include "Dockra/UI/DXFileController.hpp"

#include "Dockra/Core/DXAlertIdentifiers.hpp"
#include "Dockra/Core/DXLocalizedString.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFileOperation.hpp"
#include "Dockra/Core/DXNotifications.hpp"
#include "Dockra/UI/NYXAlertView+DXAdditions.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Values/UUID.hpp"

#include <limits>

namespace {

// A null file or one without a name gives the empty string, so callers may pass nullptr, as the
// error message does when there is no current operation.
ns::String nameOf(const DXFilePtr& file) { return file && file->pName() ? *file->pName() : ns::String(); }

}  // namespace

// The index starts at ns::NotFound, which stands for "before the first file"; processNextFile
// turns it into 0 on its first pass. The file list is the controller's own vector, so later
// changes to the caller's selection do not disturb the batch.
DXFileController::DXFileController(std::vector<DXFilePtr> files, DXFolderPtr folder, ns::Array folderChildren,
                                   ns::Integer operationType)
    : pFilesToProcess_(std::move(files)),
      pFolder_(std::move(folder)),
      pFolderChildren_(std::move(folderChildren)),
      pOperationType_(operationType),
      pCurrentFileIndex_(static_cast<ns::UInteger>(ns::NotFound)) {}

DXFileController::~DXFileController() = default;

// The callbacks handed to alerts and operations hold this weak pointer, so dropping the controller
// turns their late answers into no-ops. shared_from_this needs the controller to be owned by a
// shared_ptr, so this cannot be used from the constructor.
std::weak_ptr<DXFileController> DXFileController::weakSelf() {
    return std::static_pointer_cast<DXFileController>(shared_from_this());
}

// Call it once per controller: it simply advances the index, so a second call would go on to the
// next file instead of starting over.
void DXFileController::startProcessing() { processNextFile(); }

// The hub of the batch: a finished file and a skipped one both come back here. Each pass either
// skips the file, ends the batch, starts an operation or puts up the conflict dialog, and the last
// two return at once and continue from their callbacks.
void DXFileController::processNextFile() {
    // A loop rather than recursion: a long run of files moved onto
    // themselves is skipped without growing the stack.
    for (;;) {
        // With two files the index goes from ns::NotFound to 0, then 1, then 2, which is past the
        // end and completes the batch. An empty list gives 0 >= 0 and completes on the first pass.
        pCurrentFileIndex_ = pCurrentFileIndex_ == static_cast<ns::UInteger>(ns::NotFound) ? 0 : pCurrentFileIndex_ + 1;
        if (pCurrentFileIndex_ >= pFilesToProcess_.size()) return finishWithEnding(DXFileControllerEnding::Completed);
        const DXFilePtr file = pFilesToProcess_[pCurrentFileIndex_];
        const ns::String name = nameOf(file);
        const DXFilePtr existing = existingFileWithName(name);
        // Only a move skips here. Copying a file into the folder it already lives in still reaches
        // the dialog, where keep-both makes a second copy of it.
        if (pOperationType_ == DXFileOperationTypeMove && existing && existing->isEqualToFile(*file)) continue;
        if (!existing) return processFile_withExistingFile_andNewName(file, nullptr, name);
        auto weak = weakSelf();
        // The file and the existing one are captured as shared pointers, so both outlive the open
        // dialog even if the children change meanwhile. The controller itself is only held weakly.
        return handleFileAlreadyExistsWithName_andCompletion(name, [weak, file, existing](DXFileControllerOption option) {
            if (auto self = weak.lock()) self->processFile_withExistingFile_andOption(file, existing, option);
        });
    }
}

DXFilePtr DXFileController::existingFileWithName(const ns::String& name) const {
    // The clash test follows the storage's own rule for names, so that on a
    // storage that ignores case "notes.txt" meets "Notes.txt".
    const auto type = pFolder_ ? pFolder_->pStorageType() : std::nullopt;
    // A linear search in which the first match wins. Folders fail the cast to DXFile and files
    // without a name are passed over, so neither can count as a clash.
    for (const ns::Id& child : pFolderChildren_) {
        auto file = child.objectAs<DXFile>();
        if (file && file->pName() && DXItem::locatorsMatchOnStorageType(type, *file->pName(), name)) return file;
    }
    return nullptr;
}

bool DXFileController::folderContainsFileWithName(const ns::String& name) const { return existingFileWithName(name) != nullptr; }

// The suffix and number go between stem and extension: "Report.txt" with "--backup-" gives
// "Report--backup-1.txt", then "Report--backup-2.txt" if that is taken. Names are tested against
// the children list alone, so the result is as good as that list is current.
ns::String DXFileController::uniqueNameForFileName_withSuffix(const ns::String& name, const ns::String& suffix) const {
    // Note names carry no extension: a dot in them is part of the title.
    const bool wholeName = pFolder_ && pFolder_->pStorageType() == DXStorageTypeEvernote;
    // Splitting a note titled "Plan v1.2" would give the stem "Plan v1" and the extension "2", and
    // the number would land in the middle of the title.
    const ns::String base = wholeName ? name : name.stringByDeletingPathExtension();
    const ns::String extension = wholeName ? ns::String() : name.pathExtension();
    auto withExtension = [&extension](const ns::String& stem) {
        // Without an extension no dot is added, so "README" becomes "README 1" and not "README
        // 1.".
        return extension.isEmpty() ? stem : ns::stringWithFormat("%@.%@", stem, extension);
    };
    // Bounded: past this many taken names the UUID name is quicker than counting on.
    for (ns::Integer n = 1; n <= cDXFileControllerNumberedNameLimit; ++n) {
        const ns::String candidate = withExtension(ns::stringWithFormat("%@%@%ld", base, suffix, n));
        if (!folderContainsFileWithName(candidate)) return candidate;
    }
    // The last resort after all numbered names are taken. It is not tested against the children
    // but relies on the UUID being unique, and it puts a plain space where the suffix would be.
    return withExtension(ns::stringWithFormat("%@ %@", base, ns::UUID().UUIDString()));
}

void DXFileController::handleFileAlreadyExistsWithName_andCompletion(const ns::String& name, OptionCompletion completion) {
    // A retired storage that never took a second file of the same name offers no keep-both.
    std::vector<DXFileControllerOption> options{DXFileControllerOptionOverwrite, DXFileControllerOptionKeepBoth,
                                                DXFileControllerOptionSkip};
    // Titles and options are parallel lists: the title at a position must belong to the option at
    // the same position, because the answer is mapped back by index.
    std::vector<ns::String> titles{DXLocalizedString(u"DX_OverwriteFile_Button"), DXLocalizedString(u"DX_KeepBothFiles_Button"),
                                   DXLocalizedString(u"DX_SkipFile_Button")};
    if (pFolder_ && pFolder_->pStorageType() == DXStorageTypeOneDrive) {
        // Position 1 is keep-both in both lists. Erasing it from only one of them would shift the
        // later buttons onto the wrong option.
        options.erase(options.begin() + 1);
        titles.erase(titles.begin() + 1);
    }
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        DXLocalizedString(u"DX_FileAlreadyExists_Title"), ns::stringWithFormat(DXLocalizedString(u"DX_FileAlreadyExists_Message"), name),
        DXLocalizedString(u"DX_Cancel"), titles);
    alert->setAccessibilityIdentifier(ns::String(dx_alert::kNameClash));
    // The choice follows the tapped button's index, not its title: two
    // translations that happen to read the same must not swap the choice.
    alert->showWithCompletion([options, completion](ns::Object&, ns::Integer index) {
        DXFileControllerOption option = DXFileControllerOptionCancel;
        // Index 0 is the cancel button, so the other buttons count from 1. With all three options,
        // index 2 gives options[1], keep-both; with keep-both removed, the same index gives skip.
        // An index outside the list leaves the choice at cancel.
        if (index >= 1 && index <= static_cast<ns::Integer>(options.size())) option = options[static_cast<size_t>(index - 1)];
        if (completion) completion(option);
    });
}

// Carries out the choice made in the conflict dialog. Overwrite needs a non-null existingFile,
// which holds because the dialog is only shown after a clash was found.
void DXFileController::processFile_withExistingFile_andOption(const DXFilePtr& file, const DXFilePtr& existingFile,
                                                              DXFileControllerOption option) {
    switch (option) {
    case DXFileControllerOptionOverwrite:
        // Only a copy can get here with the same file on both sides, since processNextFile has
        // already skipped such a move.
        if (existingFile->isEqualToFile(*file)) return processNextFile();  // overwriting a file with itself changes nothing
        return processFile_withExistingFile_andNewName(file, existingFile, nameOf(file));
    case DXFileControllerOptionKeepBoth:
        // No existing file is passed on, so the operation makes no backup and replaces nothing;
        // "Report.txt" arrives as "Report 1.txt" beside the old one.
        return processFile_withExistingFile_andNewName(file, nullptr, uniqueNameForFileName_withSuffix(nameOf(file), u" "));
    case DXFileControllerOptionSkip:
        return processNextFile();
    default:
        // Cancel ends the whole batch, not just this file. Retry is not offered by this dialog and
        // would end it as well.
        return handleProcessingFilesCancelled();
    }
}

void DXFileController::processFile_withExistingFile_andNewName(const DXFilePtr& file, const DXFilePtr& existingFile,
                                                               const ns::String& newName) {
    createOperationWithFile_existingFile_andNewName(file, existingFile, newName);
    executeCurrentOperation();
}

// Builds the operation but does not start it. Target name and backup name are fixed here, and a
// retry runs the same operation with the same names.
void DXFileController::createOperationWithFile_existingFile_andNewName(const DXFilePtr& file, const DXFilePtr& existingFile,
                                                                       const ns::String& newName) {
    std::optional<ns::String> backupName;
    // A backup name is needed only when something is replaced. It comes from the existing file's
    // own name, which may differ from the new file's in case: "Notes.txt" gives
    // "Notes--backup-1.txt".
    if (existingFile) backupName = uniqueNameForFileName_withSuffix(nameOf(existingFile), u"--backup-");
    if (pOperationType_ == DXFileOperationTypeMove) {
        pCurrentOperation_ = std::make_shared<DXFileMoveOperation>(file, newName, existingFile, backupName, pFolder_);
    } else {
        // Anything that is not a move takes this branch, so the assertion guards against an
        // operation type that is neither.
        NS_ASSERT(pOperationType_ == DXFileOperationTypeCopy, "Could not create DXFileOperation instance");
        pCurrentOperation_ = std::make_shared<DXFileCopyOperation>(file, newName, existingFile, backupName, pFolder_);
    }
}

// Runs pCurrentOperation_, for the first time or again after a retry. The busy alert and both
// backup callbacks are in place before the operation starts, so none of its answers can come too
// early.
void DXFileController::executeCurrentOperation() {
    auto weak = weakSelf();
    const bool moving = pOperationType_ == DXFileOperationTypeMove;
    // This callback is the user's cancel at the busy alert. It does not report the end of the
    // batch; cancelledOperationDidFinishWithFile_andError does that when the operation answers.
    pBusyAlert_ = NYXAlertView_DXAdditions::showBusyAlertWithTitle_message_andCompletion(
        DXLocalizedString(moving ? u"DX_MovingFile" : u"DX_CopyingFile"), nameOf(pCurrentOperation_->pFile()),
        [weak](ns::Object&, ns::Integer) {
            auto self = weak.lock();
            if (!self) return;
            self->pBusyAlert_ = nullptr;
            // The batch ends here, but the operation still answers with what
            // it left (the original file, or a finished copy or move, which
            // is announced); the batch is over once that answer is in.
            self->pFinished_ = true;
            // Both flags are set before cancel() is called, so an answer given from within that
            // call already takes the cancelled path.
            self->pAwaitingCancelledOperation_ = true;
            self->pCurrentOperation_->cancel();
        });
    // Shown now, answered on a later turn: the identity is in place by then.
    if (pBusyAlert_) pBusyAlert_->setAccessibilityIdentifier(ns::String(dx_alert::kBusy));
    // Once the existing file has been renamed to its backup name, the children list must show the
    // backup in its place, or name lookups would still find the old name. The pair is remembered
    // so that a failure can undo the swap.
    pCurrentOperation_->setDidBackupExistingFileCallback([weak](const DXFilePtr& existing, const DXFilePtr& backup) {
        auto self = weak.lock();
        if (!self) return;
        self->pSetAsideFile_ = existing;
        self->pSetAsideBackup_ = backup;
        self->replaceChild_withChild(existing, backup);
    });
    pCurrentOperation_->setDidDeleteBackupFileCallback([weak](const DXFilePtr& backup) {
        auto self = weak.lock();
        if (!self) return;
        // The backup is gone from the storage, so it leaves the children too. Clearing the pair
        // afterwards means there is nothing left to swap back.
        std::erase_if(self->pFolderChildren_, [&backup](const ns::Id& child) { return child.object() == backup; });
        self->pSetAsideFile_ = self->pSetAsideBackup_ = nullptr;
    });
    pCurrentOperation_->executeWithCompletion([weak](const DXFilePtr& file, const ns::ErrorPtr& error) {
        if (auto self = weak.lock()) self->operationDidFinishWithFile_andError(file, error);
    });
}

// The single answer point of every operation. After a cancel the answer goes its own way;
// otherwise the busy alert is taken down first, before the next file or the error dialog puts up
// another alert.
void DXFileController::operationDidFinishWithFile_andError(const DXFilePtr& file, const ns::ErrorPtr& error) {
    if (pFinished_) return cancelledOperationDidFinishWithFile_andError(file, error);
    dismissBusyAlert();
    if (!error) return handleOperationSuccessfulyFinishedWithOldFile_andNewFile(pCurrentOperation_->pFile(), file);
    // A failed step has put the existing file back under its own name.
    replaceChild_withChild(pSetAsideBackup_, pSetAsideFile_);
    // Cleared after the swap, so that a retry starts clean and sets the pair again if it makes a
    // new backup.
    pSetAsideFile_ = pSetAsideBackup_ = nullptr;
    auto weak = weakSelf();
    handleOperationError_withCompletion(error, [weak](DXFileControllerOption option) {
        auto self = weak.lock();
        if (!self) return;
        // Retry reuses pCurrentOperation_ without looking for clashes again.
        if (option == DXFileControllerOptionRetry) self->executeCurrentOperation();
        else if (option == DXFileControllerOptionSkip) self->processNextFile();
        else self->handleProcessingFilesCancelled();
    });
}

// Shows the error with cancel, retry and skip, and asks again after the user has looked at the
// error details. The completion is passed along unchanged, so the choice still reaches the caller
// exactly as for the first alert.
void DXFileController::handleOperationError_withCompletion(const ns::ErrorPtr& error, OptionCompletion completion) {
    // The callback has to know its own alert, which does not exist until the call returns, so it
    // gets a holder that is filled afterwards. The holder is weak so that alert and callback do
    // not keep each other alive.
    auto shown = std::make_shared<std::weak_ptr<NYXAlertView>>();
    auto weak = weakSelf();
    auto alert = NYXAlertView_DXAdditions::showCustomAlertWithTitle_andMessage_andCancelButton_andOtherButtons_andError_andCompletionCallback(
        DXLocalizedString(u"DX_Error"), localizedErrorMessageForCurrentOperationWithError(error), ns::String(u"DX_Cancel"),
        {DXLocalizedString(u"DX_Retry_Button"), DXLocalizedString(u"DX_SkipFile_Button")}, error,
        [weak, shown, error, completion](ns::Object& answered, ns::Integer index) {
            auto self = weak.lock();
            if (!self) return;
            // The error-information alert answers for itself: after reading
            // the error the user gets the choice again.
            if (&answered != shown->lock().get()) return self->handleOperationError_withCompletion(error, completion);
            if (!completion) return;
            // The indexes follow the order of the titles above: 1 is retry, 2 is skip, and
            // anything else is cancel.
            if (index == 1) completion(DXFileControllerOptionRetry);
            else if (index == 2) completion(DXFileControllerOptionSkip);
            else completion(DXFileControllerOptionCancel);
        });
    alert->setAccessibilityIdentifier(ns::String(dx_alert::kOperationError));
    *shown = alert;
}

void DXFileController::cancelledOperationDidFinishWithFile_andError(const DXFilePtr& file, const ns::ErrorPtr& error) {
    // Lets one answer through per cancelled operation, so the end of the batch is not handled
    // twice.
    if (!pAwaitingCancelledOperation_) return;
    pAwaitingCancelledOperation_ = false;
    // Not a continuation of the batch: the next file never starts. But a
    // copy or move that was done before the cancel took effect is
    // announced, so that recents, favourites and the selection follow it.
    if (!error && file) {
        // Success needs both no error and a file. Otherwise the existing file takes its place
        // among the children again.
        announceOperationWithOldFile_andNewFile(pCurrentOperation_->pFile(), file);
    } else {
        replaceChild_withChild(pSetAsideBackup_, pSetAsideFile_);
    }
    pSetAsideFile_ = pSetAsideBackup_ = nullptr;
    // Comes last, so the host hears of the ending after any announcement and with the children
    // list settled.
    ns::callOnceAndClear(pDidFinishCallback_, DXFileControllerEnding::Cancelled);
}

// Shared by the normal and the cancelled path. If two selected files from different folders are
// both called "a.txt", the second one meets the first in the children and raises the conflict
// dialog.
void DXFileController::announceOperationWithOldFile_andNewFile(const DXFilePtr& oldFile, const DXFilePtr& newFile) {
    if (pOperationType_ == DXFileOperationTypeMove) postDidMoveFileNotificationWithOldFile_andNewFile(oldFile, newFile);
    else postDidCopyFileNotificationWithOldFile_andNewFile(oldFile, newFile);
    // Later files of the same batch meet the new file as an existing one.
    pFolderChildren_.push_back(ns::Id(newFile));
    // Unselecting as each file is done leaves skipped and failed files selected when the batch
    // ends.
    if (auto kit = DXDockra::sharedKit()) kit->unselectFile(oldFile);
}

void DXFileController::handleOperationSuccessfulyFinishedWithOldFile_andNewFile(const DXFilePtr& oldFile, const DXFilePtr& newFile) {
    announceOperationWithOldFile_andNewFile(oldFile, newFile);
    processNextFile();
}

void DXFileController::handleProcessingFilesCancelled() { finishWithEnding(DXFileControllerEnding::Cancelled); }

// The finished flag is set before the callback runs, so an operation that answers later cannot
// restart the batch.
void DXFileController::finishWithEnding(DXFileControllerEnding ending) {
    pFinished_ = true;
    ns::callOnceAndClear(pDidFinishCallback_, ending);
}

// Picks one of four texts from the operation type and whether the storage supports the operation
// at all. A null error counts as an ordinary failure.
ns::String DXFileController::localizedErrorMessageForCurrentOperationWithError(const ns::ErrorPtr& error) const {
    const bool unsupported = error && error->code() == DXErrorCodeOperationNotSupported;
    const bool moving = pOperationType_ == DXFileOperationTypeMove;
    const ns::String key = moving ? (unsupported ? u"DX_ErrorWhileMovingFile_OperationNotSupported" : u"DX_ErrorWhileMovingFile")
                                  : (unsupported ? u"DX_ErrorWhileCopyingFile_OperationNotSupported" : u"DX_ErrorWhileCopyingFile");
    return ns::stringWithFormat(DXLocalizedString(key), nameOf(pCurrentOperation_ ? pCurrentOperation_->pFile() : nullptr));
}

void DXFileController::postDidCopyFileNotificationWithOldFile_andNewFile(const DXFilePtr& oldFile, const DXFilePtr& newFile) {
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(
        DXDidCopyFileNotification, ns::Id(shared_from_this()),
        ns::Dictionary{{DXDidCopyFileNotificationKeyOldFile, ns::Id(oldFile)},
                       {DXDidCopyFileNotificationKeyNewFile, ns::Id(newFile)},
                       {DXDidCopyFileNotificationKeyFolder, ns::Id(pFolder_)}});
}

// The sender is the controller itself, and the folder in the dictionary is the target of the move,
// not the place the file came from.
void DXFileController::postDidMoveFileNotificationWithOldFile_andNewFile(const DXFilePtr& oldFile, const DXFilePtr& newFile) {
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(
        DXDidMoveFileNotification, ns::Id(shared_from_this()),
        ns::Dictionary{{DXDidMoveFileNotificationKeyOldFile, ns::Id(oldFile)},
                       {DXDidMoveFileNotificationKeyNewFile, ns::Id(newFile)},
                       {DXDidMoveFileNotificationKeyFolder, ns::Id(pFolder_)}});
}

// Either side being null makes this a no-op, so callers can pass the set-aside pair without first
// checking whether a backup was made.
void DXFileController::replaceChild_withChild(const DXFilePtr& child, const DXFilePtr& replacement) {
    if (!child || !replacement) return;
    for (ns::Id& entry : pFolderChildren_) {
        if (entry.object() == child) entry = ns::Id(replacement);
    }
}

void DXFileController::dismissBusyAlert() {
    if (!pBusyAlert_) return;
    // The member is emptied before the alert is dismissed, so code that runs during the dismissal
    // finds no busy alert.
    auto alert = std::move(pBusyAlert_);
    pBusyAlert_ = nullptr;
    alert->dismissAnimated(false);
}
