// The share extension's choice of suite by its own bundle identifier.
#include "Shell/AppGroup/VLNAppGroup.hpp"

#include "Platform/Foundation/Values/Log.hpp"

namespace VLNAppGroup {

// Builds the two accepted identifiers from the shared prefix and, when one equals the given
// identifier as a whole, returns it with "group." in front; an identifier that merely starts or
// ends like one gets no suite.
std::optional<ns::String> suiteNameForShareExtensionBundleIdentifier(const ns::String& bundleIdentifier) {
    for (const char16_t* edition : {u".VLN.ShareExtension", u".QW.ShareExtension"}) {
        const ns::String identifier = cVLNReverseDNSPrefix.stringByAppendingString(edition);
        if (bundleIdentifier == identifier) return ns::String(u"group.").stringByAppendingString(identifier);
    }
    ns::Log("Could not determine suite name for initializing User Defaults for bundle ID = %@", bundleIdentifier);
    return std::nullopt;
}

}  // namespace VLNAppGroup
