// The value list of a multi-value settings row.
#include "Platform/UI/Settings/SettingsValueListController.hpp"

#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/Settings/SettingsTableCells.hpp"

namespace ui {

// Shows the choices of one multi-value row and writes the picked one back through the settings
// list. The specifier is a copy, while the list is held weakly, so every use locks it first and
// copes with it being gone. Drawing goes through cells(), which reads the current value afresh; a
// tap goes through selectValueAtIndex, which stores first and then pops.
SettingsValueListController::SettingsValueListController(std::weak_ptr<SettingsListController> list,
                                                         SettingsSpecifier specifier)
    : TableViewController(TableViewStyle::Grouped), list_(std::move(list)), specifier_(std::move(specifier)) {
    if (auto owner = list_.lock()) setTitle(owner->localizedString(specifier_.title));
}

std::vector<SettingsCell> SettingsValueListController::cells() {
    std::vector<SettingsCell> cells;
    auto owner = list_.lock();
    auto current = owner ? owner->valueForSpecifier(specifier_) : ns::Id();
    auto checked = specifier_.indexOfValue(current);
    for (std::size_t i = 0; i < specifier_.values.size(); ++i) {
        SettingsCell cell;
        cell.key = specifier_.key;
        cell.type = SettingsRowType::MultiValue;
        // Titles and values are parallel: the loop counts values, so the specifier needs a title
        // for each of them.
        cell.title = owner ? owner->localizedString(specifier_.titles[i]) : specifier_.titles[i];
        cell.isChecked = checked == i;
        // The hook runs last, so an override sees the finished cell and can replace the title or
        // the checkmark.
        configureCell(cell, i);
        cells.push_back(std::move(cell));
    }
    return cells;
}

bool SettingsValueListController::selectValueAtIndex(std::size_t index) {
    auto owner = list_.lock();
    if (!owner || index >= specifier_.values.size()) return false;
    // A non-nil error means the value was refused, and the list then stays open.
    if (owner->setSettingValue_forKey(specifier_.values[index], specifier_.key)) return false;
    // Pops only while this screen is on top; otherwise the pop would remove whichever screen
    // covers it.
    if (auto navigation = navigationController(); navigation && navigation->topViewController().get() == this)
        navigation->popViewControllerAnimated(true);
    return true;
}

ns::Integer SettingsValueListController::tableView_numberOfRowsInSection(TableView&, ns::Integer section) {
    return section == 0 ? static_cast<ns::Integer>(specifier_.values.size()) : 0;
}

TableViewCellPtr SettingsValueListController::tableView_cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
    auto shown = cells();
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= static_cast<ns::Integer>(shown.size())) return nullptr;
    auto cell = SettingsTableCells::dequeueCell(table);
    const SettingsCell& row = shown[static_cast<std::size_t>(indexPath.row)];
    SettingsTableCells::fill(*cell, row);
    // A value list draws its choices in the row's own font (the font lists show each face in itself).
    cell->textLabel()->setFont(row.detailFont);
    // The detail font has just been used for the title, and any detail text a hook set is cleared
    // here.
    cell->detailTextLabel()->setText(ns::String());
    return cell;
}

void SettingsValueListController::tableView_didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
    table.deselectRowAtIndexPath_animated(indexPath, true);
    // A negative row would turn into a huge index in the cast; the upper bound is checked in
    // selectValueAtIndex.
    if (indexPath.row >= 0) selectValueAtIndex(static_cast<std::size_t>(indexPath.row));
}

}  // namespace ui
