/*
 * Builds the format strings that the log templates pass to ns::Log. A storage type is first mapped
 * to a tag, and the caller's format is inserted behind the prefix with its placeholders intact.
 */
#include "Dockra/Core/DXLog.hpp"

#include "Platform/Foundation/Values/Format.hpp"

#include <utility>

namespace {
const ns::String kLibraryName = u"Dockra";
}

ns::String DXLogTagForStorageType(const std::optional<DXStorageType>& type) {
    if (!type || type->isEmpty()) return u"nil";
    // Holds the addresses of the type constants, not copies of their values.
    static const std::pair<const DXStorageType*, const char16_t*> tags[] = {
        {&DXStorageTypeBox, u"Box"},         {&DXStorageTypeDropbox, u"Dropbox"},
        {&DXStorageTypeEvernote, u"Evernote"}, {&DXStorageTypeGoogleDrive, u"GoogleDrive"},
        {&DXStorageTypeICloud, u"iCloud"},   {&DXStorageTypeICloudDrive, u"iCloudDrive"},
        {&DXStorageTypeLocal, u"Local"},     {&DXStorageTypeOneDrive, u"OneDrive"},
        {&DXStorageTypeOwnCloud, u"ownCloud"},
    };
    for (const auto& [known, tag] : tags) {
        if (*known == *type) return tag;
    }
    return *type;
}

namespace dockra_log {

ns::String prefixedFormat(const ns::String& format) {
    return ns::stringWithFormat("[%@] %@", kLibraryName, format);
}

ns::String prefixedFormat(const std::optional<DXStorageType>& type, const ns::String& format) {
    // The result is formatted once more by ns::Log, so a type "a%@b" becomes "a%%@b" here and
    // prints as "a%@b" without consuming an argument.
    const ns::String tag = DXLogTagForStorageType(type).stringByReplacingOccurrencesOfString_withString("%", "%%");
    return ns::stringWithFormat("[%@][%@] %@", kLibraryName, tag, format);
}

}  // namespace dockra_log
