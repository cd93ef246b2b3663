// Theme colours on the settings rows and lists.
#include "Shell/Root/VLNSettingsTheming.hpp"

#include "Platform/UI/View.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

namespace VLNSettingsTheming {

// Copies colours from the shared theme manager's current theme onto a cell or a list's view. The
// theme is looked up on each call and not kept, so calling again after a theme change applies the
// new colours.
void colourCell(ui::SettingsCell& cell) {
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    if (!theme) return;
    // Group titles return early, leaving their detail, background and tint colours as they came.
    if (cell.type == ui::SettingsRowType::Group) {
        cell.textColor = theme->pTableViewSectionHeaderTextColor();
        return;
    }
    cell.textColor = theme->pTableViewCellTextColor();
    cell.detailTextColor = theme->pTableViewCellDetailTextColor();
    cell.backgroundColor = theme->pTableViewCellBackgroundColor();
    cell.tintColor = theme->pTableViewCellTintColor();
}

void colourList(ui::ViewController& list) {
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    if (!theme) return;
    // The settings lists are grouped tables.
    list.view()->setBackgroundColor(theme->pTableViewBackgroundColor());
    list.view()->setNeedsDisplay();
}

}  // namespace VLNSettingsTheming
