#include "Platform/Foundation/Values/LogFile.hpp"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ns {

LogFile::LogFile(std::string path, size_t maximumBytes, int keep)
    : path_(std::move(path)), maximumBytes_(maximumBytes), keep_(keep < 1 ? 1 : keep) {}

LogFile::~LogFile() { closeFile(); }

std::string LogFile::rotatedPath(int index) const {
    return index == 0 ? path_ : path_ + "." + std::to_string(index);
}

void LogFile::rotate() {
    // Renames only: a writer in another process that still holds the old
    // file finishes its line there, in what is now "<name>.1".
    std::remove(rotatedPath(keep_ - 1).c_str());
    for (int index = keep_ - 2; index >= 0; --index)
        std::rename(rotatedPath(index).c_str(), rotatedPath(index + 1).c_str());
}

void LogFile::prepareForLine(size_t incoming) {
    // One look at the path per line (instead of an open and a close): it
    // gives the size every writer has reached and tells whether the open
    // file is still the one there.
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) {
        closeFile();  // removed: the line goes to a new file
        return;
    }
    if (fd_ >= 0 && (info.st_dev != device_ || info.st_ino != inode_)) closeFile();
    if (static_cast<size_t>(info.st_size) + incoming <= maximumBytes_ || info.st_size == 0) return;
    rotate();
    closeFile();
}

bool LogFile::openFile() {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    struct stat info {};
    if (::fstat(fd_, &info) == 0) {
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
    return true;
}

void LogFile::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void LogFile::append(const std::string& line) {
    std::string text = line;
    if (text.empty() || text.back() != '\n') text.push_back('\n');
    std::lock_guard lock(mutex_);
    prepareForLine(text.size());
    if (fd_ < 0 && !openFile()) return;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
}

std::vector<std::string> LogFile::lines() const {
    std::vector<std::string> out;
    for (int index = keep_ - 1; index >= 0; --index) {
        std::ifstream in(rotatedPath(index), std::ios::binary);
        for (std::string line; std::getline(in, line);) out.push_back(line);
    }
    return out;
}

}  // namespace ns
