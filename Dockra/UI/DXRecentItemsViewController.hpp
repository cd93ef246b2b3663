// The recently opened files of the storage library, newest first. A tapped
// row is posted for the hosting panel; Clear deletes every listed record
// from the store's context without saving (the store's next save makes it
// permanent); Cancel is posted too. The list follows the store live.
#pragma once

#include "Dockra/UI/DXLibraryListViewController.hpp"

inline const ns::String DXRecentItemsViewControllerDidSelectFileNotification = u"DXRecentItemsViewControllerDidSelectFileNotification";
inline const ns::String DXRecentItemsViewControllerKeyRecentItem = u"DXRecentItemsViewControllerKeyRecentItem";
inline const ns::String DXRecentItemsViewControllerDidCancelNotification = u"DXRecentItemsViewControllerDidCancelNotification";

class DXRecentItemsViewController final : public DXLibraryListViewController {
public:
    DXRecentItemsViewController();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void updateButtonsVisibility() override;
    void onClearButtonTap(const ns::ObjectPtr& sender);

    ui::TableViewCellPtr tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;

    ns::String className() const override { return u"DXRecentItemsViewController"; }
};
