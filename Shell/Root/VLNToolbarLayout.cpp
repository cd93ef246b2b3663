// The toolbar layout arithmetic.
#include "Shell/Root/VLNToolbarLayout.hpp"

#include <cmath>
#include <cstdio>

namespace VLNToolbarLayout {

namespace {

// Turns a bar width and button roles into an ordered list of entries, without keeping state
// between calls. Buttons that don't fit are dropped first, then the leftover width is shared out
// as a gap, and the narrow or the wide branch adjusts that gap and writes the entries. Outer
// margins come last, around the finished row.
constexpr double cNarrowWidth = 440;    // below: small buttons, fixed gaps, flexible ends
constexpr double cLockWidth = 375;      // below: no room for the lock button
constexpr double cCentredWidth = 1025;  // above: a 1024-point bar between margins
constexpr double cSlotMargin = 13;
constexpr double cMaximumGap = 25;

// Adding 0.0 turns a negative zero into plain zero, so -0.001 prints as "0" and not "-0".
std::string formatWidth(double width) {
    char text[32];
    // Hundredths are enough for points; 0.4 in single precision leaves crumbs.
    std::snprintf(text, sizeof text, "%g", std::round(width * 100) / 100 + 0.0);
    return text;
}

}  // namespace

Layout layoutForWidth(double width, const std::vector<Role>& buttons) {
    Layout layout;
    // Written as a negation so that NaN also ends here.
    if (!(width >= 1)) return layout;
    std::vector<std::size_t> kept;
    // Original indices are kept, so an entry still points into the caller's list after the lock
    // button is dropped.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (!(width < cLockWidth && buttons[i] == Role::Lock)) kept.push_back(i);
    if (kept.empty()) return layout;
    const double n = static_cast<double>(kept.size());
    const double b = width < cNarrowWidth ? 25 : 31;
    const double c = b + cSlotMargin;
    layout.buttonWidth = b;
    // One button alone has no gap to share.
    double gap = kept.size() > 1 ? (width - c * n) / (n - 1) : 0;
    auto button = [&](std::size_t index) { return Entry{Entry::Kind::Button, index, b}; };
    if (width < cNarrowWidth) {
        // At 375 all eight buttons stay: (375 - 8 x 38) / 7 = 10.14, less one and rounded down
        // gives 9. A single button gets -1 here, but no gap entry is written for it.
        gap = std::floor(static_cast<float>(gap - 1));
        layout.entries.push_back({Entry::Kind::Flexible, 0, 0});
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (i > 0) layout.entries.push_back({Entry::Kind::Fixed, 0, gap});
            layout.entries.push_back(button(kept[i]));
        }
        layout.entries.push_back({Entry::Kind::Flexible, 0, 0});
        return layout;
    }
    const double share = static_cast<float>(0.4) * width;
    // Four slots and three gaps may take at most 0.4 of the bar. At 480 with eight buttons the
    // even gap is 18.29, and 176 + 54.86 exceeds 192, so the gap becomes (192 - 176) / 3 = 5.33.
    // At 768 the same sum gives 43.7, cut to 25.
    if (4 * c + 3 * gap > share) {
        gap = (share - 4 * c) / 3;
        if (gap > cMaximumGap) gap = cMaximumGap;
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) {
            const Role role = buttons[kept[i]];
            if (role == Role::Share || role == Role::Lock)
                layout.entries.push_back({Entry::Kind::Flexible, 0, 0});
            else
                layout.entries.push_back({Entry::Kind::Fixed, 0, gap});
        }
        layout.entries.push_back(button(kept[i]));
    }
    // A width of 1100 gives 38 points on either side.
    if (width > cCentredWidth) {
        const double margin = (width - 1024) / 2;
        layout.entries.insert(layout.entries.begin(), Entry{Entry::Kind::Fixed, 0, margin});
        layout.entries.push_back({Entry::Kind::Fixed, 0, margin});
    }
    return layout;
}

std::vector<std::string> describe(const Layout& layout, const std::vector<std::string>& names) {
    std::vector<std::string> lines;
    for (const auto& entry : layout.entries) {
        switch (entry.kind) {
        case Entry::Kind::Flexible: lines.push_back("flexible"); break;
        case Entry::Kind::Fixed: lines.push_back("fixed " + formatWidth(entry.width)); break;
        case Entry::Kind::Button:
            lines.push_back((entry.button < names.size() ? names[entry.button] : "button") + " " + formatWidth(entry.width));
            break;
        }
    }
    return lines;
}

}  // namespace VLNToolbarLayout
