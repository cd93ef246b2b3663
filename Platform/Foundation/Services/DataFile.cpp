// Reading data from files and writing it back: plain, atomic (a temporary
// file beside the target renamed over it) and protected (mode 0600).
#include "Platform/Foundation/Values/Data.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/FileReplacement.hpp"
#include "Platform/Foundation/Values/LargeBuffer.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ns {

namespace {

// Closes the descriptor when the scope ends, whichever way it ends.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() { if (fd >= 0) ::close(fd); }
};

bool fail(ErrorPtr* error, int errorNumber, const String& path, FileAccess access) {
    if (error) *error = fileErrorForErrno(errorNumber, path, access);
    return false;
}

}  // namespace

std::optional<Data> Data::dataWithContentsOfFile_error(const String& path, ErrorPtr* error) {
    FileDescriptor file{::open(path.UTF8String().c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        fail(error, errno, path, FileAccess::Reading);
        return std::nullopt;
    }
    struct stat info;
    if (::fstat(file.fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        fail(error, S_ISDIR(info.st_mode) ? EISDIR : errno, path, FileAccess::Reading);
        return std::nullopt;
    }
    // Room for the whole file is reserved and mapped at once; the bytes pass
    // through a small buffer that stays in the cache, so that the large one
    // is written once (reading straight into it would need it zero-filled
    // first). A file that grows while it is read simply grows the buffer.
    std::vector<std::uint8_t> bytes;
    reserveLargeBuffer(bytes, static_cast<size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            fail(error, errno, path, FileAccess::Reading);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return Data(std::move(bytes));
}

bool Data::writeToFile_options_error(const String& path, UInteger options, ErrorPtr* error) const {
    const std::string target = path.UTF8String();
    const mode_t mode = file_writing::modeFor(target, options);
    const bool keepExisting = options & DataWritingWithoutOverwriting;

    if (!(options & DataWritingAtomic)) {
        const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (keepExisting ? O_EXCL : 0);
        FileDescriptor file{::open(target.c_str(), flags, mode)};
        if (file.fd < 0) return fail(error, errno, path, FileAccess::Writing);
        if (::fchmod(file.fd, mode) != 0) return fail(error, errno, path, FileAccess::Writing);
        if (int failure = file_writing::writeAll(file.fd, bytes(), vector().size())) return fail(error, failure, path, FileAccess::Writing);
        return true;
    }

    return replaceFileAtPath(path, *this, std::nullopt, options, error) == FileReplacement::Replaced;
}

bool Data::writeToFile_atomically(const String& path, bool atomically) const {
    return writeToFile_options_error(path, atomically ? UInteger{DataWritingAtomic} : UInteger{0}, nullptr);
}

}  // namespace ns
