/*
 * Settles which home folder the process uses, creates the app's folders and can close them to
 * other users. A home set by the caller wins over the one derived from the environment and is kept
 * in one optional behind a mutex. The folder work reports the first failure as an ErrorPtr, with
 * null for success.
 */
#include "Platform/Foundation/Services/Sandbox.hpp"

#include "Platform/Foundation/Services/FileCreationMask.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <cerrno>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace ns {

namespace {
std::mutex homeMutex;
std::optional<String>& homeStorage() {
    static std::optional<String> home;
    return home;
}
}  // namespace

void Sandbox::setHome(const String& home) {
    std::lock_guard lock(homeMutex);
    homeStorage() = home;
}

// Returns a copy made under the lock. The environment is read anew on each call while no home is
// set.
String Sandbox::home() {
    {
        std::lock_guard lock(homeMutex);
        if (homeStorage()) return *homeStorage();
    }
    return defaultHome();
}

String Sandbox::defaultHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty variable counts as unset. XDG_DATA_HOME=/data gives /data/velmora.
    if (xdg && *xdg) return String(xdg).stringByAppendingPathComponent("velmora");
    const char* user = std::getenv("HOME");
    String base = user && *user ? String(user) : String("/tmp");
    return base.stringByAppendingPathComponent(".local/share/velmora");
}

ErrorPtr Sandbox::createFolders() {
    for (const String& path : {documentsPath(), cachesPath(), temporaryPath(), preferencesPath(), appGroupPreferencesPath()}) {
        std::error_code error;
        // A folder that already exists is no error, so repeated calls do no harm.
        std::filesystem::create_directories(path.UTF8String(), error);
        if (error) return Error::posixError(error.value(), path);
    }
    return nullptr;
}

ErrorPtr Sandbox::restrictToOwner() {
    const std::string top = home().UTF8String();
    struct stat info;
    if (::stat(top.c_str(), &info) != 0) return Error::posixError(errno, home());
    // No group or other bits on the top folder means the work is done. That holds because its own
    // mode is changed last: after a failure further down, the next call starts over.
    if ((info.st_mode & 077) == 0) return nullptr;
    ErrorPtr error;
    for (const String& folder : {documentsPath(), libraryPath(), temporaryPath(), appGroupContainerPath(), ubiquityContainerPath(),
                                 home().stringByAppendingPathComponent(u"System")}) {
        struct stat folderInfo;
        // Folders that do not exist yet are skipped.
        if (::lstat(folder.UTF8String().c_str(), &folderInfo) != 0) continue;
        if (!removeModes(folder, 077, &error)) return error;
    }
    // Keeps the owner's bits and clears the rest: 0755 becomes 0700.
    if (::chmod(top.c_str(), info.st_mode & 07700) != 0) return Error::posixError(errno, home());
    return nullptr;
}

bool Sandbox::isUbiquityAvailable() {
    std::error_code error;
    return std::filesystem::is_directory(ubiquityContainerPath().UTF8String(), error);
}

// Availability is simply whether the container folder exists, so switching it off deletes the
// folder with everything in it.
ErrorPtr Sandbox::setUbiquityAvailable(bool available) {
    std::error_code error;
    const std::string path = ubiquityContainerPath().UTF8String();
    if (available) std::filesystem::create_directories(path, error);
    else std::filesystem::remove_all(path, error);
    return error ? Error::posixError(error.value(), ubiquityContainerPath()) : nullptr;
}

}  // namespace ns
