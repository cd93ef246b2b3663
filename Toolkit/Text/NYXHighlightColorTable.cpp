// The highlight colour table.
#include "Toolkit/Text/NYXHighlightColorTable.hpp"

#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"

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
    if (UIColor_NYXAdditions::isEqualToColor(color, *table[2])) return 2;
    if (UIColor_NYXAdditions::isEqualToColor(color, *table[3])) return 3;
    return 1;
}
