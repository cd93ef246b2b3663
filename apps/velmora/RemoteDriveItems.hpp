// What the storage commands do differently on Google Drive: an item
// addressed by its id ("id:X", for a name two children share), the
// description with "version" (modifiedTime) and "id", and an expected
// version for put.
#pragma once

#include "Dockra/Core/DXFile.hpp"
#include "Dockra/Providers/DXDisplayPathResolver.hpp"

#include <string>

namespace velmora {

inline constexpr const char* cDriveIdPrefix = "id:";

// Looks the id up (a trashed or missing item is error 6); the parent is the root folder.
void resolveDriveId(const std::string& id, DXDisplayPathResolver::Completion completion);
ns::Dictionary describeDriveItem(const ns::Id& item);
// The upload then refuses unless the file still has this modifiedTime.
void setDriveExpectedVersion(DXFile& file, const std::string& version);

}  // namespace velmora
