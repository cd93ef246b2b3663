/*
 * Carries out file operations with POSIX calls and std::filesystem and reports failures as Cocoa
 * errors. A failed call passes its errno value to fail, which has fileErrorForErrno choose a code
 * by the kind of access and add a message, the path and the POSIX error. The larger operations
 * build on the smaller ones: a move across file systems is a copy followed by a removal, and a
 * recursive listing calls the plain one for each folder.
 */
#include "Platform/Foundation/Services/FileManager.hpp"

#include "Platform/Foundation/Services/FileCreationMask.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ns {

namespace {

// The same errno can mean different codes: EACCES gives NSFileReadNoPermissionError when reading
// and NSFileWriteNoPermissionError when writing. An existing item or a busy lock gives one code
// for both.
Integer codeForErrno(int errorNumber, FileAccess access) {
    const bool reading = access == FileAccess::Reading;
    switch (errorNumber) {
    case ENOENT:
    case ENOTDIR: return reading ? NSFileReadNoSuchFileError : NSFileNoSuchFileError;
    case EACCES:
    case EPERM: return reading ? NSFileReadNoPermissionError : NSFileWriteNoPermissionError;
    case ENAMETOOLONG: return reading ? NSFileReadInvalidFileNameError : NSFileWriteInvalidFileNameError;
    case EEXIST:
    case ENOTEMPTY: return NSFileWriteFileExistsError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return reading ? NSFileReadTooLargeError : NSFileWriteOutOfSpaceError;
    case EROFS: return reading ? NSFileReadUnknownError : NSFileWriteVolumeReadOnlyError;
    case EWOULDBLOCK: return NSFileLockingError;
    default: return reading ? NSFileReadUnknownError : NSFileWriteUnknownError;
    }
}

String messageForCode(Integer code, const String& name) {
    switch (code) {
    case NSFileNoSuchFileError:
    case NSFileReadNoSuchFileError:
        return stringWithFormat(u"The file \u201c%@\u201d couldn\u2019t be opened because there is no such file.", name);
    case NSFileReadNoPermissionError:
        return stringWithFormat(u"The file \u201c%@\u201d couldn\u2019t be opened because you don\u2019t have permission to view it.", name);
    case NSFileWriteNoPermissionError:
        return stringWithFormat(u"You don\u2019t have permission to save the file \u201c%@\u201d.", name);
    case NSFileWriteFileExistsError:
        return stringWithFormat(u"The file \u201c%@\u201d couldn\u2019t be saved because a file with the same name already exists.", name);
    case NSFileWriteOutOfSpaceError:
        return stringWithFormat(u"The file \u201c%@\u201d couldn\u2019t be saved because there isn\u2019t enough space.", name);
    case NSFileWriteVolumeReadOnlyError:
        return stringWithFormat(u"The file \u201c%@\u201d couldn\u2019t be saved because the volume is read only.", name);
    case NSFileLockingError:
        return stringWithFormat(u"The file \u201c%@\u201d couldn\u2019t be locked.", name);
    // Also serves codes from codeForErrno that have no sentence of their own, such as
    // NSFileReadTooLargeError.
    default:
        return stringWithFormat(u"The file \u201c%@\u201d couldn\u2019t be accessed.", name);
    }
}

// The result is false in every case, so a method returning bool can report and return in one
// statement. A null error pointer means the caller does not want the details.
bool fail(ErrorPtr* error, int errorNumber, const String& path, FileAccess access) {
    if (error) *error = fileErrorForErrno(errorNumber, path, access);
    return false;
}

// lstat looks at the link itself, so a link whose target is gone still exists here, while
// fileExistsAtPath follows it and says no. Copying, moving and removing act on the link, so they
// need this answer.
bool exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

Date dateOf(const struct statx_timestamp& stamp) {
    // 10 seconds and 500000000 nanoseconds give 10.5.
    return Date::dateWithTimeIntervalSince1970(static_cast<double>(stamp.tv_sec) + stamp.tv_nsec / 1e9);
}

}  // namespace

ErrorPtr fileErrorForErrno(int errorNumber, const String& path, FileAccess access) {
    const Integer code = codeForErrno(errorNumber, access);
    // The message shows just the last path component; the whole path and the errno stay available
    // under their keys. The errno matters because several of them share one code.
    Dictionary info{{NSLocalizedDescriptionKey, Id(messageForCode(code, path.lastPathComponent()))},
                    {NSFilePathErrorKey, Id(path)},
                    {NSUnderlyingErrorKey, Id(Error::posixError(errorNumber))}};
    return Error::errorWithDomain_code_userInfo(NSCocoaErrorDomain, code, info);
}

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

bool FileManager::fileExistsAtPath(const String& path) const {
    bool ignored = false;
    return fileExistsAtPath_isDirectory(path, &ignored);
}

bool FileManager::fileExistsAtPath_isDirectory(const String& path, bool* isDirectory) const {
    struct stat info;
    // stat follows links, so a link to a folder counts as a folder. On failure isDirectory is left
    // untouched, which is why callers set it beforehand.
    if (::stat(path.UTF8String().c_str(), &info) != 0) return false;
    if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

std::optional<std::vector<String>> FileManager::contentsOfDirectoryAtPath_error(const String& path, ErrorPtr* error) const {
    std::error_code failure;
    fs::directory_iterator it(path.UTF8String(), failure);
    if (failure) {
        fail(error, failure.value(), path, FileAccess::Reading);
        return std::nullopt;
    }
    std::vector<String> names;
    for (; it != fs::directory_iterator(); it.increment(failure)) {
        if (failure) break;
        names.emplace_back(it->path().filename().string());
    }
    // A failed increment turns the iterator into the end iterator, so the loop can stop without
    // reaching its own check. This test keeps a partial list from passing as a complete one.
    if (failure) {
        fail(error, failure.value(), path, FileAccess::Reading);
        return std::nullopt;
    }
    // The file system gives names in no particular order; Bundle::localizations relies on this
    // sorting.
    std::sort(names.begin(), names.end());
    return names;
}

// Lists each folder before its contents, with paths relative to the starting folder: "a", "a/b",
// "a/b/c", "d". One folder that cannot be listed makes the whole call fail.
std::optional<std::vector<String>> FileManager::subpathsOfDirectoryAtPath_error(const String& path, ErrorPtr* error) const {
    auto names = contentsOfDirectoryAtPath_error(path, error);
    if (!names) return std::nullopt;
    std::vector<String> paths;
    for (const String& name : *names) {
        paths.push_back(name);
        const String child = path.stringByAppendingPathComponent(name);
        struct stat info;
        // lstat keeps linked folders from being entered, so a link that points back up cannot
        // cause endless recursion. The link itself remains in the list.
        if (::lstat(child.UTF8String().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        auto below = subpathsOfDirectoryAtPath_error(child, error);
        if (!below) return std::nullopt;
        // The recursive call answers relative to the child, so the child's name goes in front:
        // "b/c" below "a" becomes "a/b/c".
        for (const String& sub : *below) paths.push_back(name.stringByAppendingPathComponent(sub));
    }
    return paths;
}

std::optional<Dictionary> FileManager::attributesOfItemAtPath_error(const String& path, ErrorPtr* error) const {
    // AT_FDCWD makes a relative path start at the working directory, as in ordinary calls; an
    // absolute path ignores the descriptor.
    return attributesOfItemInFolder_named_path_error(AT_FDCWD, path, path, error);
}

// The name is looked up from the open folder descriptor, while the path serves just for the error.
// A caller that walks a folder thus need not resolve the full path for each item.
std::optional<Dictionary> FileManager::attributesOfItemInFolder_named_path_error(int folder, const String& name, const String& path,
                                                                                 ErrorPtr* error) const {
    struct statx info;
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
    // Without following links, a link is described with its own type, size and dates.
    if (::statx(folder, name.UTF8String().c_str(), AT_SYMLINK_NOFOLLOW, mask, &info) != 0) {
        fail(error, errno, path, FileAccess::Reading);
        return std::nullopt;
    }
    String type = S_ISREG(info.stx_mode)   ? NSFileTypeRegular
                  : S_ISDIR(info.stx_mode) ? NSFileTypeDirectory
                  : S_ISLNK(info.stx_mode) ? NSFileTypeSymbolicLink
                                           : NSFileTypeUnknown;
    const Date modified = dateOf(info.stx_mtime);
    // Some file systems keep no birth time; the modification date stands in.
    const Date created = (info.stx_mask & STATX_BTIME) ? dateOf(info.stx_btime) : modified;
    return Dictionary{{NSFileType, Id(type)},
                      {NSFileSize, Id(static_cast<UInteger>(info.stx_size))},
                      {NSFileCreationDate, Id(created)},
                      {NSFileModificationDate, Id(modified)},
                      {NSFilePosixPermissions, Id(static_cast<UInteger>(info.stx_mode & 07777))}};
}

bool FileManager::createDirectoryAtPath_withIntermediateDirectories_error(const String& path, bool intermediates,
                                                                          ErrorPtr* error) const {
    const std::string target = path.UTF8String();
    // An existing folder is an error here, because mkdir fails with EEXIST. With intermediates it
    // counts as success, and just a non-folder at the path gives EEXIST.
    if (!intermediates) {
        // The process's mask still applies: with 077 the folder gets 0700.
        if (::mkdir(target.c_str(), 0755) != 0) return fail(error, errno, path, FileAccess::Writing);
        return true;
    }
    bool isDirectory = false;
    if (fileExistsAtPath_isDirectory(path, &isDirectory)) return isDirectory || fail(error, EEXIST, path, FileAccess::Writing);
    std::error_code failure;
    fs::create_directories(target, failure);
    if (failure) return fail(error, failure.value(), path, FileAccess::Writing);
    return true;
}

bool FileManager::createFileAtPath_contents_protected(const String& path, const Data& contents, bool protectedFile) const {
    UInteger options = DataWritingAtomic;
    if (protectedFile) options |= DataWritingFileProtectionComplete;
    // The error is dropped, so the caller learns no more than whether the write succeeded.
    return contents.writeToFile_options_error(path, options, nullptr);
}

bool FileManager::copyItemAtPath_toPath_error(const String& source, const String& target, ErrorPtr* error) const {
    const std::string from = source.UTF8String(), to = target.UTF8String();
    if (!exists(from)) return fail(error, ENOENT, source, FileAccess::Reading);
    // An existing target is refused rather than merged into or overwritten. This also means that
    // the cleanup below removes what this call created, not an older item.
    if (exists(to)) return fail(error, EEXIST, target, FileAccess::Writing);
    std::error_code failure;
    // copy_symlinks copies a link as a link; otherwise the copy would hold the contents of its
    // target.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, failure);
    // A copy is a new file of this process: it takes the process's mask, not
    // the modes of a file that others could read where it came from.
    if (!failure && !applyFileCreationMask(target, error)) failure = std::make_error_code(std::errc::permission_denied);
    // Both a failed copy and a failed mode change arrive here. The latter is reported as
    // permission denied for the target, in place of the error applyFileCreationMask wrote.
    if (failure) {
        std::error_code ignored;
        fs::remove_all(to, ignored);  // no half copy is left behind
        return fail(error, failure.value(), target, FileAccess::Writing);
    }
    return true;
}

bool FileManager::moveItemAtPath_toPath_error(const String& source, const String& target, ErrorPtr* error) const {
    const std::string from = source.UTF8String(), to = target.UTF8String();
    if (!exists(from)) return fail(error, ENOENT, source, FileAccess::Writing);
    // rename would silently replace an existing file, so the target is checked first.
    if (exists(to)) return fail(error, EEXIST, target, FileAccess::Writing);
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    // EXDEV means that source and target lie on different file systems, where rename cannot work.
    // Every other failure is final.
    if (errno != EXDEV) return fail(error, errno, target, FileAccess::Writing);
    if (!copyItemAtPath_toPath_error(source, target, error)) return false;
    // The source goes last, after the copy is complete. If removing it fails, the answer is false
    // although the target is already there.
    return removeItemAtPath_error(source, error);
}

bool FileManager::removeItemAtPath_error(const String& path, ErrorPtr* error) const {
    const std::string target = path.UTF8String();
    // remove_all treats a missing path as success, so the missing item has to be noticed here.
    if (!exists(target)) return fail(error, ENOENT, path, FileAccess::Writing);
    std::error_code failure;
    fs::remove_all(target, failure);
    if (failure) return fail(error, failure.value(), path, FileAccess::Writing);
    return true;
}

bool FileManager::replaceItemAtPath_withItemAtPath_error(const String& original, const String& replacement,
                                                         ErrorPtr* error) const {
    const std::string to = original.UTF8String(), from = replacement.UTF8String();
    if (!exists(from)) return fail(error, ENOENT, replacement, FileAccess::Writing);
    bool originalIsDirectory = false;
    if (!fileExistsAtPath_isDirectory(original, &originalIsDirectory) || !originalIsDirectory) {
        // A file (or nothing) is replaced by one rename: readers see the old or the new item, never neither.
        if (::rename(from.c_str(), to.c_str()) != 0) return fail(error, errno, original, FileAccess::Writing);
        return true;
    }
    // rename cannot put an item over a folder that has contents, so the old folder steps aside
    // first. For "/a/Store" and process 42 that is "/a/Store.replaced-42": the same parent keeps
    // it on one file system, and the process number keeps processes apart.
    const std::string aside = to + ".replaced-" + std::to_string(::getpid());
    if (::rename(to.c_str(), aside.c_str()) != 0) return fail(error, errno, original, FileAccess::Writing);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        // Saved at once, because the rename that puts the original back can overwrite errno.
        const int failure = errno;
        ::rename(aside.c_str(), to.c_str());  // put the original back
        return fail(error, failure, original, FileAccess::Writing);
    }
    std::error_code ignored;
    // The new folder is already in place, so failing to delete the old one does not undo the
    // success.
    fs::remove_all(aside, ignored);
    return true;
}

String FileManager::temporaryDirectory() const {
    return Sandbox::temporaryPath();
}

std::optional<String> FileManager::createUniqueFileInDirectory_namePrefix(const String& folder,
                                                                          const String& prefix) const {
    // mkstemp writes the chosen characters over the six X in this buffer, so it needs a writable
    // string of its own.
    std::string pattern = folder.stringByAppendingPathComponent(prefix.stringByAppendingString(u"XXXXXX")).UTF8String();
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) return std::nullopt;
    ::close(descriptor);
    // The empty file stays behind on purpose: it holds the name until the caller writes to it or
    // removes it.
    return String(pattern);
}

}  // namespace ns
