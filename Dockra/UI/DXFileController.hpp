// The batch copy and move of selected files into one folder: one file after
// another, asking overwrite / keep both / skip on a name clash, with a busy
// alert per file, retry or skip after a failure, and a notification and
// unselection for every file done.
//
// Example (the folder browser keeps the controller while the batch runs):
//   pFileController = std::make_shared<DXFileController>(kit->pSelectedFiles(), folder, children,
//                                                         DXFileOperationTypeCopy);
//   pFileController->startProcessing();
#pragma once

#include "Dockra/Core/DXFile.hpp"

class DXFileOperation;
class NYXAlertView;

enum DXFileOperationType : ns::Integer { DXFileOperationTypeCopy = 0, DXFileOperationTypeMove = 1 };

// The choices the conflict and error dialogs give.
enum DXFileControllerOption : ns::Integer {
    DXFileControllerOptionCancel = 0,
    DXFileControllerOptionRetry = 1,
    DXFileControllerOptionOverwrite = 2,
    DXFileControllerOptionKeepBoth = 3,
    DXFileControllerOptionSkip = 4,
};

// How a batch ended: every file was handled, or the user cancelled it.
enum class DXFileControllerEnding { Completed, Cancelled };

class DXFileController final : public ns::Object {
public:
    // The children are what the target folder holds as far as the caller
    // knows (files and folders); the controller keeps them up to date.
    DXFileController(std::vector<DXFilePtr> files, DXFolderPtr folder, ns::Array folderChildren, ns::Integer operationType);
    ~DXFileController() override;

    void startProcessing();

    // Told once when the batch is over. The browser does not need it (it
    // replaces the controller at the next batch); a host that waits does.
    // After a cancel at the busy alert it comes when the cancelled operation
    // has answered (so a file it already copied or moved is announced first).
    using DidFinishCallback = ns::Block<void(DXFileControllerEnding ending)>;
    void setDidFinishCallback(DidFinishCallback callback) { pDidFinishCallback_ = std::move(callback); }

    // The first file among the children that clashes with the name (folders never do).
    DXFilePtr existingFileWithName(const ns::String& name) const;
    bool folderContainsFileWithName(const ns::String& name) const;
    // Numbered names tried before the UUID name (" 1" … this many).
    static constexpr ns::Integer cDXFileControllerNumberedNameLimit = 1000;
    // "Report.txt" with " " gives "Report 1.txt", or "Report 2.txt" when that is taken.
    ns::String uniqueNameForFileName_withSuffix(const ns::String& name, const ns::String& suffix) const;

    const std::vector<DXFilePtr>& pFilesToProcess() const { return pFilesToProcess_; }
    const DXFolderPtr& pFolder() const { return pFolder_; }
    const ns::Array& pFolderChildren() const { return pFolderChildren_; }
    ns::Integer pOperationType() const { return pOperationType_; }
    // ns::NotFound before the first file.
    ns::UInteger pCurrentFileIndex() const { return pCurrentFileIndex_; }
    const std::shared_ptr<DXFileOperation>& pCurrentOperation() const { return pCurrentOperation_; }

    ns::String className() const override { return u"DXFileController"; }

private:
    using OptionCompletion = ns::Block<void(DXFileControllerOption option)>;

    void processNextFile();
    void handleFileAlreadyExistsWithName_andCompletion(const ns::String& name, OptionCompletion completion);
    void processFile_withExistingFile_andOption(const DXFilePtr& file, const DXFilePtr& existingFile, DXFileControllerOption option);
    void processFile_withExistingFile_andNewName(const DXFilePtr& file, const DXFilePtr& existingFile, const ns::String& newName);
    void createOperationWithFile_existingFile_andNewName(const DXFilePtr& file, const DXFilePtr& existingFile, const ns::String& newName);
    void executeCurrentOperation();
    void operationDidFinishWithFile_andError(const DXFilePtr& file, const ns::ErrorPtr& error);
    // The answer of an operation whose busy alert was cancelled: ends the batch.
    void cancelledOperationDidFinishWithFile_andError(const DXFilePtr& file, const ns::ErrorPtr& error);
    // The notification, the children and the selection after a done file.
    void announceOperationWithOldFile_andNewFile(const DXFilePtr& oldFile, const DXFilePtr& newFile);
    void handleOperationError_withCompletion(const ns::ErrorPtr& error, OptionCompletion completion);
    void handleOperationSuccessfulyFinishedWithOldFile_andNewFile(const DXFilePtr& oldFile, const DXFilePtr& newFile);
    void handleProcessingFilesCancelled();
    void finishWithEnding(DXFileControllerEnding ending);
    ns::String localizedErrorMessageForCurrentOperationWithError(const ns::ErrorPtr& error) const;
    void postDidCopyFileNotificationWithOldFile_andNewFile(const DXFilePtr& oldFile, const DXFilePtr& newFile);
    void postDidMoveFileNotificationWithOldFile_andNewFile(const DXFilePtr& oldFile, const DXFilePtr& newFile);
    // Swaps one child object for another (by identity); a missing one is left alone.
    void replaceChild_withChild(const DXFilePtr& child, const DXFilePtr& replacement);
    void dismissBusyAlert();
    std::weak_ptr<DXFileController> weakSelf();

    std::vector<DXFilePtr> pFilesToProcess_;
    DXFolderPtr pFolder_;
    ns::Array pFolderChildren_;
    ns::Integer pOperationType_;
    ns::UInteger pCurrentFileIndex_;
    std::shared_ptr<DXFileOperation> pCurrentOperation_;
    std::shared_ptr<NYXAlertView> pBusyAlert_;
    // The existing file and its backup while the backup stands in for it among the children.
    DXFilePtr pSetAsideFile_;
    DXFilePtr pSetAsideBackup_;
    bool pFinished_ = false;
    // The busy alert was cancelled and its operation has not answered yet.
    bool pAwaitingCancelledOperation_ = false;
    DidFinishCallback pDidFinishCallback_;
};
