// Where a path of the local storage leads: relative paths resolved by their
// names, kept inside Documents, and kept out of the items the app keeps for
// itself there (the stores, the backup copies and the other folders and files
// the library's options hide), by their names and, with every symbolic link
// followed, by where the path really leads. Used by the local storage's
// operations (DXLocalStorageRequest::absolutePath) and its listings.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>

namespace DXLocalStoragePaths {

// "." and empty components dropped and each ".." taking back the component
// before it, so that ".", "./." or "sub/../." name the folder they stand for;
// nil when a ".." would climb above Documents.
std::optional<ns::String> resolvedRelativePath(const ns::String& path);

// Whether the item at `absolute` (named `relative` inside Documents) is a
// link, or lies behind one, that leads into the app's own data while its
// names do not: a listing leaves such an item out.
bool isLinkIntoPrivateItem(const ns::String& relative, const ns::String& absolute);

}  // namespace DXLocalStoragePaths
