// Items of the local storage named on the command line by paths relative to
// Documents, and their description as JSON rows.
#pragma once

#include "Dockra/Core/DXFile.hpp"

#include <optional>
#include <string>

namespace velmora {

// The path without leading and trailing slashes.
ns::String relativePath(const std::string& path);
// The relative path of a file inside the home's Documents (links resolved), else nil.
std::optional<ns::String> pathInDocuments(const std::string& path);
// The item at a relative path, with its parent chain up to the storage's root.
DXFolderPtr folderAt(const ns::String& relative);
DXFilePtr fileAt(const ns::String& relative);
// Whether a folder exists at the relative path.
bool isFolder(const ns::String& relative);
// Name, paths, kind, and for files size and dates.
ns::Dictionary describe(const ns::Id& item);

}  // namespace velmora
