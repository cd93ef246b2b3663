// The file lock over flock(2).
#include "Platform/Foundation/Services/FileLock.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ns {

FileLock::FileLock(const String& path, Busy busy) {
    fd_ = ::open(path.UTF8String().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    const int operation = busy == Busy::Wait ? LOCK_EX : LOCK_EX | LOCK_NB;
    int result = 0;
    do {
        // A signal can interrupt the wait, so EINTR tries again. Any other failure closes the
        // file, which makes held() answer false.
        result = ::flock(fd_, operation);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock() {
    // Closing the descriptor also gives up the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace ns
