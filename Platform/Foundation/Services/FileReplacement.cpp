#include "Platform/Foundation/Services/FileReplacement.hpp"

#include "Platform/Foundation/Services/FileCreationMask.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/TemporaryFiles.hpp"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ns {

namespace file_writing {

int writeAll(int fd, const std::uint8_t* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return 0;
}

unsigned modeFor(const std::string& path, UInteger options) {
    if (options & DataWritingFileProtectionComplete) return 0600;
    struct stat info{};
    // Rewriting a file keeps the permissions its owner gave it.
    if (::stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
    return newFileMode();
}

}  // namespace file_writing

namespace {

using file_writing::writeAll;

// Closes the descriptor when the scope ends, whichever way it ends.
struct ReplacementDescriptor {
    int fd = -1;
    ~ReplacementDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The slice a source file is copied in: the copy never holds more.
constexpr std::size_t cCopySlice = 1u << 20;

// Copies the source file into the descriptor a slice at a time; 0 or the
// errno (`reading` tells whether the source or the copy failed).
int copyFile(const String& source, int to, bool& reading) {
    ReplacementDescriptor from{::open(source.UTF8String().c_str(), O_RDONLY | O_CLOEXEC)};
    reading = true;
    if (from.fd < 0) return errno;
    struct stat info{};
    if (::fstat(from.fd, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    std::vector<std::uint8_t> slice(cCopySlice);
    for (;;) {
        const ssize_t got = ::read(from.fd, slice.data(), slice.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        reading = false;
        if (int failure = writeAll(to, slice.data(), static_cast<std::size_t>(got))) return failure;
        reading = true;
    }
}

bool sameVersion(const FileVersion& found, const FileVersion& expected) {
    return found.modificationDate == expected.modificationDate && (!expected.size || found.size == expected.size);
}

// Exchanges the two names in one step; false (errno set) where the file system cannot.
bool exchange(const std::string& a, const std::string& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

FileReplacement failed(ErrorPtr* error, int errorNumber, const String& path, FileAccess access = FileAccess::Writing) {
    if (error) *error = fileErrorForErrno(errorNumber, path, access);
    return FileReplacement::Failed;
}

// Puts the written temporary file in the target's place when the target is
// still the expected version, and removes the temporary name in every case
// but one (below). The exchange makes the comparison and the replacement one
// step for every writer that replaces files by renaming: whatever stood at
// the path is compared after it was moved aside, and put back when it is not
// the version read.
FileReplacement placeIfUnchanged(const std::string& temporary, const std::string& target, const FileVersion& expected,
                                 const String& path, ErrorPtr* error) {
    auto abandon = [&](FileReplacement outcome) {
        ::unlink(temporary.c_str());
        return outcome;
    };
    if (!fileVersionAtPath(path)) return abandon(FileReplacement::Missing);
    if (!fileHasVersion(path, expected)) return abandon(FileReplacement::Changed);
    if (exchange(temporary, target)) {
        // The temporary name now holds what stood at the path.
        if (fileHasVersion(String(temporary), expected)) return abandon(FileReplacement::Replaced);
        // Changed between the look and the exchange: the other version goes back.
        if (exchange(temporary, target) || ::rename(temporary.c_str(), target.c_str()) == 0) return abandon(FileReplacement::Changed);
        // The other version cannot go back: it stays under the temporary name, never removed.
        return failed(error, errno, path);
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return abandon(failed(error, errno, path));
    // A file system without exchange: the look right before the rename is the guard.
    if (!fileHasVersion(path, expected)) return abandon(FileReplacement::Changed);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return abandon(failed(error, errno, path));
    return FileReplacement::Replaced;
}

}  // namespace

std::optional<FileVersion> fileVersionAtPath(const String& path) {
    auto attributes = FileManager::defaultManager().attributesOfItemAtPath_error(path, nullptr);
    if (!attributes) return std::nullopt;
    // Kept in a local: a lookup returns a temporary value.
    const Id modified = attributes->objectForKey(NSFileModificationDate);
    const Date* date = modified.date();
    if (!date) return std::nullopt;
    return FileVersion{*date, attributes->objectForKey(NSFileSize).unsignedIntegerValue()};
}

bool fileHasVersion(const String& path, const FileVersion& expected) {
    auto found = fileVersionAtPath(path);
    return found && sameVersion(*found, expected);
}

FileReplacement replaceFileAtPath(const String& path, const ReplacementContents& contents, const std::optional<FileVersion>& expected,
                                  UInteger options, ErrorPtr* error) {
    const std::string target = path.UTF8String();
    if (expected && !fileVersionAtPath(path)) return FileReplacement::Missing;
    if (expected && !fileHasVersion(path, *expected)) return FileReplacement::Changed;
    // The temporary file lives in the target's folder so that the final
    // rename stays on one file system and replaces the target in one step.
    const String folder = path.stringByDeletingLastPathComponent();
    std::string temporary = temporaryFilePattern(folder.isEmpty() ? std::string(".") : folder.UTF8String(), cDataAtomicWriteTemporaryPrefix);
    ReplacementDescriptor file{::mkostemp(temporary.data(), O_CLOEXEC)};
    if (file.fd < 0) return failed(error, errno, path);
    auto abandon = [&](FileReplacement outcome) {
        ::unlink(temporary.c_str());
        return outcome;
    };
    if (::fchmod(file.fd, file_writing::modeFor(target, options)) != 0) return abandon(failed(error, errno, path));
    if (contents.bytes) {
        if (int failure = writeAll(file.fd, contents.bytes->bytes(), contents.bytes->vector().size()))
            return abandon(failed(error, failure, path));
    } else {
        bool reading = false;
        if (int failure = copyFile(contents.file, file.fd, reading)) {
            return abandon(reading ? failed(error, failure, contents.file, FileAccess::Reading) : failed(error, failure, path));
        }
    }
    if (::fsync(file.fd) != 0) return abandon(failed(error, errno, path));
    if (expected) return placeIfUnchanged(temporary, target, *expected, path, error);
    if (options & DataWritingWithoutOverwriting) {
        // link() refuses an existing target, so a file created meanwhile is never overwritten.
        if (::link(temporary.c_str(), target.c_str()) != 0) return abandon(failed(error, errno, path));
        return abandon(FileReplacement::Replaced);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) return abandon(failed(error, errno, path));
    return FileReplacement::Replaced;
}

}  // namespace ns
