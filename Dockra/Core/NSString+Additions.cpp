#include "Dockra/Core/NSString+Additions.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"


namespace NSString_Additions {

std::optional<ns::String> randomTempPath() {
    const ns::String folder = ns::Sandbox::temporaryPath();
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(folder, true, nullptr);
    // A time-based name collides when two callers ask within one microsecond,
    // so the name is made unique by creating the file.
    return ns::FileManager::defaultManager().createUniqueFileInDirectory_namePrefix(folder, u"dx-temp-");
}

ns::String documentsDirectoryPath() {
    return ns::Sandbox::documentsPath();
}

}  // namespace NSString_Additions
