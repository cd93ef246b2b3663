#include "Shell/App/VLNShareHostRegistration.hpp"

#include "Formats/Share/ShareHost.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

namespace {

VLNThemePtr currentTheme() {
    auto manager = VLNThemeManager::sharedManager();
    return manager ? manager->currentTheme() : nullptr;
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
        auto found = manager->pRegisteredThemes().find(themeID);
        if (found != manager->pRegisteredThemes().end() && found->second) found->second->configureApperance();
    }
    ns::Integer currentThemeID() override {
        auto manager = VLNThemeManager::sharedManager();
        return manager ? manager->pCurrentThemeID().value_or(0) : 0;
    }

private:
    std::weak_ptr<VLNRootViewController> root_;
};

}  // namespace

namespace VLNShareHostRegistration {

void registerWithRootViewController(const std::shared_ptr<VLNRootViewController>& root) {
    ShareHost::registerHost(std::make_shared<RootShareHost>(root));
}

}  // namespace VLNShareHostRegistration
