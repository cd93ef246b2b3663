// What the folder browser makes of a listing: the filter (names beginning
// with "." and hidden local paths go), the sort (by name as people read
// numbers: the platform collator with numbers as numbers at secondary strength, so
// case does not order names; one sort key per item, so ten thousand items
// sort in n log n comparisons of bytes), and the texts of a row: the name
// made safe to show and the detail of date and size.
#pragma once

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Id.hpp"

namespace DXFolderListing {

// The items that are shown, in their order.
ns::Array filteredChildren(const ns::Array& items);
// The items sorted by name, ascending; files and folders mixed; stable for equal names.
ns::Array sortedChildren(const ns::Array& items);
// Whether `a` sorts before `b`.
bool namesAscending(const ns::String& a, const ns::String& b);

// The name as shown, through the one display filter of names from outside
// (NSString+NYXAdditions_Display.hpp): control characters become U+FFFD,
// directional formatting is dropped, so a name from a hostile server cannot
// disguise itself (the item keeps its real name).
ns::String displayName(const ns::String& name);
// A byte count in units of 1024: "Zero KB", "1 byte", "512 bytes", "2 KB", "1.5 MB", "2.25 GB".
ns::String byteCountString(ns::UInteger bytes);
// "%@ - %@" of the short date and time and the size when the size is known, else the date alone.
ns::String detailText(const std::optional<ns::Date>& modified, const std::optional<ns::UInteger>& size);

}  // namespace DXFolderListing
