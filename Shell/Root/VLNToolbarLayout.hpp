// The root toolbar's layout as a pure function of the bar's width: which
// buttons stay, how wide they are and what stands between them. Narrow bars
// (phones upright) spread the buttons with equal fixed gaps between flexible
// ends; wide bars keep the buttons close and push the share and lock buttons
// away from their left neighbours; bars wider than 1025 points centre a
// 1024-point bar between fixed margins.
//
// Worked example: width 320 with the eight buttons: the lock button goes
// (below 375), seven stay, buttons 25 wide in 38-point slots, gap
// (320 - 7 x 38) / 6 = 9, less one: flexible, button, 8, button, …, button, flexible.
#pragma once

#include <string>
#include <vector>

namespace VLNToolbarLayout {

enum class Role { Plain, Share, Lock };

struct Entry {
    enum class Kind { Button, Fixed, Flexible };
    Kind kind = Kind::Button;
    std::size_t button = 0;  // index into the buttons given (Kind::Button)
    double width = 0;        // the button's width or the fixed space's
};

struct Layout {
    double buttonWidth = 0;
    std::vector<Entry> entries;
};

// The entries for a bar `width` points wide over the buttons in order (each
// by its role). Widths below 1 and an empty button list give no entries.
Layout layoutForWidth(double width, const std::vector<Role>& buttons);

// "flexible", "fixed 8" or "NAME 25", one per entry, with the buttons' names.
std::vector<std::string> describe(const Layout& layout, const std::vector<std::string>& names);

}  // namespace VLNToolbarLayout
