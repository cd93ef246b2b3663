/*
 * Keeps the process's file creation mask in an atomic, so that reading it does not disturb other
 * threads, and takes mode bits off items on disk. The value is read from the system on first need
 * and replaced by setFileCreationMask, so a mask changed by calling umask directly after that is
 * not noticed.
 */
#include "Platform/Foundation/Services/FileCreationMask.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace ns {

namespace {

// Has bits outside 0777, so it cannot equal a mask stored below.
constexpr mode_t cUnknownMask = static_cast<mode_t>(-1);
std::atomic<mode_t> knownMask{cUnknownMask};

// The mask without changing it: umask() can only be read by setting it,
// which would give files other threads create meanwhile the wrong modes.
mode_t readMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // In "Umask:\t0022" the six characters of the label are skipped; strtoul passes over the
        // tab and reads 0022 as octal.
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    return 022;  // the usual default, when the system does not say
}

bool restrictItem(const std::string& path, mode_t mask, ErrorPtr* error) {
    struct stat info;
    // An item that is gone needs no change, and chmod on a link would alter the file it points to.
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return true;
    // Mode 0755 with mask 077 gives 0700. When no bit changes, chmod is not called, so it cannot
    // fail for want of ownership.
    const mode_t wanted = (info.st_mode & 07777) & ~mask;
    if (wanted == (info.st_mode & 07777) || ::chmod(path.c_str(), wanted) == 0) return true;
    if (error) *error = fileErrorForErrno(errno, String(path), FileAccess::Writing);
    return false;
}

}  // namespace

mode_t fileCreationMask() {
    mode_t mask = knownMask.load();
    if (mask == cUnknownMask) {
        mask = readMask();
        knownMask.store(mask);
    }
    return mask;
}

void setFileCreationMask(mode_t mask) {
    ::umask(mask & 0777);
    knownMask.store(mask & 0777);
}

void makeNewFilesOwnerOnly() { setFileCreationMask(077); }

mode_t newFileMode() { return 0666 & ~fileCreationMask(); }

bool applyFileCreationMask(const String& path, ErrorPtr* error) { return removeModes(path, fileCreationMask(), error); }

bool removeModes(const String& path, mode_t mask, ErrorPtr* error) {
    const std::string top = path.UTF8String();
    if (!restrictItem(top, mask, error)) return false;
    std::error_code failure;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(top, failure))) return true;
    // The iterator does not enter linked folders by default, so the walk stays inside this one.
    std::filesystem::recursive_directory_iterator it(top, failure);
    for (; !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure))
        if (!restrictItem(it->path().string(), mask, error)) return false;
    if (failure && error) *error = fileErrorForErrno(failure.value(), path, FileAccess::Writing);
    return !failure;
}

}  // namespace ns
