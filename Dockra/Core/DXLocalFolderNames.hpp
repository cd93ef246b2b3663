// The names in a folder of the local storage as the file system holds them:
// bytes, which need not be UTF-8. A name that is no UTF-8 cannot be reached
// through a path of text, yet it is listed rather than silently left out:
// its valid runs stay as they are and every other byte shows as "\xNN".
//
// Example:
//   for (const DXLocalFolderName& entry : *DXLocalFolderNames(folder, &error))
//       if (!entry.reachable) …  // shown, but no operation can name it
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <string>
#include <vector>

struct DXLocalFolderName {
    ns::String name;       // the name, or its escaped form when it is no UTF-8
    std::string bytes;     // the name as the file system holds it
    bool reachable = true; // the name is UTF-8, so a path of text names the item
};

// The names in the folder, sorted by their text; nil and the reading error
// when the folder cannot be read.
std::optional<std::vector<DXLocalFolderName>> DXLocalFolderNames(const ns::String& folder, ns::ErrorPtr* error);

// The bytes as text: runs of valid UTF-8 as they are, every other byte as "\xNN".
ns::String DXEscapedFileSystemName(const std::string& bytes);
