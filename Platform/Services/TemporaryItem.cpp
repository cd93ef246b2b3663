#include "Platform/Services/TemporaryItem.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace svc {

TemporaryItem::TemporaryItem(const ns::String& target, ns::ErrorPtr* error) {
    ns::String parent = target.stringByDeletingLastPathComponent();
    std::string pattern = parent.stringByAppendingPathComponent("." + target.lastPathComponent().UTF8String() + ".saving-XXXXXX")
                              .UTF8String();
    if (!::mkdtemp(pattern.data())) {
        if (error) *error = ns::fileErrorForErrno(errno, target, ns::FileAccess::Writing);
        return;
    }
    folder_ = ns::String(pattern);
    item_ = folder_.stringByAppendingPathComponent(target.lastPathComponent());
}

TemporaryItem::~TemporaryItem() {
    if (isValid()) ns::FileManager::defaultManager().removeItemAtPath_error(folder_, nullptr);
}

bool TemporaryItem::moveOnto(const ns::String& target, ns::ErrorPtr* error) {
    const std::string to = target.UTF8String(), from = item_.UTF8String();
    struct stat targetInfo {}, itemInfo {};
    const bool targetExists = ::lstat(to.c_str(), &targetInfo) == 0;
    const bool itemIsFolder = ::lstat(from.c_str(), &itemInfo) == 0 && S_ISDIR(itemInfo.st_mode);
    // Between two non-folders one rename replaces the old item: readers see the
    // old or the new one, never neither.
    if (!targetExists || (!S_ISDIR(targetInfo.st_mode) && !itemIsFolder)) {
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        if (error) *error = ns::fileErrorForErrno(errno, target, ns::FileAccess::Writing);
        return false;
    }
    // A folder on either side: the old item goes aside into the staging folder
    // (removed with it) and comes back if the new one cannot take its place.
    const std::string aside = folder_.stringByAppendingPathComponent(".original").UTF8String();
    if (::rename(to.c_str(), aside.c_str()) != 0) {
        if (error) *error = ns::fileErrorForErrno(errno, target, ns::FileAccess::Writing);
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int failure = errno;
        ::rename(aside.c_str(), to.c_str());
        if (error) *error = ns::fileErrorForErrno(failure, target, ns::FileAccess::Writing);
        return false;
    }
    return true;
}

}  // namespace svc
