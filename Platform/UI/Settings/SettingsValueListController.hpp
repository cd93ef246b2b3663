// The value list of a multi-value settings row: one row per choice, the
// current one checked. Picking a choice stores it through the settings list
// (so it is broadcast like every change) and goes back. Its view is a table
// of the choices; a tap on a row picks it.
#pragma once

#include "Platform/UI/Settings/SettingsListController.hpp"

namespace ui {

class SettingsValueListController : public TableViewController {
public:
    SettingsValueListController(std::weak_ptr<SettingsListController> list, SettingsSpecifier specifier);

    const SettingsSpecifier& specifier() const { return specifier_; }
    std::shared_ptr<SettingsListController> list() const { return list_.lock(); }

    // One cell per choice, titles through the schema's string table.
    std::vector<SettingsCell> cells();
    // Stores the choice and pops back; NO for an index outside the choices or a refused value.
    bool selectValueAtIndex(std::size_t index);

    ns::Integer tableView_numberOfRowsInSection(TableView&, ns::Integer section) override;
    TableViewCellPtr tableView_cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;

protected:
    // Hook for the app, called for every cell as it is made (index of the choice).
    virtual void configureCell(SettingsCell& cell, std::size_t index) {
        (void)cell;
        (void)index;
    }

private:
    std::weak_ptr<SettingsListController> list_;
    SettingsSpecifier specifier_;
};

}  // namespace ui
