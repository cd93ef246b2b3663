#include "Platform/Foundation/Services/TemporaryFiles.hpp"

#include "Platform/Foundation/Values/Data.hpp"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ns {

namespace {

const char* const cOwnedPrefixes[] = {cDownloadTemporaryPrefix, cUploadTemporaryPrefix, cOwnCloudTemporaryPrefix,
                                      cDataAtomicWriteTemporaryPrefix};

// The pid a temporary name carries; 0 when it carries none.
pid_t ownerOf(const std::string& name) {
    for (const std::string prefix : cOwnedPrefixes) {
        if (!name.starts_with(prefix)) continue;
        std::size_t at = prefix.size(), end = at;
        while (end < name.size() && end - at < 10 && name[end] >= '0' && name[end] <= '9') ++end;
        if (end == at || end >= name.size() || name[end] != '-') return 0;
        const long pid = std::stol(name.substr(at, end - at));
        return pid > 0 && pid <= 0x3fffffff ? static_cast<pid_t>(pid) : 0;
    }
    return 0;
}

bool isRunning(pid_t pid) {
    // EPERM: it runs, under another user.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

std::string temporaryFileName(const std::string& prefix) { return prefix + std::to_string(::getpid()) + "-"; }

std::string temporaryFilePattern(const std::string& folder, const std::string& prefix) {
    return folder + "/" + temporaryFileName(prefix) + "XXXXXX";
}

bool isTemporaryFileOfEndedProcess(const std::string& name) {
    const pid_t owner = ownerOf(name);
    return owner != 0 && owner != ::getpid() && !isRunning(owner);
}

void removeTemporaryFilesOfEndedProcesses(const String& folder) {
    const std::string path = folder.UTF8String();
    DIR* listing = ::opendir(path.c_str());
    if (!listing) return;
    while (dirent* entry = ::readdir(listing)) {
        if (!isTemporaryFileOfEndedProcess(entry->d_name)) continue;
        const std::string file = path + "/" + entry->d_name;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat info{};
        // A transfer holds a lock on its download for as long as it runs: a
        // process of another pid space with the same number keeps its file.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(file.c_str());
        ::close(fd);
    }
    ::closedir(listing);
}

}  // namespace ns
