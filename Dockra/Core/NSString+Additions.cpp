#include "Dockra/Core/NSString+Additions.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"

#include <cstdlib>
#include <unistd.h>

namespace NSString_Additions {

std::optional<ns::String> randomTempPath() {
    const ns::String folder = ns::Sandbox::temporaryPath();
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(folder, true, nullptr);
    // A time-based name collides when two callers ask within one microsecond,
    // so the name is made unique by creating the file.
    std::string pattern = folder.stringByAppendingPathComponent("dx-temp-XXXXXX").UTF8String();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return ns::String(pattern);
}

ns::String documentsDirectoryPath() {
    return ns::Sandbox::documentsPath();
}

}  // namespace NSString_Additions
