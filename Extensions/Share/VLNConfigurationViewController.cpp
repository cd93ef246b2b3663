// The target choice's two static rows and their checkmark.
#include "Extensions/Share/VLNConfigurationViewController.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"

// Runs a two-row table in which the row index is itself the configuration value. Loading creates
// the cells, then sets their texts and the checkmark from pConfiguration, so a value assigned
// after loading shows only once updateTableViewCells runs. A tap on the other row stores its
// index, moves the checkmark and reports the value through the callback.
void VLNConfigurationViewController::loadView() {
    ui::TableViewController::loadView();
    for (auto& cell : cells_) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::nullopt);
    pCurrentDocumentCell = cells_[0];
    pNewDocumentCell = cells_[1];
}

void VLNConfigurationViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    localize();
    updateTableViewCells();
}

void VLNConfigurationViewController::localize() {
    if (auto cell = pCurrentDocumentCell.lock())
        cell->textLabel()->setText(ns::LocalizedString(u"VLN_PostConfig_CurrentDocument"));
    if (auto cell = pNewDocumentCell.lock()) cell->textLabel()->setText(ns::LocalizedString(u"VLN_PostConfig_NewDocument"));
}

void VLNConfigurationViewController::updateTableViewCells() {
    for (std::size_t row = 0; row < cells_.size(); ++row) {
        // The cells are null until loadView has run; a call before then changes nothing.
        if (!cells_[row]) continue;
        cells_[row]->setAccessoryType(row == pConfiguration ? ui::TableViewCellAccessoryType::Checkmark
                                                            : ui::TableViewCellAccessoryType::None);
    }
}

void VLNConfigurationViewController::handleConfigurationDidChange() {
    if (pConfigurationDidChangeCallback) pConfigurationDidChangeCallback(pConfiguration);
}

ns::Integer VLNConfigurationViewController::tableView_numberOfRowsInSection(ui::TableView&, ns::Integer section) {
    return section == 0 ? static_cast<ns::Integer>(cells_.size()) : 0;
}

ui::TableViewCellPtr VLNConfigurationViewController::tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section != 0 || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= cells_.size()) return nullptr;
    return cells_[static_cast<std::size_t>(indexPath.row)];
}

void VLNConfigurationViewController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // A negative row wraps to a huge unsigned value here, which the range test below rejects.
    const auto row = static_cast<ns::UInteger>(indexPath.row);
    if (indexPath.row >= 0 && row < cells_.size() && row != pConfiguration) {
        // Stored first, because both calls below read the field.
        pConfiguration = row;
        updateTableViewCells();
        handleConfigurationDidChange();
    }
    // Runs for an unchanged choice too, so the row does not stay selected and the checkmark alone
    // marks the target.
    table.deselectRowAtIndexPath_animated(indexPath, true);
}
