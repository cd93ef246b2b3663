// Table screens coloured by the current theme while visible.
#include "Shell/Themes/VLNTableViewController.hpp"

#include "Shell/Themes/VLNThemeManager.hpp"

// Keeps a table screen in the current theme's colours. loadView makes the table with the
// controller as its delegate; appearing colours it at once and starts the observer, and
// disappearing stops it. Cells, headers and footers are coloured through the delegate calls just
// before display, each time with the theme current at that moment. Without a current theme nothing
// is coloured.
std::shared_ptr<ui::TableView> VLNTableViewController::tableView() {
    return std::dynamic_pointer_cast<ui::TableView>(view());
}

void VLNTableViewController::loadView() {
    auto table = std::make_shared<ui::TableView>(ui::Rect{}, style_);
    // shared_from_this requires the controller to be owned by a shared pointer before its view
    // loads.
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    setView(table);
}

void VLNTableViewController::applyThemeToTable() {
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    auto table = tableView();
    if (theme && table) theme->applyThemeForTableView(*table);
}

void VLNTableViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Catches up with a theme changed while the screen was hidden and unobserved.
    applyThemeToTable();
    // The controller owns the observer, so a strong capture would form a cycle and keep both
    // alive.
    std::weak_ptr<ns::Object> weak = shared_from_this();
    pNotificationObserver_.start([weak] {
        if (auto strong = std::static_pointer_cast<VLNTableViewController>(weak.lock())) strong->applyThemeToTable();
    });
}

void VLNTableViewController::viewDidDisappear(bool animated) {
    pNotificationObserver_.stop();
    ui::ViewController::viewDidDisappear(animated);
}

void VLNTableViewController::tableView_willDisplayHeaderView_forSection(ui::TableView& tableView, ui::View& view,
                                                                         ns::Integer section) {
    (void)section;
    if (auto theme = VLNThemeManager::sharedManager()->currentTheme()) theme->applyThemeForTableView_sectionHeaderView(&tableView, view);
}

void VLNTableViewController::tableView_willDisplayFooterView_forSection(ui::TableView& tableView, ui::View& view,
                                                                         ns::Integer section) {
    (void)section;
    if (auto theme = VLNThemeManager::sharedManager()->currentTheme()) theme->applyThemeForTableView_sectionFooterView(&tableView, view);
}

void VLNTableViewController::tableView_willDisplayCell_forRow(ui::TableView& tableView, ui::TableViewCell& cell,
                                                              ns::Integer row) {
    (void)row;
    if (auto theme = VLNThemeManager::sharedManager()->currentTheme()) theme->applyThemeForTableView_cellView(&tableView, cell);
}
