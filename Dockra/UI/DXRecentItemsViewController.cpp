// The recent-item list: rows, Clear and the choice.
#include "Dockra/UI/DXRecentItemsViewController.hpp"

#include "Dockra/Core/DXLocalizedString.hpp"
#include "Dockra/UI/DXFolderViewControllerCell.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

// Shows recent-item records as table rows and turns taps into deletions or notifications. Once the
// view loads, the Clear handler is registered under its selector string and the fetched results
// controller is created; Clear works on that controller's objects. A chosen record is not opened
// here but posted, so a host must listen for it. The constructor only passes strings to the base
// class, and the cancel name among them must stay equal to the header's constant, which the save
// panel observes.
DXRecentItemsViewController::DXRecentItemsViewController()
    : DXLibraryListViewController({u"DXRecentItem", u"pDate", u"DX_Recent", u"FM_recent.png", u"DXRecentItemCell",
                                   u"DXRecentItemsViewControllerDidCancelNotification",
                                   "Recent Items Controller failed to create Fetched Results Controller - the Managed Object Context is nil"}) {}

void DXRecentItemsViewController::viewDidLoad() {
    DXLibraryListViewController::viewDidLoad();
    registerAction(u"onClearButtonTap:", &DXRecentItemsViewController::onClearButtonTap);
    createFetchedResultsController();
}

void DXRecentItemsViewController::viewWillDisappear(bool animated) {
    DXLibraryListViewController::viewWillDisappear(animated);
    unregisterFromNotificationCenter();
}

void DXRecentItemsViewController::updateButtonsVisibility() {
    auto self = shared_from_this();
    auto clear = ui::BarButtonItem::initWithTitle_style_target_action(DXLocalizedString(u"DX_Clear"), ui::BarButtonItemStyle::Plain,
                                                                      self, ns::String(u"onClearButtonTap:"));
    navigationItem()->setRightBarButtonItems({});
    // The top screen of the stack decides, as the bar belongs to it.
    auto navigation = navigationController();
    auto top = navigation ? navigation->topViewController() : nullptr;
    // With no navigation controller, or a top screen whose view is not loaded yet, this screen's
    // own width decides instead, so no view is loaded just to be measured.
    const bool fullWidth = top && top->isViewLoaded() ? UIView_NYXAdditions::pHasWindowWidth(*top->view()) : viewHasWindowWidth();
    if (fullWidth) {
        auto cancel = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Cancel, self,
                                                                                    ns::String(u"onCancelButtonTap:"));
        // The first right-hand item sits at the outer edge, so Cancel takes the corner and Clear
        // stands to its left.
        navigationItem()->setRightBarButtonItems({cancel, clear});
    } else {
        navigationItem()->setRightBarButtonItems({clear});
    }
}

void DXRecentItemsViewController::onClearButtonTap(const ns::ObjectPtr&) {
    // The controller may be null, in which case there is nothing to list or delete.
    if (!pFetchedResultsController()) return;
    // Not saved here: the store's next save makes the deletions permanent.
    for (const auto& record : pFetchedResultsController()->fetchedObjects()) NSManagedObjectContext_NYXAdditions::deleteSingleObject(pManagedObjectContext(), record);
}

ui::TableViewCellPtr DXRecentItemsViewController::tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto record = recordAt(indexPath.row);
    if (!record) return nullptr;
    return cellForRecord(table, record);
}

void DXRecentItemsViewController::tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto record = recordAt(indexPath.row);
    // A row without a record posts nothing, so listeners that get a notification find a record
    // under the key.
    if (!record) return;
    ns::Dictionary info;
    info.setObject_forKey(ns::Id(record), DXRecentItemsViewControllerKeyRecentItem);
    postNotification(DXRecentItemsViewControllerDidSelectFileNotification, info);
}
