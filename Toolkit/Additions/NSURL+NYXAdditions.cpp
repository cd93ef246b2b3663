// Query-item values of a URL.
#include "Toolkit/Additions/NSURL+NYXAdditions.hpp"

#include "Platform/Foundation/Services/URLComponents.hpp"

namespace NSURL_NYXAdditions {

// Reads URL parameters by splitting the absolute string into components and scanning the query
// items in order. The boolean and URL readers both build on this lookup, so they share its rule
// that the first matching name decides: "a=1&a=2" gives "1" for "a".
std::optional<ns::String> valueForQueryItemWithName(const ns::URL& self, const ns::String& name) {
    auto components = ns::URLComponents::componentsWithString(self.absoluteString());
    if (!components) return std::nullopt;
    auto items = components->queryItems();
    if (!items) return std::nullopt;
    for (const auto& item : *items) {
        if (item.name == name) return item.value;
    }
    return std::nullopt;
}

bool boolValueForQueryItemWithName_defaultValue(const ns::URL& self, const ns::String& name, bool defaultValue) {
    auto value = valueForQueryItemWithName(self, name);
    if (!value) return defaultValue;
    // Only the value is compared without regard to case; the item's name must match exactly. A
    // value such as "1" falls through to the default.
    ns::String lower = value->lowercaseString();
    if (lower == u"true" || lower == u"yes") return true;
    if (lower == u"false" || lower == u"no") return false;
    return defaultValue;
}

ns::URLPtr URLValueForQueryItemWithName(const ns::URL& self, const ns::String& name) {
    auto value = valueForQueryItemWithName(self, name);
    if (!value) return nullptr;
    return ns::URL::URLWithString(*value);
}

}  // namespace NSURL_NYXAdditions
