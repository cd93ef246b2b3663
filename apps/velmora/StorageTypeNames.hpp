// The storage types by the short names the commands take ("local", "webdav",
// "icloud-drive" …), and comma-separated lists of them.
#pragma once

#include "Dockra/Core/DXStorageTypes.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Nil for a name no storage type has.
std::optional<DXStorageType> typeNamed(const std::string& name);
// The short name of the type (the type's own name for one without).
std::string nameOfType(const DXStorageType& type);
// The non-empty parts of "a,b,,c".
std::vector<std::string> splitList(const std::string& text);

}  // namespace velmora
