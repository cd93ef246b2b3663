// The library's path helpers (the string category NSString(Additions)).
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>

namespace NSString_Additions {

// A new, empty file "dx-temp-XXXXXX" with a unique name inside the app's own
// temporary folder (readable by the owner only), for the caller to fill and
// remove. Nil when the folder cannot hold a new file.
std::optional<ns::String> randomTempPath();
// The Documents folder of the app's sandbox.
ns::String documentsDirectoryPath();

}  // namespace NSString_Additions
