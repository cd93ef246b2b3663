// An exclusive advisory lock on a file, held by this process until the
// object goes away: a second process that tries the same file is refused at
// once, or waits until the first lets go. The file is created (owner-only)
// when missing.
//
// Example:
//   ns::FileLock lock(ns::Sandbox::libraryPath().stringByAppendingPathComponent(u"velmora.lock"));
//   if (!lock.held()) return "another run is using this home";
#pragma once

#include "Platform/Foundation/Values/String.hpp"

namespace ns {

class FileLock {
public:
    enum class Busy { Refuse, Wait };
    explicit FileLock(const String& path, Busy busy = Busy::Refuse);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // NO when the file could not be opened, or another process holds the
    // lock and Busy::Refuse was asked.
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace ns
