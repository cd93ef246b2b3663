// The share sheet's target choice: a static two-row table, the current
// document (row 0) or a new document (row 1), with a checkmark on the chosen
// row. A new choice is handed to the change callback at once.
#pragma once

#include "Platform/UI/TableViewController.hpp"

#include <array>
#include <functional>

// The scene name of this screen in the share extension's storyboard.
inline const ns::String cVLNConfigurationViewControllerIdentifier = u"VLNConfigurationViewController";

class VLNConfigurationViewController final : public ui::TableViewController {
public:
    VLNConfigurationViewController() : ui::TableViewController(ui::TableViewStyle::Grouped) {}

    ns::UInteger pConfiguration = 0;
    // Called with the new choice; kept as a copy.
    std::function<void(ns::UInteger)> pConfigurationDidChangeCallback;
    std::weak_ptr<ui::TableViewCell> pCurrentDocumentCell;
    std::weak_ptr<ui::TableViewCell> pNewDocumentCell;

    // Makes the table and its two cells, as the storyboard would.
    void loadView() override;
    void viewDidLoad() override;
    void localize();
    void updateTableViewCells();
    void handleConfigurationDidChange();

    ns::Integer tableView_numberOfRowsInSection(ui::TableView&, ns::Integer section) override;
    ui::TableViewCellPtr tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    ns::String className() const override { return u"VLNConfigurationViewController"; }

private:
    // The static cells: the table owns them, as a storyboard's table does.
    std::array<ui::TableViewCellPtr, 2> cells_;
};
