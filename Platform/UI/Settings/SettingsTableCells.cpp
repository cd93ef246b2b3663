// Settings rows as table cells.
#include "Platform/UI/Settings/SettingsTableCells.hpp"

#include "Platform/UI/ValueControls.hpp"

namespace ui::SettingsTableCells {

namespace {

// Draws a SettingsCell into a pooled table cell in two steps: take a cell from dequeueCell, then
// run fill over it, because a reused cell still carries the look of its previous row.
const ns::String kReuseIdentifier = u"SettingsCell";

}  // namespace

TableViewCellPtr dequeueCell(TableView& table) {
    if (auto cell = table.dequeueReusableCellWithIdentifier(kReuseIdentifier)) return cell;
    return std::make_shared<TableViewCell>(TableViewCellStyle::Value1, kReuseIdentifier);
}

void fill(TableViewCell& cell, const SettingsCell& row) {
    cell.textLabel()->setText(row.title);
    cell.textLabel()->setTextColor(row.textColor);
    cell.detailTextLabel()->setText(row.detailText);
    cell.detailTextLabel()->setFont(row.detailFont);
    cell.detailTextLabel()->setTextColor(row.detailTextColor);
    cell.setBackgroundColor(row.backgroundColor);
    cell.setTintColor(row.tintColor);
    // Drops the accessory view a reused cell may bring along, so a toggle's switch has to be
    // attached after fill, not before.
    cell.setAccessoryView(nullptr);
    cell.setAccessoryType(row.isChecked ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
}

std::shared_ptr<Switch> toggleSwitch(const SettingsCell& row, std::function<void(bool on)> changed) {
    auto toggle = std::make_shared<Switch>();
    toggle->setOn(row.isOn);
    toggle->setAccessibilityLabel(row.title);
    toggle->setOnTintColor(row.tintColor);
    // Added after setOn, so setting the initial state cannot reach `changed`. The switch comes
    // from the handler's argument; capturing `toggle` would make it own itself.
    toggle->addHandler_forControlEvents(
        [changed = std::move(changed)](Control& control) {
            if (auto* flipped = dynamic_cast<Switch*>(&control)) changed(flipped->isOn());
        },
        ControlEventValueChanged);
    return toggle;
}

}  // namespace ui::SettingsTableCells
