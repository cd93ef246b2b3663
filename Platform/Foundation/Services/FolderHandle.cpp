/*
 * Works on the items of an open folder through its descriptor, so an operation keeps acting on
 * that folder even if its path later leads elsewhere. A handle starts at openRoot and goes down
 * one plain name at a time with openChild; the path kept beside the descriptor serves error
 * records. Folder copies and removals recurse through child handles, and a move falls back on copy
 * and remove across file systems. replaceFile writes a temporary file in the same folder and then
 * trades names, comparing versions when the caller expects one. Failures travel as errno values
 * that fail() turns into error records.
 */
#include "Platform/Foundation/Services/FolderHandle.hpp"

#include "Platform/Foundation/Services/FileCreationMask.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/TemporaryFiles.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ns {

namespace {

// Closes the descriptor when the scope ends, whichever way it ends.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The slice a file is copied in: a copy never holds more.
constexpr std::size_t cCopySlice = 1u << 20;

// Returns false so that a bool method can report and leave in one statement; methods with other
// results call it and return their own empty value. A null error only drops the record.
bool fail(ErrorPtr* error, int errorNumber, const String& path, FileAccess access = FileAccess::Writing) {
    if (error) *error = fileErrorForErrno(errorNumber, path, access);
    return false;
}

// A name that names one item of the folder itself: never the folder, its
// parent or a path.
bool isPlainName(const std::string& name) {
    // The *at calls would resolve "a/b" or ".." outside the folder the descriptor stands for, so
    // names are tested here before they are opened, created, moved or removed.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Copies everything readable from one descriptor to the other; 0 or the errno
// (`reading` tells which side failed).
int copyBytes(int from, int to, bool& reading) {
    // The slice is allocated once and reused: a 2.5 MiB file takes three full or partial slices of
    // at most 1 MiB each when reads come back full.
    std::vector<std::uint8_t> slice(cCopySlice);
    for (;;) {
        reading = true;
        const ssize_t got = ::read(from, slice.data(), slice.size());
        if (got < 0) {
            // A signal interrupted the read before any bytes arrived; the same read is simply
            // tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        reading = false;
        if (int failure = file_writing::writeAll(to, slice.data(), static_cast<std::size_t>(got))) return failure;
    }
}

// The names in the folder open at the descriptor, without "." and "..".
std::optional<std::vector<std::string>> namesIn(int folder, int& failure) {
    // closedir() closes the descriptor its stream was made from, so the stream gets a duplicate
    // and the handle's own stays open. A duplicate shares the read position with the original,
    // which is why the stream is rewound: a second listing would otherwise start where the first
    // one ended.
    const int listing = ::dup(folder);
    DIR* stream = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!stream) {
        failure = errno;
        if (listing >= 0) ::close(listing);
        return std::nullopt;
    }
    ::rewinddir(stream);
    std::vector<std::string> names;
    // readdir() returns null both at the end and on failure, and only errno tells them apart. It
    // is cleared before each call so that a value left by something else is not taken for a failed
    // listing.
    errno = 0;
    while (dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
        errno = 0;
    }
    // Saved before closedir(), which may change errno. A listing that broke off is given up whole
    // rather than returned short.
    failure = errno;
    ::closedir(stream);
    if (failure) return std::nullopt;
    return names;
}

// An expectation without a size is met by the date alone; with one, both must agree.
bool sameVersion(const FileVersion& found, const FileVersion& expected) {
    return found.modificationDate == expected.modificationDate && (!expected.size || found.size == expected.size);
}

}  // namespace

// The descriptor has one owner: the source is left with -1, which its destructor skips. Otherwise
// both handles would close the same number, perhaps after it had been given to another file.
FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    // Without this test a self-assignment would close the descriptor and then keep its dead
    // number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

FolderHandle::~FolderHandle() {
    if (fd_ >= 0) ::close(fd_);
}

String FolderHandle::pathOfItem(const String& name) const { return path_.stringByAppendingPathComponent(name); }

// Looks for the POSIX code in the record itself first, then in the error directly beneath it,
// where fileErrorForErrno puts it. The result is 0 both for no error and for an error without a
// POSIX code, so 0 alone doesn't prove success.
int FolderHandle::errorNumberOf(const ErrorPtr& error) {
    if (!error) return 0;
    if (error->domain() == NSPOSIXErrorDomain) return static_cast<int>(error->code());
    const ErrorPtr underlying = error->underlyingError();
    return underlying && underlying->domain() == NSPOSIXErrorDomain ? static_cast<int>(underlying->code()) : 0;
}

std::optional<FolderHandle> FolderHandle::openRoot(const String& root, ErrorPtr* error) {
    // Links are followed here, unlike in openChild: the root may itself be reached through a link,
    // the steps below it may not.
    const int fd = ::open(root.UTF8String().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, errno, root, FileAccess::Reading);
        return std::nullopt;
    }
    return FolderHandle(fd, root);
}

std::optional<FolderHandle> FolderHandle::openChain(const String& root, const std::vector<String>& components, ErrorPtr* error) {
    auto folder = openRoot(root, error);
    for (const String& component : components) {
        if (!folder) break;
        // The child is opened before the assignment closes its parent, so the chain holds at most
        // two descriptors at a time. A failed step leaves the optional empty, which ends the loop
        // with that step's error; no components at all give the root.
        folder = folder->openChild(component, error);
    }
    return folder;
}

std::optional<FolderHandle> FolderHandle::openChild(const String& name, ErrorPtr* error) const {
    const std::string bytes = name.UTF8String();
    if (!isPlainName(bytes)) {
        fail(error, EINVAL, pathOfItem(name), FileAccess::Reading);
        return std::nullopt;
    }
    const int fd = ::openat(fd_, bytes.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int failure = errno;
        // With O_DIRECTORY a link reports ENOTDIR: it is named for what it is.
        struct stat info;
        // The second look only corrects the error code and opens nothing. An ordinary file keeps
        // ENOTDIR, while a link is reported as ELOOP, so callers can tell the two apart through
        // errorNumberOf.
        if ((failure == ENOTDIR || failure == ELOOP) && ::fstatat(fd_, bytes.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(info.st_mode))
            failure = ELOOP;
        fail(error, failure, pathOfItem(name), FileAccess::Reading);
        return std::nullopt;
    }
    return FolderHandle(fd, pathOfItem(name));
}

std::optional<Dictionary> FolderHandle::attributesOfItem(const String& name, ErrorPtr* error) const {
    return FileManager::defaultManager().attributesOfItemInFolder_named_path_error(fd_, name, pathOfItem(name), error);
}

// A link counts as an item even when its target is gone. False also covers a failed look, such as
// one without permission, so it isn't proof that the name is free.
bool FolderHandle::itemExists(const String& name) const {
    struct stat info;
    return ::fstatat(fd_, name.UTF8String().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// A link to a folder gives false, since the link itself is examined.
bool FolderHandle::isFolder(const String& name) const {
    struct stat info;
    return ::fstatat(fd_, name.UTF8String().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

bool FolderHandle::createFolder(const String& name, ErrorPtr* error) const {
    const std::string bytes = name.UTF8String();
    if (!isPlainName(bytes)) return fail(error, EINVAL, pathOfItem(name));
    // The process's mask still comes off 0755, and a name already taken fails with EEXIST, even
    // when it is a folder.
    if (::mkdirat(fd_, bytes.c_str(), 0755) != 0) return fail(error, errno, pathOfItem(name));
    return true;
}

bool FolderHandle::removeItem(const String& name, ErrorPtr* error) const {
    const std::string bytes = name.UTF8String();
    if (!isPlainName(bytes)) return fail(error, EINVAL, pathOfItem(name));
    struct stat info;
    if (::fstatat(fd_, bytes.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return fail(error, errno, pathOfItem(name));
    // Anything but a folder goes in one call. A link is removed as a link; what it leads to is
    // untouched.
    if (!S_ISDIR(info.st_mode)) {
        if (::unlinkat(fd_, bytes.c_str(), 0) != 0) return fail(error, errno, pathOfItem(name));
        return true;
    }
    // The folder's contents go through its own descriptor: what is removed
    // is what was opened, even if the name leads elsewhere meanwhile.
    auto folder = openChild(name, error);
    if (!folder) return false;
    int failure = 0;
    auto names = namesIn(folder->fd_, failure);
    if (!names) return fail(error, failure, pathOfItem(name));
    // The names were all collected beforehand, so removing entries can't disturb the listing. The
    // first failure stops the work, and what was removed by then stays removed. Each level of
    // nesting keeps one descriptor open until its contents are gone.
    for (const std::string& child : *names)
        if (!folder->removeItem(String(child), error)) return false;
    // A name swapped meanwhile for a link or another folder's name is not
    // removed in its place: a link fails with ENOTDIR, a full folder with ENOTEMPTY.
    if (::unlinkat(fd_, bytes.c_str(), AT_REMOVEDIR) != 0) return fail(error, errno, pathOfItem(name));
    return true;
}

// The target must not exist, whichever way the move is done. A rename is tried first, then a plain
// rename where the flag isn't supported, then copy and remove when the folders lie on different
// file systems.
bool FolderHandle::moveItem(const String& name, const FolderHandle& to, const String& newName, ErrorPtr* error) const {
    const std::string from = name.UTF8String(), target = newName.UTF8String();
    if (!isPlainName(from)) return fail(error, EINVAL, pathOfItem(name));
    if (!isPlainName(target)) return fail(error, EINVAL, to.pathOfItem(newName));
    // Looked at first so that a missing source is reported with its own path: errors of the rename
    // below are recorded against the target.
    if (!itemExists(name)) return fail(error, ENOENT, pathOfItem(name));
    if (::renameat2(fd_, from.c_str(), to.fd_, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    int failure = errno;
    // EINVAL also comes from moving a folder into itself; the plain rename then fails the same way
    // and its errno is reported.
    if (failure == EINVAL || failure == ENOSYS || failure == ENOTSUP) {
        // A file system without the no-replace rename: the look right before the rename is the guard.
        if (to.itemExists(newName)) return fail(error, EEXIST, to.pathOfItem(newName));
        if (::renameat(fd_, from.c_str(), to.fd_, target.c_str()) == 0) return true;
        failure = errno;
    }
    if (failure != EXDEV) return fail(error, failure, to.pathOfItem(newName));
    // The source is removed only after the copy is complete, so a failed copy costs nothing. If
    // the removal fails, the copy remains and part of a source folder may already be gone.
    if (!copyItem(name, to, newName, error)) return false;
    return removeItem(name, error);
}

// Returns a descriptor the caller must close, or -1 with the error filled in. A link as the last
// step is refused with ELOOP, whatever flags are passed.
int FolderHandle::openFile(const String& name, int flags, mode_t mode, ErrorPtr* error) const {
    const std::string bytes = name.UTF8String();
    // O_RDONLY has no bit of its own to test, so reading is the absence of the writing and
    // creating flags. The choice decides which file error code the errno maps to.
    const bool writing = (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0;
    if (!isPlainName(bytes)) {
        fail(error, EINVAL, pathOfItem(name), writing ? FileAccess::Writing : FileAccess::Reading);
        return -1;
    }
    const int fd = ::openat(fd_, bytes.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) fail(error, errno, pathOfItem(name), writing ? FileAccess::Writing : FileAccess::Reading);
    return fd;
}

bool FolderHandle::copyItem(const String& name, const FolderHandle& to, const String& newName, ErrorPtr* error) const {
    const std::string from = name.UTF8String(), target = newName.UTF8String();
    if (!isPlainName(from)) return fail(error, EINVAL, pathOfItem(name), FileAccess::Reading);
    if (!isPlainName(target)) return fail(error, EINVAL, to.pathOfItem(newName));
    struct stat info;
    if (::fstatat(fd_, from.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return fail(error, errno, pathOfItem(name), FileAccess::Reading);
    // An early answer before any work; symlinkat, mkdirat and O_EXCL below refuse a name taken
    // after this look.
    if (to.itemExists(newName)) return fail(error, EEXIST, to.pathOfItem(newName));
    // A copy is a new item of this process: the mask comes off the modes it came with.
    const mode_t mode = info.st_mode & 07777 & ~fileCreationMask();
    if (S_ISLNK(info.st_mode)) {
        // One byte more than the reported length shows whether the link's text grew meanwhile: 10
        // bytes get a buffer of 11, and a result of 11 may be cut short, so it fails with EAGAIN
        // instead of making a wrong link.
        std::vector<char> leadsTo(static_cast<std::size_t>(info.st_size) + 1);
        const ssize_t length = ::readlinkat(fd_, from.c_str(), leadsTo.data(), leadsTo.size());
        if (length < 0 || static_cast<std::size_t>(length) >= leadsTo.size())
            return fail(error, length < 0 ? errno : EAGAIN, pathOfItem(name), FileAccess::Reading);
        if (::symlinkat(std::string(leadsTo.data(), static_cast<std::size_t>(length)).c_str(), to.fd_, target.c_str()) != 0)
            return fail(error, errno, to.pathOfItem(newName));
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        auto source = openChild(name, error);
        if (!source) return false;
        // The owner's rights are added while the folder is filled and the real mode is set last. A
        // source of 0555 under a mask of 022 is created as 0755, receives its contents and ends as
        // 0555; made 0555 at once, it could not take entries from an ordinary user.
        if (::mkdirat(to.fd_, target.c_str(), mode | S_IRWXU) != 0) return fail(error, errno, to.pathOfItem(newName));
        auto copy = to.openChild(newName, error);
        const bool copied = copy && source->copyFolderContents(*copy, error) && ::fchmod(copy->fd_, mode) == 0;
        if (copied) return true;
        // copyFolderContents records its own failures, so an empty record here points to fchmod,
        // whose errno must be read before the clean-up below changes it.
        if (copy && error && !*error) fail(error, errno, to.pathOfItem(newName));
        // The clean-up gets a separate record so that its own failure can't replace the reason the
        // copy failed.
        ErrorPtr ignored;
        if (copy) to.removeItem(newName, &ignored);  // no half copy is left behind
        return false;
    }
    // Pipes, sockets and devices are refused before being opened, as opening a pipe to read could
    // wait for a writer forever. One of them inside a folder makes the whole folder copy fail.
    if (!S_ISREG(info.st_mode)) return fail(error, ENOTSUP, pathOfItem(name), FileAccess::Reading);
    Descriptor source{openFile(name, O_RDONLY, 0, error)};
    if (source.fd < 0) return false;
    Descriptor copy{to.openFile(newName, O_WRONLY | O_CREAT | O_EXCL, mode, error)};
    if (copy.fd < 0) return false;
    bool reading = false;
    int failure = copyBytes(source.fd, copy.fd, reading);
    // The mode is set again through the descriptor, since creation may have taken bits off it. A
    // failure here belongs to the copy, so the error names the target.
    if (!failure && ::fchmod(copy.fd, mode) != 0) failure = errno, reading = false;
    // From here the copy is incomplete. O_EXCL guarantees that this call created the file, so
    // removing it doesn't cost a file that stood there before.
    if (!failure) return true;
    ::unlinkat(to.fd_, target.c_str(), 0);
    return reading ? fail(error, failure, pathOfItem(name), FileAccess::Reading) : fail(error, failure, to.pathOfItem(newName));
}

bool FolderHandle::copyFolderContents(const FolderHandle& to, ErrorPtr* error) const {
    int failure = 0;
    auto names = namesIn(fd_, failure);
    if (!names) return fail(error, failure, path_, FileAccess::Reading);
    for (const std::string& name : *names)
        if (!copyItem(String(name), to, String(name), error)) return false;
    return true;
}

// The item itself is examined, not what a link leads to. No value means that the attributes or the
// date could not be had, which replaceFile treats as a missing file.
std::optional<FileVersion> FolderHandle::fileVersion(const String& name) const {
    auto attributes = attributesOfItem(name, nullptr);
    if (!attributes) return std::nullopt;
    const Id modified = attributes->objectForKey(NSFileModificationDate);
    const Date* date = modified.date();
    if (!date) return std::nullopt;
    return FileVersion{*date, attributes->objectForKey(NSFileSize).unsignedIntegerValue()};
}

// Runs in a fixed order: check the version, create the temporary file, set its mode, write, flush,
// then take the name. Until that last step the target is untouched, so earlier failures need only
// remove the temporary file.
FileReplacement FolderHandle::replaceFile(const String& name, const ReplacementContents& contents, const std::optional<FileVersion>& expected,
                                          UInteger options, ErrorPtr* error) const {
    const std::string target = name.UTF8String();
    const String path = pathOfItem(name);
    auto failed = [&](int errorNumber, const String& about, FileAccess access = FileAccess::Writing) {
        fail(error, errorNumber, about, access);
        return FileReplacement::Failed;
    };
    if (!isPlainName(target)) return failed(EINVAL, path);
    // Takes a name because it is also asked about the temporary one, which after the exchange
    // holds the old file. A file that can't be examined counts as not having the version.
    auto hasVersion = [&](const std::string& file, const FileVersion& version) {
        auto found = fileVersion(String(file));
        return found && sameVersion(*found, version);
    };
    // These early looks spare the writing when the outcome is already clear; the comparison after
    // the exchange is the one that decides.
    if (expected && !fileVersion(name)) return FileReplacement::Missing;
    if (expected && !hasVersion(target, *expected)) return FileReplacement::Changed;

    // The temporary file lives in this very folder: the final rename stays
    // inside it and replaces the target in one step.
    std::string temporary;
    Descriptor file;
    std::mt19937_64 random(std::random_device{}());
    static const char cLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Six of 62 characters give about 57 billion names, and O_EXCL settles a clash between two
    // writers. Only EEXIST earns another attempt; other errors would come back with each new name.
    // The file starts as 0600, so other users can't open it before its final mode is set.
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temporary = temporaryFileName(cDataAtomicWriteTemporaryPrefix);
        for (int i = 0; i < 6; ++i) temporary += cLetters[random() % (sizeof cLetters - 1)];
        file.fd = ::openat(fd_, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.fd < 0 && errno != EEXIST) return failed(errno, path);
    }
    if (file.fd < 0) return failed(EEXIST, path);
    // The outcome passed in is worked out before the unlink runs, so a failed(errno, …) argument
    // still sees the errno of the call that failed.
    auto abandon = [&](FileReplacement outcome) {
        ::unlinkat(fd_, temporary.c_str(), 0);
        return outcome;
    };
    // A rewritten file keeps the permissions its owner gave it (those of the
    // file itself: a link's own are no file's).
    mode_t mode = newFileMode();
    struct stat info;
    if (options & DataWritingFileProtectionComplete) mode = 0600;
    else if (::fstatat(fd_, target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) mode = info.st_mode & 07777;
    if (::fchmod(file.fd, mode) != 0) return abandon(failed(errno, path));
    if (contents.bytes) {
        if (int failure = file_writing::writeAll(file.fd, contents.bytes->bytes(), contents.bytes->vector().size()))
            return abandon(failed(failure, path));
    } else {
        // The source is the caller's own local file, opened by its path.
        Descriptor source{::open(contents.file.UTF8String().c_str(), O_RDONLY | O_CLOEXEC)};
        if (source.fd < 0) return abandon(failed(errno, contents.file, FileAccess::Reading));
        struct stat sourceInfo;
        if (::fstat(source.fd, &sourceInfo) != 0) return abandon(failed(errno, contents.file, FileAccess::Reading));
        if (S_ISDIR(sourceInfo.st_mode)) return abandon(failed(EISDIR, contents.file, FileAccess::Reading));
        bool reading = false;
        if (int failure = copyBytes(source.fd, file.fd, reading))
            return abandon(reading ? failed(failure, contents.file, FileAccess::Reading) : failed(failure, path));
    }
    // Flushed before the name changes hands, so a write error that shows up only now still leaves
    // the old file in place.
    if (::fsync(file.fd) != 0) return abandon(failed(errno, path));

    if (expected) {
        // The exchange makes the comparison and the replacement one step:
        // whatever stood at the name is compared after it was moved aside,
        // and put back when it is not the version read.
        if (::renameat2(fd_, temporary.c_str(), fd_, target.c_str(), RENAME_EXCHANGE) == 0) {
            // The temporary name now stands for the old file, so abandon removes that one and the
            // new contents stay at the target.
            if (hasVersion(temporary, *expected)) return abandon(FileReplacement::Replaced);
            // Exchanging again leaves the new contents under the temporary name for abandon to
            // remove. The plain rename instead puts the other version over them, and abandon then
            // finds nothing to unlink.
            if (::renameat2(fd_, temporary.c_str(), fd_, target.c_str(), RENAME_EXCHANGE) == 0 ||
                ::renameat(fd_, temporary.c_str(), fd_, target.c_str()) == 0)
                return abandon(FileReplacement::Changed);
            // The other version cannot go back: it stays under the temporary name, never removed.
            return failed(errno, path);
        }
        // These three errors mean the exchange isn't offered here. The version is then looked at
        // once more and the plain rename at the end does the replacing.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return abandon(failed(errno, path));
        if (!hasVersion(target, *expected)) return abandon(FileReplacement::Changed);
    } else if (options & DataWritingWithoutOverwriting) {
        // linkat() refuses an existing name, so a file made meanwhile is never overwritten.
        if (::linkat(fd_, temporary.c_str(), fd_, target.c_str(), 0) != 0) return abandon(failed(errno, path));
        // The link gave the file a second name, so dropping the temporary one leaves the contents
        // at the target.
        return abandon(FileReplacement::Replaced);
    }
    // Reached without an expected version, or with one where the exchange isn't offered. The
    // rename uses up the temporary name, so success has nothing to clean up.
    if (::renameat(fd_, temporary.c_str(), fd_, target.c_str()) != 0) return abandon(failed(errno, path));
    return FileReplacement::Replaced;
}

}  // namespace ns
