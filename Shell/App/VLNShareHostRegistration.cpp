/*
 * Gives the share code its way into the app: one adapter answers the ShareHost calls by passing
 * them to the root controller or to the theme manager. Requests about the document and the popover
 * go through a weak link to the root, and theme requests look up the manager and its current theme
 * afresh on each call, so a theme switch needs no new registration. When the root, the manager or
 * the theme is absent, a call does nothing or returns null or 0.
 */
#include "Shell/App/VLNShareHostRegistration.hpp"

#include "Formats/Share/ShareHost.hpp"
#include "Platform/UI/Label.hpp"
#include "Platform/UI/TextField.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/ValueControls.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeData.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

namespace {

// Null when there is no manager or it has no current theme; each caller tests for it.
VLNThemePtr currentTheme() {
    auto manager = VLNThemeManager::sharedManager();
    return manager ? manager->currentTheme() : nullptr;
}

// The groups a print screen's theme data would connect, found in the view's
// tree: the screen itself as a print view, its labels, controls, date
// pickers, text views and fields.
void collectThemedViews(const ui::ViewPtr& view, VLNThemeData& data) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) data.pLabels.push_back(label);
    if (auto text = std::dynamic_pointer_cast<ui::TextView>(view)) data.pTextViews.push_back(text);
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(view)) data.pTextFields.push_back(field);
    // The date picker is tested ahead of the general control, so a picker that is also a control
    // lands in its own group only. Text fields are kept out of the controls for the same reason:
    // the line above has already collected them.
    if (auto picker = std::dynamic_pointer_cast<ui::DatePicker>(view)) data.pDatePickers.push_back(picker);
    else if (auto control = std::dynamic_pointer_cast<ui::Control>(view); control && !std::dynamic_pointer_cast<ui::TextField>(view))
        data.pControls.push_back(control);
    // Goes down the whole tree, whatever kind the parent is, so a label nested in a plain
    // container is found too.
    for (const auto& child : view->subviews()) collectThemedViews(child, data);
}

class RootShareHost : public ShareHost {
public:
    explicit RootShareHost(const std::shared_ptr<VLNRootViewController>& root) : root_(root) {}

    VLNDocumentViewControllerPtr getCurrentDocumentViewController() override {
        auto root = root_.lock();
        return root ? root->pCurrentDocumentViewController() : nullptr;
    }
    // On a tablet the menu lives in the root's one popover.
    void closePopoverAnimated(bool animated) override {
        if (auto root = root_.lock()) root->dismissCurrentPopoverAnimated_withCompletion(animated, nullptr);
    }
    void applyThemeForTableView(ui::TableView& table) override {
        if (auto theme = currentTheme()) theme->applyThemeForTableView(table);
    }
    void applyThemeForTableView_cellView(ui::TableView& table, ui::TableViewCell& cell) override {
        if (auto theme = currentTheme()) theme->applyThemeForTableView_cellView(&table, cell);
    }
    void applyThemeForTableView_sectionHeaderView(ui::TableView& table, ui::View& view) override {
        if (auto theme = currentTheme()) theme->applyThemeForTableView_sectionHeaderView(&table, view);
    }
    void applyThemeForTableView_sectionFooterView(ui::TableView& table, ui::View& view) override {
        if (auto theme = currentTheme()) theme->applyThemeForTableView_sectionFooterView(&table, view);
    }
    // The print preview, print options and metadata detail screens take the
    // current theme as the app's own screens do through their theme data.
    void applyThemeForView(ui::View& view) override {
        // The theme data is gathered anew on each call and covers just the views in the tree at
        // that moment; views added later need another call.
        auto theme = currentTheme();
        if (!theme) return;
        auto data = std::make_shared<VLNThemeData>();
        // The groups hold shared pointers, so the view must already be owned by one when it comes
        // in by reference.
        auto shared = std::static_pointer_cast<ui::View>(view.shared_from_this());
        data->pPrintViewControllerViews.push_back(shared);
        collectThemedViews(shared, *data);
        theme->applyThemeWithThemeData(*data);
    }
    ui::ColorPtr labelTextColor() override {
        auto theme = currentTheme();
        return theme ? theme->pLabelTextColor() : nullptr;
    }
    ui::ColorPtr tableViewBackgroundColor() override {
        auto theme = currentTheme();
        return theme ? theme->pTableViewBackgroundColor() : nullptr;
    }
    void configureAppearanceOfThemeWithID(ns::Integer themeID) override {
        auto manager = VLNThemeManager::sharedManager();
        if (!manager) return;
        // Looks among all registered themes, not just the current one; an unknown ID or an empty
        // entry leaves the appearance as it is.
        auto found = manager->pRegisteredThemes().find(themeID);
        if (found != manager->pRegisteredThemes().end() && found->second) found->second->configureApperance();
    }
    ns::Integer currentThemeID() override {
        auto manager = VLNThemeManager::sharedManager();
        // 0 stands for a missing manager as well as for no chosen theme, so a caller cannot tell
        // the two apart.
        return manager ? manager->pCurrentThemeID().value_or(0) : 0;
    }

private:
    // Weak, so the registered host does not keep the root alive. Once the root is gone, the
    // document getter returns null and closing the popover does nothing.
    std::weak_ptr<VLNRootViewController> root_;
};

}  // namespace

namespace VLNShareHostRegistration {

// Each call makes a new host bound to the given root, so a replaced root needs another
// registration.
void registerWithRootViewController(const std::shared_ptr<VLNRootViewController>& root) {
    ShareHost::registerHost(std::make_shared<RootShareHost>(root));
}

}  // namespace VLNShareHostRegistration
