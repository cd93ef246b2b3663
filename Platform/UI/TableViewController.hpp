// A screen whose view is one table, and which is the table's data source
// and delegate. Subclasses describe the rows and call the base first where
// they override a life-cycle step.
#pragma once

#include "Platform/UI/TableView.hpp"
#include "Platform/UI/ViewController.hpp"

namespace ui {

class TableViewController : public ViewController, public TableViewDelegate, public TableViewDataSource {
public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain) : style_(style) {}

    // The table (loads the view first).
    std::shared_ptr<TableView> tableView();
    void loadView() override;

    ns::Integer tableView_numberOfRowsInSection(TableView&, ns::Integer) override { return 0; }
    TableViewCellPtr tableView_cellForRowAtIndexPath(TableView&, const IndexPath&) override { return nullptr; }

    ns::String className() const override { return u"UITableViewController"; }

private:
    TableViewStyle style_;
};

}  // namespace ui
