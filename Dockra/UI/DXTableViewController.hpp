// The table screen base of the storage list and the favourites and recent
// lists: a table of the screen's style whose colours come from the library's
// appearance record, read from the facade each time (DXTableColors).
// Subclasses build the rows and call the base first where they override.
#pragma once

#include "Platform/UI/TableView.hpp"
#include "Platform/UI/ViewController.hpp"

class DXTableViewController : public ui::ViewController, public ui::TableViewDelegate, public ui::TableViewDataSource {
public:
    explicit DXTableViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain) : style_(style) {}

    // The controller's view, loaded on first use.
    std::shared_ptr<ui::TableView> tableView();

    // A table view of the screen's style, with the screen as delegate and data source.
    void loadView() override;
    void viewDidLoad() override;

    void tableView_willDisplayCell_forRow(ui::TableView& tableView, ui::TableViewCell& cell, ns::Integer row) override;
    void tableView_willDisplayHeaderView_forSection(ui::TableView& tableView, ui::View& view, ns::Integer section) override;
    void tableView_willDisplayFooterView_forSection(ui::TableView& tableView, ui::View& view, ns::Integer section) override;

    ns::Integer tableView_numberOfRowsInSection(ui::TableView&, ns::Integer) override { return 0; }
    ui::TableViewCellPtr tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return nullptr; }

private:
    ui::TableViewStyle style_;
};
