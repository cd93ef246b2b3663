// A folder held open by its descriptor, reached from a root one name at a
// time without following links, and the changes made inside it relative to
// that descriptor. A path is looked at once and then acted on again by its
// text: between the two another program may swap a folder on the way for a
// link (to the app's own data, or out of the home), and the act lands behind
// it. Held folders close that gap: each folder on the way is opened with
// O_NOFOLLOW | O_DIRECTORY from the one before, so a link anywhere on the
// way is refused (ELOOP), and every later removal, rename, creation or write
// happens in the folder that was opened, whatever its name leads to by then.
// No operation here follows a link: a link named as an item is the item.
//
// Example:
//   ns::ErrorPtr error;
//   auto folder = ns::FolderHandle::openChain(documents, {"Notes", "2024"}, &error);
//   if (!folder || !folder->removeItem("draft.txt", &error)) … error names the path and cause
#pragma once

#include "Platform/Foundation/Services/FileReplacement.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <sys/types.h>
#include <vector>

namespace ns {

class FolderHandle {
public:
    // The root itself, opened by its path (links to it are followed: the
    // root is the caller's own folder, not a name inside it).
    static std::optional<FolderHandle> openRoot(const String& root, ErrorPtr* error);
    // The root, then each component below it, each opened relative to the
    // one before without following links. A component that is a link fails
    // with ELOOP, one that is no folder with ENOTDIR, and "", "." or ".."
    // (or a name holding "/") with EINVAL: the chain never climbs.
    static std::optional<FolderHandle> openChain(const String& root, const std::vector<String>& components, ErrorPtr* error);
    // A folder inside this one, by the same rules.
    std::optional<FolderHandle> openChild(const String& name, ErrorPtr* error) const;

    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle();

    int descriptor() const { return fd_; }
    // The path the folder was reached by: for messages only, never acted on.
    const String& path() const { return path_; }
    String pathOfItem(const String& name) const;

    // The item's attributes (those of FileManager::attributesOfItemAtPath_error), links not followed.
    std::optional<Dictionary> attributesOfItem(const String& name, ErrorPtr* error) const;
    // Whether anything (a link included) has the name.
    bool itemExists(const String& name) const;
    // Whether the name is a folder itself (not a link to one).
    bool isFolder(const String& name) const;

    // Creates a folder (mode 0755 under the process's mask); EEXIST when the name is taken.
    bool createFolder(const String& name, ErrorPtr* error) const;
    // Removes a file, a link (never what it leads to) or a folder with
    // everything in it, each folder below opened as above: a folder swapped
    // for a link while the removal runs loses the link, never what it leads to.
    bool removeItem(const String& name, ErrorPtr* error) const;
    // Renames the item into `to` (this folder or another held one) without
    // ever replacing: EEXIST when the new name is taken. Across file systems
    // the item is copied and the original removed, both as below and above.
    bool moveItem(const String& name, const FolderHandle& to, const String& newName, ErrorPtr* error) const;
    // Copies a file, or a folder with everything in it (links inside copied
    // as links), into `to` under the new name, which must be free. A copy
    // takes the process's mask off the modes it came with; a failed copy
    // leaves nothing behind.
    bool copyItem(const String& name, const FolderHandle& to, const String& newName, ErrorPtr* error) const;
    // Opens a file of this folder (O_NOFOLLOW and O_CLOEXEC added); -1 and the error on failure.
    int openFile(const String& name, int flags, mode_t mode, ErrorPtr* error) const;

    // The version of the file with the name (links not followed); nil when nothing is there.
    std::optional<FileVersion> fileVersion(const String& name) const;
    // ns::replaceFileAtPath for the file with the name in this folder: the
    // temporary file, the version check and the final exchange or rename all
    // happen in this folder.
    FileReplacement replaceFile(const String& name, const ReplacementContents& contents, const std::optional<FileVersion>& expected,
                                UInteger options, ErrorPtr* error) const;

    // The errno under an error of these operations (0 when there is none).
    static int errorNumberOf(const ErrorPtr& error);

private:
    FolderHandle(int fd, String path) : fd_(fd), path_(std::move(path)) {}
    bool copyFolderContents(const FolderHandle& to, ErrorPtr* error) const;

    int fd_ = -1;
    String path_;
};

}  // namespace ns
