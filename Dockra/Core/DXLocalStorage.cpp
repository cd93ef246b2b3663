/*
 * Carries out the storage operations on the device's own file system, below the Documents folder.
 * An operation first turns the item's relative path into a checked one; those that change
 * something then hold the containing folder open and act on a name inside it, so that the check
 * and the change concern the same folder. Names given for new or renamed items are composed and
 * validated before they reach the disk. Results are item objects built from the parent's paths and
 * the name, and they leave through one method that delivers them on the main queue.
 */
#include "Dockra/Core/DXLocalStorage.hpp"

#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFileAttributes.hpp"
#include "Dockra/Core/DXLocalFolderNames.hpp"
#include "Dockra/Core/DXLocalStoragePaths.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Core/NSString+Additions.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/FileReplacement.hpp"
#include "Platform/Foundation/Services/TemporaryFiles.hpp"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <vector>

namespace {

// An empty or missing parent path stands for the top folder, where the name alone is the path: ""
// and "a.txt" give "a.txt", while "Work" and "a.txt" give "Work/a.txt".
ns::String childPath(const std::optional<ns::String>& parent, const ns::String& name) {
    const ns::String base = parent.value_or("");
    return base.isEmpty() ? name : base.stringByAppendingPathComponent(name);
}

// Unlike the locator, the display path starts with a slash: without a parent path, "a.txt" is
// shown as "/a.txt".
ns::String displayPath(const std::optional<ns::String>& parentDisplay, const ns::String& name) {
    return parentDisplay.value_or("/").stringByAppendingPathComponent(name);
}

ns::ErrorPtr libraryError(const ns::String& message) {
    return NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown, message);
}

// Removes the temporary files of atomic writes that a killed process left
// behind: at once when the name says which process made it and that process
// no longer runs, else once they are older than a day (a younger one may be
// a write still running).
void removeStaleTemporaryFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code failure;
    const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, failure);
    for (; !failure && it != fs::recursive_directory_iterator(); it.increment(failure)) {
        const std::string name = it->path().filename().string();
        // Tested first, so a file without the prefix of the atomic writes is never a candidate for
        // removal, however old it is.
        if (!name.starts_with(ns::cDataAtomicWriteTemporaryPrefix)) continue;
        // Kept apart from the walk's own error code: a file that cannot be examined or removed
        // must not end the loop for the files after it.
        std::error_code ignored;
        if (it->is_regular_file(ignored) && (ns::isTemporaryFileOfEndedProcess(name) || it->last_write_time(ignored) < limit))
            fs::remove(it->path(), ignored);
    }
}

}  // namespace

// The leading :: reaches the free function, which the method of the same name hides here. The
// sweep covers the whole Documents folder, not only the repository inside it.
void DXLocalStorage::removeStaleTemporaryFiles() { ::removeStaleTemporaryFiles(NSString_Additions::documentsDirectoryPath().UTF8String()); }

DXLocalStorage::DXLocalStorage(const ns::Dictionary&) {}

ns::String DXLocalStorage::userRepositoryPath() {
    return NSString_Additions::documentsDirectoryPath().stringByAppendingPathComponent("Repository");
}

// Opening amounts to clearing leftovers and making the repository folder, whose presence is what
// isOpen tests.
void DXLocalStorage::openWithCompletion(OpenCompletion completion) {
    removeStaleTemporaryFiles();
    ns::ErrorPtr error;
    // A failure that brought no error of its own gets a general one, because the completion would
    // take a null error for success.
    if (!ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(userRepositoryPath(), false, &error) && !error) {
        error = NSError_Additions::unknownErrorWhileOpeningStorage(*this);
    }
    finishWithError_completion(error, std::move(completion));
}

// Answers after a short delay and so never from inside openWithCompletion; the captured pointer
// keeps the storage alive until then. A caller without a completion gets no answer, and nothing is
// scheduled.
void DXLocalStorage::finishWithError_completion(const ns::ErrorPtr& error, OpenCompletion completion) {
    if (!completion) return;
    auto self = std::static_pointer_cast<DXStorage>(shared_from_this());
    DXDispatcher::dispatchAfter_block(0.01, [self, error, completion = std::move(completion)] { completion(self, error); });
}

void DXLocalStorage::close() {
    NS_ASSERT(false, "Closing the Local storage is not possible");
}

// The state is read from the disk on each call and not kept in a flag, so a repository folder made
// in an earlier run counts as open, and one that was deleted since does not.
bool DXLocalStorage::isOpen() const {
    return ns::FileManager::defaultManager().fileExistsAtPath(userRepositoryPath());
}

DXStorageRequestPtr DXLocalStorage::createStorageRequest() {
    return std::make_shared<DXLocalStorageRequest>(std::static_pointer_cast<DXLocalStorage>(shared_from_this()));
}

// ---- helpers of the request ----------------------------------------------------

ns::String DXLocalStorageRequest::documentsDirectoryPath() {
    return NSString_Additions::documentsDirectoryPath();
}

// The common exit of the operations below. Each path through an operation must end here once, or
// its caller would wait for an answer that never comes.
void DXLocalStorageRequest::finishWithOutput_andError_andCompletion(const ns::Id& output, const ns::ErrorPtr& error,
                                                                    Completion completion) {
    deliverOnMainQueue(output, error, std::move(completion));
}

// Builds the object from the folder's paths and the name without touching the disk; the caller
// supplies the attributes. A null folder stands for the top one, giving the path "a.txt" and the
// display path "/a.txt". The parent pointer is not set here.
DXFilePtr DXLocalStorageRequest::fileForItemWithName_andAttributes_inFolder(const ns::String& name,
                                                                           const ns::Dictionary& attributes,
                                                                           const DXFolderPtr& folder) {
    auto file = std::make_shared<DXFile>();
    file->setPStorageType(DXStorageTypeLocal);
    file->setPName(name);
    file->setPPath(childPath(folder ? folder->pPath() : std::nullopt, name));
    file->setPHumanRedablePath(displayPath(folder ? folder->pHumanRedablePath() : std::nullopt, name));
    DXApplyFileAttributes(attributes, *file);
    return file;
}

// Returns null for a usable name. Callers therefore use the result as the starting value of their
// error and go on only while it is null.
ns::ErrorPtr DXLocalStorageRequest::invalidNameError(const ns::String& name) {
    // A slash would make the name reach into another folder, "." and ".." name folders that
    // already exist, and a NUL would end the name early in a C path.
    const bool invalid = name.isEmpty() || name == "." || name == ".." || name.containsString("/") ||
                         name.containsString(ns::String(std::u16string(1, u'\0')));
    if (invalid) return libraryError(ns::stringWithFormat(u"The name \u201c%@\u201d cannot be used for a file or folder", name));
    // The limit counts UTF-8 bytes of the composed name, not characters: a hundred "é" take 200
    // bytes, a hundred "e" only 100.
    if (storedName(name).UTF8String().size() > cLongestNameInBytes) {
        return libraryError(ns::stringWithFormat(u"The name \u201c%@\u201d is longer than the %ld bytes a file or folder name may have",
                                                 name, static_cast<long>(cLongestNameInBytes)));
    }
    return nullptr;
}

// Composes the name, so that "e" followed by a combining acute accent (3 bytes) and the single "é"
// (2 bytes) are stored alike. It is applied to names given for creating, renaming, copying and
// moving; a listing keeps names as the disk has them.
ns::String DXLocalStorageRequest::storedName(const ns::String& name) { return name.precomposedStringWithCanonicalMapping(); }

// ---- operations -------------------------------------------------------------------

void DXLocalStorageRequest::loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    ns::ErrorPtr error;
    auto path = absolutePath(file->pPath(), &error);
    if (!path) return finishWithOutput_andError_andCompletion({}, error, std::move(completion));
    auto fresh = DXFileCopyWithAttributesOfItemAtPath(*file, *path, &error);
    // The output and the error exclude each other: a result goes out with a null error even if the
    // error variable was touched on the way.
    finishWithOutput_andError_andCompletion(fresh ? ns::Id(fresh) : ns::Id(), fresh ? nullptr : error, std::move(completion));
}

// The whole contents are held in memory and become the output; the variant with a target path
// avoids that.
void DXLocalStorageRequest::downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    ns::ErrorPtr error;
    auto path = absolutePath(file->pPath(), &error);
    if (!path) return finishWithOutput_andError_andCompletion({}, error, std::move(completion));
    auto data = ns::Data::dataWithContentsOfFile_error(*path, &error);
    if (!data) return finishWithOutput_andError_andCompletion({}, readError(error, *file), std::move(completion));
    finishWithOutput_andError_andCompletion(ns::Id(*data), nullptr, std::move(completion));
}

void DXLocalStorageRequest::downloadContentsForFile_toPath_withCompletion(const DXFilePtr& file, const ns::String& target,
                                                                          Completion completion) {
    ns::ErrorPtr error;
    auto path = absolutePath(file->pPath(), &error);
    if (!path) return finishWithOutput_andError_andCompletion({}, error, std::move(completion));
    // Copied a slice at a time: a large file is never held whole.
    if (ns::replaceFileAtPath(target, *path, std::nullopt, 0, &error) != ns::FileReplacement::Replaced) {
        return finishWithOutput_andError_andCompletion({}, readError(error, *file), std::move(completion));
    }
    // The output is the path that was written, not the contents.
    finishWithOutput_andError_andCompletion(ns::Id(target), nullptr, std::move(completion));
}

ns::ErrorPtr DXLocalStorageRequest::readError(const ns::ErrorPtr& error, const DXFile& file) {
    // Only a missing file is reported as one; other failures keep their own error.
    if (error && error->code() == ns::NSFileReadNoSuchFileError) return NSError_Additions::fileDoesNotExistErrorWithFile(file);
    return error;
}

void DXLocalStorageRequest::uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file,
                                                                  Completion completion) {
    // Data here and a path in the next method both convert to ns::ReplacementContents, so either
    // kind of upload passes the same version checks.
    writeOverFile(file, contents, std::move(completion));
}

void DXLocalStorageRequest::uploadContentsOfFile_forFile_withCompletion(const ns::String& localPath, const DXFilePtr& file,
                                                                        Completion completion) {
    writeOverFile(file, localPath, std::move(completion));
}

// Saves in up to two attempts. The first replaces the file only at the version the file object
// knows; the second runs only when the file is missing and makes it anew without overwriting. The
// outcome then picks the error to report, or the file object is brought up to date and returned.
void DXLocalStorageRequest::writeOverFile(const DXFilePtr& file, const ns::ReplacementContents& contents, Completion completion) {
    static const char* const failure = "Failed to save file contents";
    ns::ErrorPtr error;
    auto checked = checkedItemPath(file->pPath(), failure, &error);
    // Each step runs only when the one before gave a value, so the error still holds the first
    // failure.
    auto held = checked ? holdItem(*checked, &error) : std::nullopt;
    if (!held) {
        // A folder on the way that is gone takes the file with it.
        const int errorNumber = checked ? ns::FolderHandle::errorNumberOf(error) : 0;
        // ENOENT means that a folder on the way is missing, ENOTDIR that something other than a
        // folder stands in its place. When the path check itself failed, the number is 0 and its
        // own error goes out unchanged.
        if (errorNumber == ENOENT || errorNumber == ENOTDIR) error = NSError_Additions::fileDoesNotExistErrorWithFile(*file);
        return finishWithOutput_andError_andCompletion({}, error, std::move(completion));
    }
    // Only over the version the file object was read at: another program may
    // have saved the file since, and its version must not be lost. A file
    // object without a date cannot tell, and writes over nothing either.
    const auto known = file->pModificationDate();
    // The version consists of the date and size stored in the file object, so whoever changes
    // either of them without reading the disk also changes what the next save expects to find.
    const auto expected = known ? std::optional(ns::FileVersion{*known, file->pSizeInBytes()}) : std::nullopt;
    // Atomic: a failed or interrupted save leaves the previous contents in place.
    ns::FileReplacement outcome =
        expected ? held->folder.replaceFile(held->name, contents, expected, ns::DataWritingFileProtectionComplete, &error)
                 : (held->folder.fileVersion(held->name) ? ns::FileReplacement::Changed : ns::FileReplacement::Missing);
    if (outcome == ns::FileReplacement::Missing) {
        // The file was removed since: the contents make it again, but never
        // over a file that another program made in its place meanwhile.
        outcome = held->folder.replaceFile(held->name, contents, std::nullopt,
                                           ns::DataWritingFileProtectionComplete | ns::DataWritingWithoutOverwriting, &error);
        // EEXIST here means that a file appeared between the two attempts. It is reported as a
        // change, so that the caller learns of another version and not of a disk error.
        if (outcome == ns::FileReplacement::Failed && ns::FolderHandle::errorNumberOf(error) == EEXIST) outcome = ns::FileReplacement::Changed;
    }
    switch (outcome) {
    case ns::FileReplacement::Replaced: break;
    case ns::FileReplacement::Changed:
        return finishWithOutput_andError_andCompletion(
            {}, NSError_Additions::fileChangedErrorWithFile(*file, NSError_Additions::DXChangedFileLocation::Device), std::move(completion));
    case ns::FileReplacement::Missing:
        return finishWithOutput_andError_andCompletion({}, NSError_Additions::fileDoesNotExistErrorWithFile(*file), std::move(completion));
    case ns::FileReplacement::Failed:
        return finishWithOutput_andError_andCompletion({}, validateError_withNewErrorMessage(error, failure), std::move(completion));
    }
    // Takes over the attributes of the file just written. With the old ones, the next save of this
    // object would expect the replaced version and be refused as a conflict.
    if (auto attributes = held->folder.attributesOfItem(held->name, nullptr)) {
        DXApplyFileAttributes(*attributes, *file, DXFileAttributeAllParts);
    } else {
        // The contents are already in place, so failing to read the attributes must not turn the
        // save into a failure.
        DXLogWarning("Failed to fetch file attributes just after the file contents were successfuly uploaded. We will use "
                     "the current date as the modification date");
        file->setPModificationDate(ns::Date::now());
    }
    // The output is the caller's own object, updated in place; creating, copying and moving return
    // a new one.
    finishWithOutput_andError_andCompletion(ns::Id(file), nullptr, std::move(completion));
}

void DXLocalStorageRequest::createFileWithName_andData_inFolder_withCompletion(const ns::String& givenName, const ns::Data& contents,
                                                                               const DXFolderPtr& folder, Completion completion) {
    createFile(givenName, contents, folder, std::move(completion));
}

void DXLocalStorageRequest::createFileWithName_andContentsOfFile_inFolder_withCompletion(const ns::String& givenName,
                                                                                         const ns::String& localPath,
                                                                                         const DXFolderPtr& folder, Completion completion) {
    createFile(givenName, localPath, folder, std::move(completion));
}

// Shared by both ways of creating a file. The name is composed first and checked after, so the
// check and the path see the name that will be stored.
void DXLocalStorageRequest::createFile(const ns::String& givenName, const ns::ReplacementContents& contents, const DXFolderPtr& folder,
                                       Completion completion) {
    const ns::String name = storedName(givenName);
    ns::ErrorPtr error = invalidNameError(name);
    // The path is looked at only when the name passed; otherwise its check could replace the error
    // about the name.
    auto checked = error ? std::nullopt : checkedRelativePath(childPath(folder->pPath(), name), &error);
    auto held = checked ? holdItem(*checked, &error) : std::nullopt;
    if (!held) return finishWithOutput_andError_andCompletion({}, error, std::move(completion));
    if (held->folder.replaceFile(held->name, contents, std::nullopt, ns::DataWritingFileProtectionComplete, &error) !=
        ns::FileReplacement::Replaced) {
        // The file system's error names the path and the cause (a full disk, an unreadable source).
        return finishWithOutput_andError_andCompletion({}, validateError_withNewErrorMessage(error, "Failed to create new file"),
                                                       std::move(completion));
    }
    // Read through the held folder and not through a path, so the attributes come from the folder
    // the file was written to, even if the path leads elsewhere by now.
    auto attributes = held->folder.attributesOfItem(held->name, &error);
    if (!attributes) {
        return finishWithOutput_andError_andCompletion(
            {}, validateError_withNewErrorMessage(error, "Failed to fetch file attributes after creating new file"),
            std::move(completion));
    }
    finishWithOutput_andError_andCompletion(ns::Id(fileForItemWithName_andAttributes_inFolder(name, *attributes, folder)), nullptr,
                                            std::move(completion));
}

// Lists one level, in the sorted order of DXLocalFolderNames. Unfinished writes, links into
// private data and entries that vanish during the walk are left out; the others become folder or
// file objects. The listing is returned whole or not at all.
void DXLocalStorageRequest::listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    ns::ErrorPtr error;
    auto path = absolutePath(folder->pPath(), &error);
    if (!path) return finishWithOutput_andError_andCompletion({}, error, std::move(completion));
    // Asked first so that a missing folder gets its own error; the general listing error is left
    // for folders that exist but cannot be read.
    if (!ns::FileManager::defaultManager().fileExistsAtPath(*path)) {
        return finishWithOutput_andError_andCompletion({}, NSError_Additions::folderDoesNotExistErrorWithFolder(*folder),
                                                       std::move(completion));
    }
    auto names = DXLocalFolderNames(*path, &error);
    if (!names) {
        return finishWithOutput_andError_andCompletion(
            {}, validateError_withNewErrorMessage(error, "Failed to list folder contents"), std::move(completion));
    }
    ns::Array children;
    for (const DXLocalFolderName& entry : *names) {
        const ns::String& name = entry.name;
        if (name.hasPrefix(ns::cDataAtomicWriteTemporaryPrefix)) continue;  // a write in progress, or one that was killed
        if (!entry.reachable) {
            // Shown under its escaped name; no path of text reaches it, so every operation on it fails as on a missing file.
            children.push_back(ns::Id(fileForItemWithName_andAttributes_inFolder(name, {}, folder)));
            continue;
        }
        const ns::String child = path->stringByAppendingPathComponent(name);
        // A link to the app's own data is as much out of reach as the data: not shown.
        if (DXLocalStoragePaths::isLinkIntoPrivateItem(
                childPath(DXLocalStoragePaths::resolvedRelativePath(folder->pPath().value_or("")), name), child))
            continue;
        // Set by the call below and decides which kind of object the entry becomes.
        bool isDirectory = false;
        if (!ns::FileManager::defaultManager().fileExistsAtPath_isDirectory(child, &isDirectory)) continue;  // gone meanwhile
        if (isDirectory) {
            // A folder gets only its names and paths. Its contents are not read here, so the cost
            // of a listing does not grow with the depth of the tree.
            auto item = std::make_shared<DXFolder>();
            item->setPStorageType(DXStorageTypeLocal);
            item->setPName(name);
            item->setPPath(childPath(folder->pPath(), name));
            item->setPHumanRedablePath(displayPath(folder->pHumanRedablePath(), name));
            children.push_back(ns::Id(item));
            continue;
        }
        // From here on a failure ends the whole listing, whereas an entry found missing by the
        // check above is merely skipped.
        auto attributes = ns::FileManager::defaultManager().attributesOfItemAtPath_error(child, &error);
        if (!attributes) {
            return finishWithOutput_andError_andCompletion(
                {}, validateError_withNewErrorMessage(error, "Failed to fetch folder attributes"), std::move(completion));
        }
        children.push_back(ns::Id(fileForItemWithName_andAttributes_inFolder(name, *attributes, folder)));
    }
    finishWithOutput_andError_andCompletion(ns::Id(std::move(children)), nullptr, std::move(completion));
}

// Shared by files and folders. The move on the disk comes first and the object is changed after
// it, so a failed rename leaves the object as it was.
void DXLocalStorageRequest::renameItem(const std::shared_ptr<DXItem>& item, const ns::String& givenName, const char* failure,
                                       Completion completion) {
    const ns::String name = storedName(givenName);
    ns::ErrorPtr error = invalidNameError(name);
    // Works on the resolved form of the path, and on the stored one when it cannot be resolved; a
    // missing path counts as empty.
    const ns::String oldRelative =
        DXLocalStoragePaths::resolvedRelativePath(item->pPath().value_or("")).value_or(item->pPath().value_or(""));
    // The new name goes next to the old one: "Work/a.txt" renamed to "b.txt" gives "Work/b.txt".
    // For an item at the top, such as "a.txt", the folder part is empty and the result is just
    // "b.txt".
    const ns::String newRelative = childPath(oldRelative.stringByDeletingLastPathComponent(), name);
    auto from = error ? std::nullopt : checkedItemPath(oldRelative, failure, &error);
    auto to = error ? std::nullopt : checkedRelativePath(newRelative, &error);
    // Only the folder of the old path is held, since a rename stays inside it. The new path had to
    // pass its check too, but the move takes only its last component.
    auto held = from && to ? holdItem(*from, &error) : std::nullopt;
    if (!held) return finishWithOutput_andError_andCompletion({}, error, std::move(completion));
    // Within the folder that was opened: never onto an existing name.
    if (!held->folder.moveItem(held->name, held->folder, to->lastPathComponent(), &error)) {
        return finishWithOutput_andError_andCompletion({}, validateError_withNewErrorMessage(error, failure), std::move(completion));
    }
    // Only this object is updated. Objects already made for items inside a renamed folder keep
    // their old paths here.
    item->setPName(name);
    item->setPPath(newRelative);
    // Derived from the old display path and not from the locator, since the two may differ in more
    // than the leading slash: "/Work/a.txt" becomes "/Work/b.txt", and a missing display path
    // gives "/b.txt".
    item->setPHumanRedablePath(item->pHumanRedablePath().value_or("/").stringByDeletingLastPathComponent().stringByAppendingPathComponent(name));
    finishWithOutput_andError_andCompletion(ns::Id(item), nullptr, std::move(completion));
}

void DXLocalStorageRequest::renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) {
    renameItem(file, name, "Failed to rename file", std::move(completion));
}

void DXLocalStorageRequest::renameFolder_to_withCompletion(const DXFolderPtr& folder, const ns::String& name, Completion completion) {
    renameItem(folder, name, "Failed to rename folder", std::move(completion));
}

// Takes a path and not an item, as nothing else of the file or folder is needed. The item object
// itself is not touched.
void DXLocalStorageRequest::removeItem(const std::optional<ns::String>& relative, const char* failure, Completion completion) {
    ns::ErrorPtr error;
    auto checked = checkedItemPath(relative, failure, &error);
    auto held = checked ? holdItem(*checked, &error) : std::nullopt;
    if (!held) return finishWithOutput_andError_andCompletion({}, error, std::move(completion));
    // A folder goes with everything in it, each folder below opened the same way.
    if (!held->folder.removeItem(held->name, &error)) {
        error = heldPathError(error, *checked, ns::FileAccess::Writing);  // a folder below swapped for a link says so
        return finishWithOutput_andError_andCompletion({}, validateError_withNewErrorMessage(error, failure), std::move(completion));
    }
    // Success has an empty output, because nothing is left to describe; callers must tell the
    // outcome by the error.
    finishWithOutput_andError_andCompletion({}, nullptr, std::move(completion));
}

void DXLocalStorageRequest::deleteFile_withCompletion(const DXFilePtr& file, Completion completion) {
    removeItem(file->pPath(), "Failed to delete file", std::move(completion));
}

void DXLocalStorageRequest::deleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    removeItem(folder->pPath(), "Failed to delete folder", std::move(completion));
}

// Shared by copy and move, which differ only in the disk call and in the wording and code of their
// errors. Both ends are checked and held before anything changes, so a bad target cannot leave a
// file half moved.
void DXLocalStorageRequest::transferFile(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& givenName, bool moving,
                                         Completion completion) {
    const char* const failure = moving ? "Failed to move file" : "Failed to copy file";
    const ns::String name = storedName(givenName);
    ns::ErrorPtr error = invalidNameError(name);
    auto source = error ? std::nullopt : checkedItemPath(file->pPath(), failure, &error);
    // The source is checked as an existing item, the target as a place where one is to be made.
    // The target's name is given separately, so a copy or move can rename the file on the way.
    auto target = error ? std::nullopt : checkedRelativePath(childPath(folder->pPath(), name), &error);
    auto from = source && target ? holdItem(*source, &error) : std::nullopt;
    auto into = from ? holdItem(*target, &error) : std::nullopt;
    // Each step depends on the one before, so this single test covers a bad name, either path and
    // either folder.
    if (!into) return finishWithOutput_andError_andCompletion({}, error, std::move(completion));
    // Built on demand because it is needed twice: for the look beforehand and for a name taken
    // during the operation.
    auto destinationExists = [moving] {
        return moving ? NSError_Additions::dockraErrorWithCode_andMessageFormat(
                            DXErrorCodeMoveDestinationExists, "Failed to move file - the destination file already exists")
                      : NSError_Additions::dockraErrorWithCode_andMessageFormat(
                            DXErrorCodeCopyDestinationExists, "Failed to copy file - the destination file already exists");
    };
    // Answers the common case with its specific error before any work is done. It cannot replace
    // the check after the operation, as the name may be taken in between.
    if (into->folder.itemExists(into->name)) return finishWithOutput_andError_andCompletion({}, destinationExists(), std::move(completion));
    // Between the two held folders, never onto an existing name (one made
    // since the look above is refused by the move or copy itself).
    const bool done = moving ? from->folder.moveItem(from->name, into->folder, into->name, &error)
                             : from->folder.copyItem(from->name, into->folder, into->name, &error);
    // The second look makes sure that it is the destination that exists. EEXIST without a file
    // there is reported as an ordinary failure.
    if (!done && ns::FolderHandle::errorNumberOf(error) == EEXIST && into->folder.itemExists(into->name))
        return finishWithOutput_andError_andCompletion({}, destinationExists(), std::move(completion));
    if (!done) return finishWithOutput_andError_andCompletion({}, validateError_withNewErrorMessage(error, failure), std::move(completion));
    // Asked of the destination folder under the new name, so the result describes the file as it
    // now lies there.
    auto attributes = into->folder.attributesOfItem(into->name, &error);
    if (!attributes) {
        return finishWithOutput_andError_andCompletion(
            {}, validateError_withNewErrorMessage(error, "Failed to fetch file attributes"), std::move(completion));
    }
    // A new object describes the file at its target. The object passed in is left alone, so after
    // a move it still carries the old path.
    finishWithOutput_andError_andCompletion(ns::Id(fileForItemWithName_andAttributes_inFolder(name, *attributes, folder)), nullptr,
                                            std::move(completion));
}

void DXLocalStorageRequest::copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder,
                                                                  const ns::String& name, Completion completion) {
    transferFile(file, folder, name, false, std::move(completion));
}

void DXLocalStorageRequest::moveFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder,
                                                                  const ns::String& name, Completion completion) {
    transferFile(file, folder, name, true, std::move(completion));
}

// Follows createFile up to the held folder, then makes a folder under the name there.
void DXLocalStorageRequest::createFolderWithName_inFolder_withCompletion(const ns::String& givenName, const DXFolderPtr& folder,
                                                                         Completion completion) {
    const ns::String name = storedName(givenName);
    ns::ErrorPtr error = invalidNameError(name);
    const ns::String relative = childPath(folder->pPath(), name);
    // Skipped when the name was refused, so that the error about the name is the one reported.
    auto checked = error ? std::nullopt : checkedRelativePath(relative, &error);
    auto held = checked ? holdItem(*checked, &error) : std::nullopt;
    if (!held) return finishWithOutput_andError_andCompletion({}, error, std::move(completion));
    if (!held->folder.createFolder(held->name, &error)) {
        return finishWithOutput_andError_andCompletion(
            {}, validateError_withNewErrorMessage(error, "Failed to create new folder"), std::move(completion));
    }
    // Filled without reading the disk, as a folder object carries no attributes here.
    auto created = std::make_shared<DXFolder>();
    created->setPStorageType(DXStorageTypeLocal);
    created->setPName(name);
    // The path is built from the parent's own path, not from the checked one, and so equals the
    // path that listFolder gives the same folder.
    created->setPPath(relative);
    created->setPHumanRedablePath(displayPath(folder->pHumanRedablePath(), name));
    finishWithOutput_andError_andCompletion(ns::Id(created), nullptr, std::move(completion));
}
