/*
 * Builds a screen-sized table as the controller's view and wires the controller in as delegate and
 * data source, which requires that a shared_ptr already owns it.
 */
#include "Platform/UI/TableViewController.hpp"

#include "Platform/UI/Screen.hpp"

namespace ui {

std::shared_ptr<TableView> TableViewController::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

void TableViewController::loadView() {
    auto table = std::make_shared<TableView>(Screen::mainScreen().bounds(), style_);
    auto self = std::static_pointer_cast<TableViewController>(shared_from_this());
    table->setDelegate(self);
    table->setDataSource(self);
    setView(table);
}

}  // namespace ui
