// The favourites list: rows with their stars, edit mode and the choice.
#include "Dockra/UI/DXFavouritesViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/UI/DXButton.hpp"
#include "Dockra/UI/DXFolderViewControllerCell.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/Storyboard.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

#include <algorithm>

DXFavouritesViewController::DXFavouritesViewController()
    : DXLibraryListViewController({u"DXFavouriteItem", u"pIndex", u"DX_Favourites", u"FM_favourites.png", u"DXFavouriteCellId",
                                   u"DXFavouritesViewControllerDidCancelNotification",
                                   "Favourites Controller failed to create Fetched Results Controller - the Managed Object Context is nil"}) {}

void DXFavouritesViewController::viewDidLoad() {
    DXLibraryListViewController::viewDidLoad();
    // These names must match the action strings given to the bar buttons and to each row's star.
    registerAction(u"onEditButtonTap:", &DXFavouritesViewController::onEditButtonTap);
    registerAction(u"onDoneButtonTap:", &DXFavouritesViewController::onDoneButtonTap);
    registerAction(u"onFavouriteButtonTap:", &DXFavouritesViewController::onFavouriteButtonTap);
    // Must run before updateButtons, which uses the edit button without a nil check.
    createButtons();
    pFavouriteItemsToDelete_.clear();
    // Without this a row tap in edit mode would not arrive, and only the star could toggle a mark.
    tableView()->setAllowsSelectionDuringEditing(true);
    // White is only the fallback for an appearance that sets no table background.
    if (!DXDockra::sharedKit()->pApperance()->pTableViewBackgroundColor) tableView()->setBackgroundColor(ui::Color::whiteColor());
    createFetchedResultsController();
}

void DXFavouritesViewController::viewWillAppear(bool animated) {
    DXLibraryListViewController::viewWillAppear(animated);
    // Favourites may have come or gone while the list was off screen.
    updateButtons();
}

void DXFavouritesViewController::viewDidAppear(bool animated) {
    DXLibraryListViewController::viewDidAppear(animated);
    navigationItem()->setRightBarButtonItems(pRightButtons_);
}

void DXFavouritesViewController::viewDidDisappear(bool animated) {
    DXLibraryListViewController::viewDidDisappear(animated);
    // After Done the marks are already empty, so the commit that follows does nothing then.
    unregisterFromNotificationCenter();
    // Leaving while editing commits the marks.
    handleEditingFinished();
}

void DXFavouritesViewController::createButtons() {
    auto self = shared_from_this();
    pEditButton_ = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Edit, self, ns::String(u"onEditButtonTap:"));
    pDoneButton_ = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Done, self, ns::String(u"onDoneButtonTap:"));
    pCancelButton_ = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Cancel, self,
                                                                                 ns::String(u"onCancelButtonTap:"));
}

void DXFavouritesViewController::updateButtons() {
    // A fresh count of the store, not of the listed rows.
    pEditButton_->setEnabled(!DXDockra::sharedKit()->fetchFavouriteItems().empty());
}

void DXFavouritesViewController::updateButtonsVisibility() {
    // Cancel joins Edit only when the view is as wide as its window; otherwise Edit stands alone.
    if (viewHasWindowWidth()) pRightButtons_ = {pCancelButton_, pEditButton_};
    else pRightButtons_ = {pEditButton_};
    pEditModeRightButtons_ = {pDoneButton_};
    // While editing, Done stays in the bar. The new set is only stored, and onDoneButtonTap puts
    // it up later.
    if (!tableView()->isEditing()) navigationItem()->setRightBarButtonItems(pRightButtons_);
}

void DXFavouritesViewController::onEditButtonTap(const ns::ObjectPtr&) {
    navigationItem()->setRightBarButtonItems(pEditModeRightButtons_);
    tableView()->setEditing_animated(true, true);
}

void DXFavouritesViewController::onDoneButtonTap(const ns::ObjectPtr&) {
    navigationItem()->setRightBarButtonItems(pRightButtons_);
    tableView()->setEditing_animated(false, true);
    // The marks are deleted before the buttons are updated, so the count sees the result: with one
    // favourite, marked and then Done, the store is empty and Edit goes grey.
    handleEditingFinished();
    updateButtons();
}

bool DXFavouritesViewController::isMarked(const DXFavouriteItemPtr& item) const {
    // Compares pointers, so a favourite counts as marked only through the same object that was
    // stored.
    return std::find(pFavouriteItemsToDelete_.begin(), pFavouriteItemsToDelete_.end(), item) != pFavouriteItemsToDelete_.end();
}

void DXFavouritesViewController::setMarked(const DXFavouriteItemPtr& item, bool marked) {
    // Erasing first keeps each favourite in the list at most once, however often it is marked, and
    // does the whole job when unmarking.
    std::erase(pFavouriteItemsToDelete_, item);
    if (marked) pFavouriteItemsToDelete_.push_back(item);
}

void DXFavouritesViewController::onFavouriteButtonTap(const ns::ObjectPtr& sender) {
    auto star = std::dynamic_pointer_cast<DXButton>(sender);
    auto item = star ? star->pUserData().objectAs<DXFavouriteItem>() : nullptr;
    if (!item) return;
    // A selected star means the favourite stays, so the mark is its opposite. A lit star tapped
    // once goes from selected to unselected and its favourite is marked; a second tap undoes both.
    star->setSelected(!star->isSelected());
    setMarked(item, !star->isSelected());
}

void DXFavouritesViewController::handleEditingFinished() {
    // The marks are taken out and the member emptied before the first delete, so rows redrawn
    // because of the deletions find no stale marks. Without a context the marks are simply
    // dropped.
    auto marked = std::move(pFavouriteItemsToDelete_);
    pFavouriteItemsToDelete_.clear();
    if (marked.empty() || !pManagedObjectContext()) return;
    for (const auto& item : marked) NSManagedObjectContext_NYXAdditions::deleteSingleObject(pManagedObjectContext(), item);
    // One save after the loop writes all the removals together.
    NSManagedObjectContext_NYXAdditions::save(pManagedObjectContext());
}

ui::TableViewCellPtr DXFavouritesViewController::tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto record = std::dynamic_pointer_cast<DXFavouriteItem>(recordAt(indexPath.row));
    if (!record) return nullptr;
    auto cell = cellForRecord(table, record);
    auto star = std::dynamic_pointer_cast<DXButton>(ui::Nib::loadNibNamed_owner(u"DXFavouriteButton", nullptr));
    // Falls back to a button without star images when the nib yields no DXButton, so the row can
    // still be marked.
    if (!star) star = std::make_shared<DXButton>();
    // The star carries its favourite, so the tap handler needs no row index, which could shift as
    // rows change.
    star->setPUserData(ns::Id(record));
    // Read from the marks rather than from an earlier star, so a mark survives the cell being
    // rebuilt.
    star->setSelected(!isMarked(record));
    star->setAccessibilityIdentifier(ns::String(u"DXFavouriteButton"));
    star->addTarget_action_forControlEvents(shared_from_this(), u"onFavouriteButtonTap:", ui::ControlEventTouchUpInside);
    // As the editing accessory, the star shows only in edit mode.
    cell->setEditingAccessoryView(star);
    return cell;
}

void DXFavouritesViewController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto record = std::dynamic_pointer_cast<DXFavouriteItem>(recordAt(indexPath.row));
    if (!record) return;
    if (table.isEditing()) {
        setMarked(record, !isMarked(record));
        // The reload builds the row's star afresh from the changed mark; the star itself is not
        // touched here.
        table.reloadRowsAtIndexPaths_withRowAnimation({indexPath}, ui::TableViewRowAnimation::None);
        return;
    }
    // Outside edit mode the list opens nothing itself: it posts the favourite under its key and
    // leaves the rest to the observer.
    ns::Dictionary info;
    info.setObject_forKey(ns::Id(record), DXFavouritesViewControllerKeyFavouriteItem);
    postNotification(DXFavouritesViewControllerDidSelectFavouriteItemNotification, info);
}
