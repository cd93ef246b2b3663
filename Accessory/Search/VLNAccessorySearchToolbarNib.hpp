// The interface file of the search row, "VLNAccessorySearchToolbar", as a
// code-registered nib: a view whose first subview is the template toolbar.
#pragma once

namespace VLNAccessorySearchToolbarNib {

// Widths of the field items and the switch label in the file.
inline constexpr double cSearchFieldWidth = 300;
inline constexpr double cReplaceFieldWidth = 300;
inline constexpr double cSwitchWidth = 100;

// Registers the file once; later calls do nothing.
void registerNib();

}  // namespace VLNAccessorySearchToolbarNib
