/*
 * Maps a whole regular file read-only into memory and owns the mapping through a movable object.
 * FileBytes::read opens, checks and maps the file; the destructor or a move assignment unmaps it.
 * Touching pages beyond the end of a file that shrank raises SIGBUS, so each successful read also
 * prepares a message and installs a handler that prints it and ends the process with status 1.
 * Message and handler belong to the whole process: with several files mapped, the message names
 * the one read last.
 */
#include "apps/velmora/Quick/FileBytes.hpp"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velmora {

namespace {

// The message for a mapped file that shrank under the reader, made before
// the signal can come: a handler may only write and exit.
char gShrunkMessage[512];
std::size_t gShrunkLength = 0;

void onFileShrunk(int) {
    if (::write(STDERR_FILENO, gShrunkMessage, gShrunkLength) < 0) {
        // Nothing more can be said from here.
    }
    ::_exit(1);
}

void reportShrinkingOf(const std::string& path) {
    const std::string message = "velmora: " + path + " changed while it was read\n";
    // A long path is cut to fit the buffer. The length is kept apart, so no terminator is needed.
    gShrunkLength = std::min(message.size(), sizeof gShrunkMessage);
    std::memcpy(gShrunkMessage, message.data(), gShrunkLength);
    struct sigaction action {};
    action.sa_handler = onFileShrunk;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

}  // namespace

// Returns nullopt for a path that cannot be opened, a folder or device, a file over the limit, and
// an empty file, which mmap would refuse because of its zero length.
std::optional<FileBytes> FileBytes::read(const std::string& path, std::uintmax_t maximumBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info;
    void* start = MAP_FAILED;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<std::uintmax_t>(info.st_size) <= maximumBytes) {
        // MAP_POPULATE reads the pages in ahead of use. The mapping outlives the descriptor, which
        // can therefore be closed right after.
        start = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    }
    ::close(fd);
    if (start == MAP_FAILED) return std::nullopt;
    reportShrinkingOf(path);
    return FileBytes(start, static_cast<std::size_t>(info.st_size));
}

// The source is left with a null start, so its destructor does not unmap what the new object now
// owns.
FileBytes::FileBytes(FileBytes&& other) noexcept
    : start_(std::exchange(other.start_, nullptr)), size_(std::exchange(other.size_, 0)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    // The old mapping is released before the new one is taken. Without the self check, an object
    // assigned to itself would unmap its own bytes.
    if (this != &other) {
        if (start_) ::munmap(start_, size_);
        start_ = std::exchange(other.start_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

FileBytes::~FileBytes() {
    if (start_) ::munmap(start_, size_);
}

}  // namespace velmora
