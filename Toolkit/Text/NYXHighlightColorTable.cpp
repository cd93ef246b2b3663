// The highlight colour table.
#include "Toolkit/Text/NYXHighlightColorTable.hpp"


const std::vector<ui::ColorPtr>& NYXHighlightColorTable() {
    static const std::vector<ui::ColorPtr> table{
        ui::Color::colorWithRed_green_blue_alpha(0, 0, 0, 1),
        ui::Color::colorWithRed_green_blue_alpha(0.91, 0.941, 0.075, 0.75),
        ui::Color::colorWithRed_green_blue_alpha(0.075, 0.941, 0.075, 0.75),
        ui::Color::colorWithRed_green_blue_alpha(0.075, 0.91, 0.941, 0.75),
    };
    return table;
}

int NYXHighlightIndexOfColor(const ui::Color& color) {
    const auto& table = NYXHighlightColorTable();
    // The platform's equality, alpha included: a half-transparent green is
    // no green of the table (the hex comparison drops alpha).
    if (color.isEqualToColor(*table[2])) return 2;
    if (color.isEqualToColor(*table[3])) return 3;
    return 1;
}
