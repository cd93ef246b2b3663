// The table screen base: the appearance record's colours.
#include "Dockra/UI/DXTableViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/UI/DXTableColors.hpp"
#include "Platform/UI/Screen.hpp"

// Asking for the view is what triggers loadView. The cast gives null if a subclass installs a view
// that is not a table.
std::shared_ptr<ui::TableView> DXTableViewController::tableView() { return std::dynamic_pointer_cast<ui::TableView>(view()); }

void DXTableViewController::loadView() {
    auto table = std::make_shared<ui::TableView>(ui::Screen::mainScreen().bounds(), style_);
    // Needs a controller already owned by a shared_ptr, so loadView can't run from a constructor.
    auto self = std::static_pointer_cast<DXTableViewController>(shared_from_this());
    table->setDelegate(self);
    table->setDataSource(self);
    setView(table);
}

// The table's own colours are applied once per loaded view. Rows, headers and footers read the
// record again at each display, so a later change to it reaches them but not the table.
void DXTableViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    DXTableColors::applyToTable(*DXDockra::sharedKit()->pApperance(), *tableView());
}

void DXTableViewController::tableView_willDisplayCell_forRow(ui::TableView&, ui::TableViewCell& cell, ns::Integer) {
    DXTableColors::applyToCell(*DXDockra::sharedKit()->pApperance(), cell);
}

void DXTableViewController::tableView_willDisplayHeaderView_forSection(ui::TableView&, ui::View& view, ns::Integer) {
    DXTableColors::applyToHeader(*DXDockra::sharedKit()->pApperance(), view);
}

void DXTableViewController::tableView_willDisplayFooterView_forSection(ui::TableView&, ui::View& view, ns::Integer) {
    DXTableColors::applyToFooter(*DXDockra::sharedKit()->pApperance(), view);
}
