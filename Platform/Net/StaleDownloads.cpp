// Download files left in the sandbox's tmp folder by a process that ended
// before handing them over (a kill, a crash). A living transfer holds a lock
// on its file from creation to removal, so a file whose lock can be taken
// belongs to no one.
#include "Platform/Net/Private/TaskCore.hpp"

#include "Platform/Foundation/Services/Sandbox.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace ns::net_detail {

namespace {

// A file this young may have been made a moment ago by a transfer that has
// not taken its lock yet.
const time_t cStaleDownloadSeconds = 10;

bool isDownloadName(const char* name) { return std::string(name).starts_with("download-"); }

}  // namespace

void removeStaleDownloads() {
    const std::string folder = Sandbox::temporaryPath().UTF8String();
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    const time_t now = ::time(nullptr);
    while (dirent* entry = ::readdir(listing)) {
        if (!isDownloadName(entry->d_name)) continue;
        const std::string path = folder + "/" + entry->d_name;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat info{};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && now - info.st_mtime >= cStaleDownloadSeconds &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    ::closedir(listing);
}

}  // namespace ns::net_detail
