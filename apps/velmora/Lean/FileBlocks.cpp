/*
 * Hands out a regular file's bytes in order, counting down from the size seen at opening. The
 * object owns the descriptor, and a move passes both on.
 */
#include "apps/velmora/Lean/FileBlocks.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velmora {

std::optional<FileBlocks> FileBlocks::open(const std::string& path, std::uintmax_t maximumBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<std::uintmax_t>(info.st_size) > maximumBytes) {
        ::close(fd);
        return std::nullopt;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return FileBlocks(fd, static_cast<std::uintmax_t>(info.st_size));
}

FileBlocks::FileBlocks(FileBlocks&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), left_(std::exchange(other.left_, 0)) {}

FileBlocks::~FileBlocks() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::ptrdiff_t FileBlocks::read(char* into, std::size_t size) {
    // With 100 bytes and blocks of 64, the reads ask for 64, then 36, then return 0 without a
    // system call.
    size = static_cast<std::size_t>(std::min<std::uintmax_t>(size, left_));
    if (size == 0) return 0;
    ssize_t got;
    do got = ::read(descriptor_, into, size);
    while (got < 0 && errno == EINTR);
    // Bytes are still due here, so an early end of file counts as failure, not as a normal end.
    if (got <= 0) return -1;
    left_ -= static_cast<std::uintmax_t>(got);
    return got;
}

}  // namespace velmora
