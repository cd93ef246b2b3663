// The table cells of the settings screens: a settings row (title, detail,
// fonts and colours as the hooks made them) drawn into a reusable cell, and
// the switch of a toggle row.
#pragma once

#include "Platform/UI/Settings/SettingsListController.hpp"
#include "Platform/UI/TableView.hpp"

#include <functional>

namespace ui {

class Switch;

namespace SettingsTableCells {

// A cell of the table's pool, else a new one (title with its value on the right).
TableViewCellPtr dequeueCell(TableView& table);
// Puts the row's texts, fonts and colours on the cell; no accessory.
void fill(TableViewCell& cell, const SettingsCell& row);
// The switch of a toggle row, on as the row is; flipping it calls `changed` with its new state.
std::shared_ptr<Switch> toggleSwitch(const SettingsCell& row, std::function<void(bool on)> changed);

}  // namespace SettingsTableCells

}  // namespace ui
