// The shared part of the favourites and recent-item lists.
#include "Dockra/UI/DXLibraryListViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXLibraryItems.hpp"
#include "Dockra/Core/DXLocalizedString.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXFolderTitleView.hpp"
#include "Dockra/UI/DXFolderViewControllerCell.hpp"
#include "Dockra/UI/DXTableColors.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/Storyboard.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

DXLibraryListViewController::~DXLibraryListViewController() { unregisterFromNotificationCenter(); }

// Returns an empty Id for a record of neither class, so callers test the result with objectAs and
// need no check of the record's type.
ns::Id DXLibraryListViewController::itemOfRecord(const cd::ManagedObjectPtr& record) {
    if (auto recent = std::dynamic_pointer_cast<DXRecentItem>(record)) return recent->pItem();
    if (auto favourite = std::dynamic_pointer_cast<DXFavouriteItem>(record)) return favourite->pItem();
    return ns::Id();
}

ns::String DXLibraryListViewController::detailTextForItem(const ns::Id& object) {
    auto item = object.objectAs<DXItem>();
    if (!item) return ns::String();
    const ns::String storage = item->pStorageType() ? DXDockra::sharedKit()->nameForStorageType(*item->pStorageType()).value_or(u"") : ns::String();
    // A missing path becomes an empty string, whose parent is empty too, so such an item falls
    // through to the storage name alone.
    const ns::String parent = item->pHumanRedablePath().value_or(u"").stringByDeletingLastPathComponent();
    // The root "/" has length 1 and is not worth showing. "/Docs/a.txt" has the parent "/Docs" and
    // gives "STORAGE: /Docs", while "/a.txt" has the parent "/" and gives just the storage name.
    if (parent.length() > 1) return ns::stringWithFormat("%@: %@", storage, parent);
    return storage;
}

// The list itself is the sender, which lets an observer tell whether the event came from a screen
// of its own.
void DXLibraryListViewController::postNotification(const ns::String& name, const ns::Dictionary& userInfo) {
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(name, ns::Id(shared_from_this()), userInfo);
}

bool DXLibraryListViewController::viewHasWindowWidth() { return UIView_NYXAdditions::pHasWindowWidth(*view()); }

// ---- loading ------------------------------------------------------------------------------------

void DXLibraryListViewController::viewDidLoad() {
    DXTableViewController::viewDidLoad();
    registerAction(u"onCancelButtonTap:", [this](const ns::ObjectPtr& sender) { onCancelButtonTap(sender); });
    registerToNotificationCenter();
    auto kit = DXDockra::sharedKit();
    DXBrowserInterfaces::registerInterfaces();
    pTitleView_ = DXFolderTitleView::viewWithTitle_andImage(DXLocalizedString(texts_.titleKey), ns::String(texts_.imageName));
    if (pTitleView_) pTitleView_->hideActivityIndicator();
    // createFetchedResultsController needs this context, so a subclass must call it after this
    // method has run; earlier it only logs and returns.
    pManagedObjectContext_ = kit->pManagedObjectContext();
}

void DXLibraryListViewController::createFetchedResultsController() {
    if (!pManagedObjectContext_) {
        DXLogError(ns::String(texts_.missingContextMessage));
        return;
    }
    auto request = cd::FetchRequest::fetchRequestWithEntityName(texts_.entityName);
    // The false means descending, so the records with the greatest sort key come first.
    request->sortDescriptors = {ns::SortDescriptor(ns::String(texts_.sortKey), false)};
    pFetchedResultsController_ = cd::FetchedResultsController::initWithFetchRequest_managedObjectContext(request, pManagedObjectContext_);
    // The delegate interface is a second base beside the view controller, hence the dynamic cast
    // across the bases. From here on controllerDidChangeContent keeps the rows current.
    pFetchedResultsController_->setDelegate(std::dynamic_pointer_cast<cd::FetchedResultsControllerDelegate>(shared_from_this()));
    ns::ErrorPtr error;
    if (!pFetchedResultsController_->performFetch(&error)) DXLogError("Error while performing fetch: %@", error->localizedDescription());
    // Runs after a failed fetch too, so records_ reflects whatever the controller holds and not an
    // earlier fetch.
    refreshRecords();
}

void DXLibraryListViewController::refreshRecords() {
    records_.clear();
    if (!pFetchedResultsController_) return;
    std::size_t skipped = 0;
    for (const auto& record : pFetchedResultsController_->fetchedObjects()) {
        // Keeps the fetch order but closes the gaps: of fetched records 0, 1, 2 with 1 unreadable,
        // rows 0 and 1 show records 0 and 2. A row number is therefore an index into records_, not
        // into the fetched objects.
        if (itemOfRecord(record).objectAs<DXItem>()) records_.push_back(record);
        else ++skipped;
    }
    if (skipped > 0) DXLogError("%@: %lu stored items could not be read and are not listed", ns::String(texts_.entityName), skipped);
}

cd::ManagedObjectPtr DXLibraryListViewController::recordAt(ns::Integer row) const {
    // The sign is tested first because the cast would turn a negative row into a huge index.
    // Callers get null for a row outside the list, such as one left over from before a refresh.
    if (row < 0 || static_cast<std::size_t>(row) >= records_.size()) return nullptr;
    return records_[static_cast<std::size_t>(row)];
}

void DXLibraryListViewController::registerToNotificationCenter() {
    // A second call keeps the existing observer, so a trait change does not update the buttons
    // twice.
    if (traitsObserver_) return;
    // The notification centre keeps the block, so it holds the list weakly; a strong capture would
    // keep the list alive and its destructor, which removes the observer, would not run.
    std::weak_ptr<DXLibraryListViewController> weak = std::static_pointer_cast<DXLibraryListViewController>(
        std::static_pointer_cast<ui::Responder>(shared_from_this()));
    traitsObserver_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        DXTraitsCollectionDidChangeNotification, ns::Id(), [weak](const ns::Notification&) {
            if (auto list = weak.lock()) list->updateButtonsVisibility();
        });
}

void DXLibraryListViewController::unregisterFromNotificationCenter() {
    if (traitsObserver_) ns::NotificationCenter::defaultCenter().removeObserver(traitsObserver_);
    // Clearing the token makes a second call harmless and lets registerToNotificationCenter add an
    // observer again.
    traitsObserver_ = nullptr;
}

void DXLibraryListViewController::viewWillAppear(bool animated) {
    // The title view names the list; the bar shows no title.
    setTitle(ns::String());
    DXTableViewController::viewWillAppear(animated);
}

void DXLibraryListViewController::viewDidAppear(bool animated) {
    DXTableViewController::viewDidAppear(animated);
    // The observer reacts only to trait changes, so the buttons for the traits in force on
    // appearance are built here.
    updateButtonsVisibility();
}

void DXLibraryListViewController::onCancelButtonTap(const ns::ObjectPtr&) { postNotification(ns::String(texts_.cancelNotification)); }

void DXLibraryListViewController::controllerDidChangeContent(cd::FetchedResultsController&) {
    // The row count is read from records_, so they must be renewed before the table reloads. The
    // whole table is reloaded, as the fetch's own indexes need not match the rows once a record is
    // skipped.
    refreshRecords();
    if (isViewLoaded()) tableView()->reloadData();
}

// ---- table ----------------------------------------------------------------------------------------

ns::Integer DXLibraryListViewController::tableView_numberOfRowsInSection(ui::TableView&, ns::Integer) {
    return static_cast<ns::Integer>(records_.size());
}

ui::ViewPtr DXLibraryListViewController::tableView_viewForHeaderInSection(ui::TableView&, ns::Integer) { return pTitleView_; }

std::shared_ptr<DXFolderViewControllerCell> DXLibraryListViewController::createFolderViewControllerCell() {
    auto cell = std::dynamic_pointer_cast<DXFolderViewControllerCell>(ui::Nib::loadNibNamed_owner(u"DXFolderViewControllerCell", nullptr));
    // A nib that does not load or holds another class still yields a usable row, built in code.
    if (!cell) cell = std::make_shared<DXFolderViewControllerCell>();
    cell->setPEnabled(true);
    // Each cell gets its own pair of views. The setters only store them; what the row shows is set
    // through setAccessoryView in cellForRecord.
    cell->setPAccessoryView(std::make_shared<DXFolderViewControllerCellAccView>());
    cell->setPEditingAccessoryView(std::make_shared<DXFolderViewControllerCellAccView>());
    return cell;
}

void DXLibraryListViewController::configureAppearanceForCell(ui::TableViewCell& cell) {
    DXTableColors::applyToCell(*DXDockra::sharedKit()->pApperance(), cell);
}

std::shared_ptr<DXFolderViewControllerCell> DXLibraryListViewController::cellForRecord(ui::TableView& table, const cd::ManagedObjectPtr& record) {
    // A reused cell still carries the values of its former row, so each property that differs
    // between rows is set again below, in both branches.
    auto cell = std::dynamic_pointer_cast<DXFolderViewControllerCell>(table.dequeueReusableCellWithIdentifier(ns::String(texts_.cellIdentifier)));
    if (!cell) cell = createFolderViewControllerCell();
    cell->detailTextLabel()->setEnabled(false);
    configureAppearanceForCell(*cell);
    const ns::Id item = itemOfRecord(record);
    auto shown = item.objectAs<DXItem>();
    cell->textLabel()->setText(shown ? shown->pName() : std::nullopt);
    cell->detailTextLabel()->setText(detailTextForItem(item));
    auto kit = DXDockra::sharedKit();
    if (item.objectAs<DXFolder>()) {
        cell->setImageName(kit->folderIconImageName());
        cell->setHighlightedImageName(kit->folderHighlitedIconImageName());
        auto disclosure = std::make_shared<ui::ImageView>();
        disclosure->setImageName(kit->disclosureIndicatorImageName());
        cell->setAccessoryView(disclosure);
    } else {
        cell->setImageName(kit->fileIconImageName());
        cell->setHighlightedImageName(kit->fileHighlitedIconImageName());
        // Takes away the disclosure image that a cell reused from a folder row would otherwise
        // keep.
        cell->setAccessoryView(nullptr);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
    return cell;
}
