#include "Platform/Services/TemporaryItem.hpp"

#include "Platform/Foundation/FileManager.hpp"

#include <cerrno>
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
    auto& files = ns::FileManager::defaultManager();
    struct stat info {};
    if (::lstat(target.UTF8String().c_str(), &info) == 0) return files.replaceItemAtPath_withItemAtPath_error(target, item_, error);
    return files.moveItemAtPath_toPath_error(item_, target, error);
}

}  // namespace svc
