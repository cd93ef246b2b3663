// The local storage: the app's Documents folder as a storage. Item paths are
// relative to Documents; the work is done at once on the calling thread and
// every result is delivered later on the main queue. Names and paths are
// checked so that no operation reaches outside Documents.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/FileReplacement.hpp"
#include "Platform/Foundation/Services/FolderHandle.hpp"

class DXLocalStorage final : public DXStorage {
public:
    // The options are accepted and ignored.
    explicit DXLocalStorage(const ns::Dictionary& options = {});

    // Documents/Repository: the storage is open exactly while it exists.
    static ns::String userRepositoryPath();
    // Removes atomic-write temporaries left by a killed process anywhere in
    // Documents: those of a process that no longer runs, and any older than a
    // day; opening the storage does it first.
    static void removeStaleTemporaryFiles();

    void openWithCompletion(OpenCompletion completion) override;
    // Calls the completion 0.01 s later on the main thread.
    void finishWithError_completion(const ns::ErrorPtr& error, OpenCompletion completion);
    // The local storage is never closed: a programming error.
    void close() override;
    bool isOpen() const override;
    DXStorageRequestPtr createStorageRequest() override;
};

class DXLocalStorageRequest final : public DXStorageRequest {
public:
    explicit DXLocalStorageRequest(std::shared_ptr<DXLocalStorage> storage) : pStorage_(std::move(storage)) {}
    const std::shared_ptr<DXLocalStorage>& pStorage() const { return pStorage_; }

    // An operation once started always completes; there is nothing to stop.
    void cancel() override {}
    void loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    // Only over the version the file object was read at (its modification
    // date and size): a file changed since fails with code 12 "File changed
    // elsewhere: PATH" and nothing is written. A file gone is made again with
    // the contents (never over a file made meanwhile, which is a change).
    void uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file, Completion completion) override;
    void uploadContentsOfFile_forFile_withCompletion(const ns::String& localPath, const DXFilePtr& file, Completion completion) override;
    void createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
                                                            const DXFolderPtr& folder, Completion completion) override;
    void createFileWithName_andContentsOfFile_inFolder_withCompletion(const ns::String& name, const ns::String& localPath,
                                                                      const DXFolderPtr& folder, Completion completion) override;
    void downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    // The file copied to the path a slice at a time, whole or not at all.
    void downloadContentsForFile_toPath_withCompletion(const DXFilePtr& file, const ns::String& path, Completion completion) override;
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

    // Schedules the completion on the main queue; never calls it inside the operation.
    void finishWithOutput_andError_andCompletion(const ns::Id& output, const ns::ErrorPtr& error, Completion completion);
    // A local file built from its name, its attributes and its folder.
    static DXFilePtr fileForItemWithName_andAttributes_inFolder(const ns::String& name, const ns::Dictionary& attributes,
                                                               const DXFolderPtr& folder);
    static ns::String documentsDirectoryPath();
    // The absolute path of a path relative to Documents; nil and a code 0
    // error when it would lead outside Documents.
    static std::optional<ns::String> absolutePath(const std::optional<ns::String>& relative, ns::ErrorPtr* error);
    // As absolutePath, but refuses Documents itself (failure opens the message).
    static std::optional<ns::String> absoluteItemPath(const std::optional<ns::String>& relative, const char* failure,
                                                      ns::ErrorPtr* error);
    // The same checks, giving the path relative to Documents with its names
    // resolved and in NFC ("" for Documents itself).
    static std::optional<ns::String> checkedRelativePath(const std::optional<ns::String>& relative, ns::ErrorPtr* error);
    static std::optional<ns::String> checkedItemPath(const std::optional<ns::String>& relative, const char* failure, ns::ErrorPtr* error);
    // The error of a held folder's walk or change as reported for the checked
    // path: a link on the way is a code 0 error saying so, any other failure
    // the file system's error for the item's path.
    static ns::ErrorPtr heldPathError(const ns::ErrorPtr& error, const ns::String& checked, ns::FileAccess access);

private:
    // Every change is made through folders held open from Documents one name
    // at a time without following links (ns::FolderHandle): what was checked
    // is what is changed, even when another program swaps a folder on the way
    // for a link between the check and the change. Reads follow links inside
    // Documents as their checks do.
    struct HeldItem {
        ns::FolderHandle folder;  // the folder that holds the item
        ns::String name;          // the item's name in it
    };
    // The folder at a checked path (checkedRelativePath), held.
    static std::optional<ns::FolderHandle> holdFolder(const ns::String& checked, ns::ErrorPtr* error);
    // The folder holding the item at a checked, non-empty path, held, and the item's name.
    static std::optional<HeldItem> holdItem(const ns::String& checked, ns::ErrorPtr* error);

    // Nil for a name that may not name an item (empty, ".", "..", "/" or NUL inside), else the error.
    static ns::ErrorPtr invalidNameError(const ns::String& name);
    // A name as it is stored and compared: in NFC.
    static ns::String storedName(const ns::String& name);
    // The longest file or folder name the file system takes, in UTF-8 bytes.
    static constexpr std::size_t cLongestNameInBytes = 255;
    void renameItem(const std::shared_ptr<DXItem>& item, const ns::String& name, const char* failure, Completion completion);
    void transferFile(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name, bool moving,
                      Completion completion);
    void removeItem(const std::optional<ns::String>& path, const char* failure, Completion completion);
    void writeOverFile(const DXFilePtr& file, const ns::ReplacementContents& contents, Completion completion);
    void createFile(const ns::String& name, const ns::ReplacementContents& contents, const DXFolderPtr& folder, Completion completion);
    // A read failure as reported: a missing file is code 6, others keep their error.
    static ns::ErrorPtr readError(const ns::ErrorPtr& error, const DXFile& file);

    std::shared_ptr<DXLocalStorage> pStorage_;
};
