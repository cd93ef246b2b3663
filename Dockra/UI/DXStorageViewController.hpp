// The first screen of the open and save panels: favourites and recent items
// (open panel only), the local storage and every supported cloud storage
// with its state, open ones first. A storage row opens its root folder in
// the folder browser; in edit mode open cloud storages can be unlinked; the
// info button of a row posts DXOpenURLInWebViewNotification with the help
// page of its storage; the retired services answer with an end-of-life
// notice. The panel learns of Cancel and of the iCloud Drive row through
// its two handlers; everything else is pushed here.
//
// Example (a panel):
//   auto list = DXStorageViewController::initWithStyle();
//   list->setPFavouriteAndRecentItemsVisible(true);
//   list->setPDisabledStorages(ns::Array{});
//   list->setDidCancelHandler([panel] { panel->cancel(); });
//   list->setDidSelectICloudDriveHandler([panel] { panel->showDocumentPicker(); });
//   auto navigation = ui::NavigationController::initWithRootViewController(list);
#pragma once

#include "Dockra/Core/DXStorageTypes.hpp"
#include "Dockra/UI/DXTableViewController.hpp"
#include "Platform/UI/Toolbar.hpp"

class NYXNotificationObserver;

inline const ns::String DXOpenURLInWebViewNotification = u"DXOpenURLInWebViewNotification";

// A row of the storage list: the platform cell with its selection style.
class DXStorageViewControllerCell final : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    bool pSelectable() const { return pSelectable_; }
    void setPSelectable(bool selectable) { pSelectable_ = selectable; }
    ns::String className() const override { return u"DXStorageViewControllerCell"; }

private:
    bool pSelectable_ = true;
};

class DXStorageViewController final : public DXTableViewController {
public:
    using Handler = ns::Block<void()>;

    // The table is always grouped, whatever the style asked for.
    explicit DXStorageViewController(ui::TableViewStyle ignored = ui::TableViewStyle::Grouped);
    ~DXStorageViewController() override;
    static std::shared_ptr<DXStorageViewController> initWithStyle(ui::TableViewStyle ignored = ui::TableViewStyle::Grouped);

    // ---- set by the panels before the screen is shown -----------------------------------
    bool pFavouriteAndRecentItemsVisible() const { return pFavouriteAndRecentItemsVisible_; }
    void setPFavouriteAndRecentItemsVisible(bool visible) { pFavouriteAndRecentItemsVisible_ = visible; }
    bool pAllItemsEnabled() const { return pAllItemsEnabled_; }
    void setPAllItemsEnabled(bool enabled) { pAllItemsEnabled_ = enabled; }
    const std::optional<ns::Array>& pDisabledStorages() const { return pDisabledStorages_; }
    void setPDisabledStorages(std::optional<ns::Array> types) { pDisabledStorages_ = std::move(types); }
    ns::ObjectPtr pPopoverController() const { return pPopoverController_.lock(); }
    void setPPopoverController(const ns::ObjectPtr& popover) { pPopoverController_ = popover; }
    void setDidCancelHandler(Handler handler) { pDidCancelHandler_ = std::move(handler); }
    void setDidSelectICloudDriveHandler(Handler handler) { pDidSelectICloudDriveHandler_ = std::move(handler); }

    // ---- state -------------------------------------------------------------------------------
    const ui::BarButtonItemPtr& pEditButton() const { return pEditButton_; }
    const ui::BarButtonItemPtr& pDoneButton() const { return pDoneButton_; }
    // Nil while the screen is narrower than the window (a popover).
    const ui::BarButtonItemPtr& pCancelButton() const { return pCancelButton_; }
    const std::vector<ui::BarButtonItemPtr>& pRightButtons() const { return pRightButtons_; }
    std::shared_ptr<ui::NavigationItem> pNavigationItem();
    void setPNavigationItem(std::shared_ptr<ui::NavigationItem> item) { pNavigationItem_ = std::move(item); }

    // The cloud rows' types in row order, computed afresh: open storages
    // first, each group by lower-cased name.
    std::vector<DXStorageType> sortedCloudStorageTypes() const;
    // The storage type of a local or cloud row; nil for section 0.
    std::optional<DXStorageType> storageTypeForIndexPath(const ui::IndexPath& indexPath) const;
    bool isStorageOpen(const DXStorageType& type) const;
    // Whether a storage other than local, iCloud and iCloud Drive is open.
    bool hasUnlinkableOpenStorage() const;

    // ---- lifecycle ---------------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // ---- behaviour ----------------------------------------------------------------------------
    void openICloudIfNeeded();
    void updateEditButton();
    void updateRightButtons();
    void onEditButtonTap(const ns::ObjectPtr& sender);
    void onDoneButtonTap(const ns::ObjectPtr& sender);
    void onCancelButtonTap(const ns::ObjectPtr& sender);
    void openFolderViewControllerForStorageType(const DXStorageType& type);
    void handleInfoButtonTapForStorageType(const DXStorageType& type);
    // "One" (OneDrive) or "Google" (Google Drive).
    void handleDriveEOLFor(const ns::String& service);

    // ---- table ---------------------------------------------------------------------------------
    ns::Integer numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    ns::Integer tableView_numberOfRowsInSection(ui::TableView&, ns::Integer section) override;
    ui::TableViewCellPtr tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    void tableView_commitEditingStyle_forRowAtIndexPath(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                        const ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    ui::ViewPtr tableView_viewForHeaderInSection(ui::TableView&, ns::Integer section) override;
    double tableView_heightForHeaderInSection(ui::TableView&, ns::Integer section) override;
    bool tableView_canEditRowAtIndexPath(const ui::IndexPath& indexPath) const;
    std::optional<ns::String> tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(const ui::IndexPath& indexPath) const;
    std::optional<ns::String> tableView_titleForHeaderInSection(ns::Integer section) const;
    double tableView_heightForRowAtIndexPath(const ui::IndexPath& indexPath) const;

    // The point size of the headline text style, which the row heights follow
    // (17 unless the reader chose another text size).
    static double headlinePointSize();
    static void setHeadlinePointSize(double size);
    // The pause between an unlinked row's slide and its move to the closed storages.
    static constexpr double cUnlinkDelay = 0.4;

    ns::String className() const override { return u"DXStorageViewController"; }

private:
    std::shared_ptr<DXStorageViewController> self() {
        return std::static_pointer_cast<DXStorageViewController>(std::static_pointer_cast<ui::Responder>(shared_from_this()));
    }
    void configureStorageCell(DXStorageViewControllerCell& cell, const DXStorageType& type, bool cloud);
    void postOpenURL(const ns::String& main, const ns::String& fallback);
    void setEditingMode(bool editing, bool animated);
    void unlinkStorageAtIndexPath(const ui::IndexPath& indexPath);
    bool isDisabled(const DXStorageType& type) const;

    bool pFavouriteAndRecentItemsVisible_ = false;
    bool pAllItemsEnabled_ = false;
    std::optional<ns::Array> pDisabledStorages_;
    std::weak_ptr<ns::Object> pPopoverController_;
    std::shared_ptr<ui::NavigationItem> pNavigationItem_;
    ui::BarButtonItemPtr pEditButton_;
    ui::BarButtonItemPtr pDoneButton_;
    ui::BarButtonItemPtr pCancelButton_;
    std::vector<ui::BarButtonItemPtr> pRightButtons_;
    std::shared_ptr<NYXNotificationObserver> pNotificationObserver_;
    ns::ObjectPtr traitsObserver_;
    Handler pDidCancelHandler_;
    Handler pDidSelectICloudDriveHandler_;
};
