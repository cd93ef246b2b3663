// Copying or moving one file into a folder under a given name, overwriting a
// file of that name safely: the existing file is first moved aside under a
// backup name, the backup is deleted only after the step succeeded, and a
// failed or cancelled step puts the backup back under its own name.
// A cancel still hears the answers of what already happened, so it leaves
// either exactly the original file or the finished result without a
// backup; the completion tells which.
#pragma once

#include "Dockra/Core/DXFile.hpp"

class DXFileOperation : public ns::Object {
public:
    using Completion = ns::Block<void(const DXFilePtr& file, const ns::ErrorPtr& error)>;
    using DidBackupCallback = ns::Block<void(const DXFilePtr& existing, const DXFilePtr& backup)>;
    using DidDeleteBackupCallback = ns::Block<void(const DXFilePtr& backup)>;

    DXFileOperation(DXFilePtr file, ns::String newName, DXFilePtr existingFile, std::optional<ns::String> backupFileName,
                    DXFolderPtr folder);

    void setDidBackupExistingFileCallback(DidBackupCallback callback) { pDidBackupCallback_ = std::move(callback); }
    void setDidDeleteBackupFileCallback(DidDeleteBackupCallback callback) { pDidDeleteBackupCallback_ = std::move(callback); }

    // Starts (again, after a finished run) with the backup when a file is to be overwritten.
    void executeWithCompletion(Completion completion);
    // Ends the run as early as is safe, as its requests answer (see above):
    // a copy or move without an existing file is asked to stop; an overwrite
    // starts no further step but finishes the one in hand. Does nothing
    // when the operation is not running.
    void cancel();
    bool isCancelled() const { return pCancelled_; }

    const DXFilePtr& pFile() const { return pFile_; }
    const DXFolderPtr& pFolder() const { return pFolder_; }
    const DXFilePtr& pExistingFile() const { return pExistingFile_; }
    const ns::String& pNewName() const { return pNewName_; }
    const std::optional<ns::String>& pBackupFileName() const { return pBackupFileName_; }
    const DXFilePtr& pBackupFile() const { return pBackupFile_; }

protected:
    // The step itself; subclasses copy or move.
    virtual void executeOperation() {}
    void operationFinishedWithFile(const DXFilePtr& file);
    void operationFinishedWithError(const ns::ErrorPtr& error);
    // The completion for the step: hands its outcome to one of the two above.
    DXFile::FileCompletion stepCompletion();
    std::weak_ptr<DXFileOperation> weakSelf() { return std::static_pointer_cast<DXFileOperation>(shared_from_this()); }

private:
    void backupExistingFile();
    void deleteBackupFile();
    // Moves the backup back to the existing file's name, then calls `then`.
    void restoreBackupFile(ns::Block<void()> then);
    // Takes its values by copy: callers pass fields that this clears.
    void finishWithFile_andError(DXFilePtr file, ns::ErrorPtr error);

    DXFilePtr pFile_;
    DXFolderPtr pFolder_;
    DXFilePtr pExistingFile_;
    ns::String pNewName_;
    std::optional<ns::String> pBackupFileName_;
    Completion pCompletion_;
    DXFilePtr pBackupFile_;
    DXFilePtr pOperationResultFile_;
    DidBackupCallback pDidBackupCallback_;
    DidDeleteBackupCallback pDidDeleteBackupCallback_;
    bool pRunning_ = false;
    bool pCancelled_ = false;
};

class DXFileCopyOperation final : public DXFileOperation {
public:
    using DXFileOperation::DXFileOperation;

protected:
    void executeOperation() override;
};

class DXFileMoveOperation final : public DXFileOperation {
public:
    using DXFileOperation::DXFileOperation;

protected:
    void executeOperation() override;
};
