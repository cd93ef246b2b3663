// URL additions: values of query items (the callback-URL actions read their
// parameters with these).
#pragma once

#include "Platform/Foundation/Services/URL.hpp"

#include <optional>

namespace NSURL_NYXAdditions {

// The value of the first item named exactly `name`; nil when none or valueless.
std::optional<ns::String> valueForQueryItemWithName(const ns::URL& self, const ns::String& name);
// "true"/"yes" give true, "false"/"no" false (any case); anything else the default.
bool boolValueForQueryItemWithName_defaultValue(const ns::URL& self, const ns::String& name, bool defaultValue);
// Nil when the item is missing or its value is no valid URL.
ns::URLPtr URLValueForQueryItemWithName(const ns::URL& self, const ns::String& name);

}  // namespace NSURL_NYXAdditions
