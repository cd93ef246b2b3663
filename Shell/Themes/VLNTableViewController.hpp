// The themed base of table screens: the current theme colours the table
// when the screen is about to appear and on every theme change while it is
// visible (a hidden screen catches up when shown again), and each section
// header, footer and cell just before it is displayed.
#pragma once

#include "Platform/UI/TableView.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Shell/Themes/VLNVisibleThemeObserver.hpp"

class VLNTableViewController : public ui::ViewController, public ui::TableViewDelegate {
public:
    explicit VLNTableViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain) : style_(style) {}

    // The controller's view, loaded on first use.
    std::shared_ptr<ui::TableView> tableView();
    // The token of the theme-change observer while the screen is visible.
    const ns::ObjectPtr& pNotificationObserver() const { return pNotificationObserver_.token(); }

    // A table view of the controller's style with the controller as its delegate.
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void tableView_willDisplayHeaderView_forSection(ui::TableView& tableView, ui::View& view, ns::Integer section) override;
    void tableView_willDisplayFooterView_forSection(ui::TableView& tableView, ui::View& view, ns::Integer section) override;
    void tableView_willDisplayCell_forRow(ui::TableView& tableView, ui::TableViewCell& cell, ns::Integer row) override;

private:
    void applyThemeToTable();

    ui::TableViewStyle style_;
    VLNVisibleThemeObserver pNotificationObserver_;
};
