// Plain system calls that are safe inside a signal handler.
#include "Platform/Foundation/Services/RawFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ns::RawFile {

namespace {

// A single write may take only part of the bytes, so the loop goes on from where the last one
// stopped.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        // A signal that arrives before anything is written is no failure; the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool writeWhole(const char* path, const std::uint8_t* bytes, std::size_t length, unsigned mode) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    // The fsync is skipped once a write has failed.
    const bool written = writeAll(fd, bytes, length) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when writing failed.
    return ::close(fd) == 0 && written;
}

NewFile writeNew(const char* path, const std::uint8_t* bytes, std::size_t length, unsigned mode) {
    // O_EXCL makes the check for the name and the creation one step, so two processes cannot both
    // create the file.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return errno == EEXIST ? NewFile::Exists : NewFile::Failed;
    const bool written = writeAll(fd, bytes, length) && ::fsync(fd) == 0;
    // Past this point the file is one this call created itself, so removing it touches nobody
    // else's.
    if (::close(fd) == 0 && written) return NewFile::Written;
    ::unlink(path);
    return NewFile::Failed;
}

void writeToStandardError(const char* text) {
    writeAll(STDERR_FILENO, reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

}  // namespace ns::RawFile
