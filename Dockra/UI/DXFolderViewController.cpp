// The folder browser: loading, listing, rows, choosing, row updates, the
// selection bar and the notifications it follows.
#include "Dockra/UI/DXFolderViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLocalizedString.hpp"
#include "Dockra/Core/DXNotifications.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXFolderListing.hpp"
#include "Dockra/UI/DXFolderTitleView.hpp"
#include "Dockra/UI/DXFolderViewControllerCell.hpp"
#include "Dockra/UI/DXTableColors.hpp"
#include "Dockra/UI/NYXAlertView+DXAdditions_Messages.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/Storyboard.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

namespace {

constexpr double kTitleViewHeight = 50;

// The folders of the folder screens in the stack, bottom first; the storage
// list, favourites and recents hold no folder and are skipped.
ns::Array folderHierarchyOfStack(const ui::NavigationController& navigation) {
    // A stack of storage list, root folder and subfolder gives two entries, the root and then the
    // subfolder. A screen that implements DXFolderHolding but returns a null folder is left out as
    // well, so the array has no empty entries.
    ns::Array folders;
    for (const auto& controller : navigation.viewControllers()) {
        auto holder = std::dynamic_pointer_cast<DXFolderHolding>(controller);
        if (auto folder = holder ? holder->pFolder() : nullptr) folders.push_back(ns::Id(folder));
    }
    return folders;
}

}  // namespace

// The blocks registered in observeNotifications hold the screen weakly, so registration does not
// keep it alive. Their tokens must still be handed back here, or the notification center would go
// on holding blocks for a screen that is gone.
DXFolderViewController::~DXFolderViewController() {
    for (auto& observer : observers_) ns::NotificationCenter::defaultCenter().removeObserver(observer);
}

// Returns null when there is no storyboard or when the scene under that identifier is not a folder
// screen, so callers must check the result. The folder has to be set before the view loads,
// because viewDidLoad builds the title from it.
std::shared_ptr<DXFolderViewController> DXFolderViewController::initWithFolder_andStoryboard(
    const DXFolderPtr& folder, const std::shared_ptr<ui::Storyboard>& storyboard) {
    DXBrowserInterfaces::registerInterfaces();
    if (!storyboard) return nullptr;
    auto screen = std::dynamic_pointer_cast<DXFolderViewController>(
        storyboard->instantiateViewControllerWithIdentifier(u"DXFolderViewController"));
    if (!screen) return nullptr;
    screen->pFolder_ = folder;
    screen->pChildren_.clear();
    screen->pLineBreakModeForItem_.clear();
    return screen;
}

// The screen passes itself as the notification's object, so an observer can tell which folder
// screen in the stack is speaking.
void DXFolderViewController::postNotification(const ns::String& name, const ns::Dictionary& userInfo) {
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(name, ns::Id(self()), userInfo);
}

// ---- loading --------------------------------------------------------------------------------

void DXFolderViewController::loadView() {
    // The scene: the table over the selection bar, whose height and the
    // table's bottom margin are the two constraints the bar moves.
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    // The bar starts just below the visible area with no height. updateSelectionViewAnimated gives
    // it a real frame at the end of viewDidLoad.
    auto bar = std::make_shared<ui::View>(ui::Rect{{0, root->bounds().size.height}, {root->bounds().size.width, 0}});
    const double width = root->bounds().size.width;
    // The label fills what the two 44-wide buttons leave free: in a root view 320 wide it runs
    // from x 44 for 232, and the apply button starts at 276.
    auto label = std::make_shared<ui::Label>(ui::Rect{{44, 0}, {width - 88, cSelectionViewPortraitHeight}});
    auto clear = ui::Button::buttonWithType(ui::ButtonType::System);
    auto apply = ui::Button::buttonWithType(ui::ButtonType::System);
    clear->setFrame({{0, 0}, {44, cSelectionViewPortraitHeight}});
    apply->setFrame({{width - 44, 0}, {44, cSelectionViewPortraitHeight}});
    clear->setAccessibilityIdentifier(ns::String(u"DXClearSelectionButton"));
    apply->setAccessibilityIdentifier(ns::String(u"DXApplySelectionButton"));
    bar->addSubview(clear);
    bar->addSubview(label);
    bar->addSubview(apply);
    root->addSubview(table);
    root->addSubview(bar);
    auto height = ui::LayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
        bar, ui::LayoutAttribute::Height, ui::LayoutRelation::Equal, nullptr, ui::LayoutAttribute::NotAnAttribute, 1, 0);
    // This reads as root bottom = table bottom + constant, so the constant is the gap under the
    // table. Raising it shortens the table and makes room for the bar.
    auto margin = ui::LayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
        root, ui::LayoutAttribute::Bottom, ui::LayoutRelation::Equal, table, ui::LayoutAttribute::Bottom, 1, 0);
    bar->addConstraint(height);
    root->addConstraint(margin);
    auto self = this->self();
    table->setDelegate(self);
    table->setDataSource(self);
    // The action strings here must match, colon included, those that viewDidLoad registers. The
    // same holds for the bar button items made in createButtons.
    clear->addTarget_action_forControlEvents(self, u"onSelectedItemsCancelButtonTap:", ui::ControlEventTouchUpInside);
    apply->addTarget_action_forControlEvents(self, u"onSelectedItemsActionButtonTap:", ui::ControlEventTouchUpInside);
    // The fields are filled before the view is set, since viewDidLoad and the selection bar code
    // reach the subviews through them.
    pTableView_ = table;
    pSelectionView_ = bar;
    pSelectionViewHeight_ = height;
    pTableViewBottomMargin_ = margin;
    pSelectedFilesLabel_ = label;
    pClearSelectionButton_ = clear;
    pApplySelectionButton_ = apply;
    setView(root);
}

void DXFolderViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Home and Cancel do no navigation here. They post a notification and leave it to an observer
    // to act on it.
    registerAction(u"onHomeButtonClick:", [this](const ns::ObjectPtr&) { postNotification(DXFolderViewControllerDidPressHomeButtonNotification); });
    registerAction(u"onCancelButtonClick:", [this](const ns::ObjectPtr&) { postNotification(DXFolderViewControllerDidCancelNotification); });
    registerAction(u"onEditButtonClick:", &DXFolderViewController::onEditButtonClick);
    registerAction(u"onDoneButtonClick:", &DXFolderViewController::onDoneButtonClick);
    registerAction(u"onNewFolderButtonClick:", &DXFolderViewController::onNewFolderButtonClick);
    registerAction(u"onSelectedItemsActionButtonTap:", &DXFolderViewController::onSelectedItemsActionButtonTap);
    registerAction(u"onSelectedItemsCancelButtonTap:", &DXFolderViewController::onSelectedItemsCancelButtonTap);

    auto clear = pClearSelectionButton();
    auto apply = pApplySelectionButton();
    clear->setAccessibilityLabel(DXLocalizedString(u"DX_VO_FileSelectionClearButton_Label"));
    clear->setAccessibilityHint(DXLocalizedString(u"DX_VO_FileSelectionClearButton_Hint"));
    apply->setAccessibilityLabel(DXLocalizedString(u"DX_VO_FileSelectionUseButton_Label"));
    apply->setAccessibilityHint(DXLocalizedString(u"DX_VO_FileSelectionUseButton_Hint"));
    configureAppearance();
    pManagedObjectContext_ = DXDockra::sharedKit()->pManagedObjectContext();
    // A screen without a folder still gets a title view: both the name and the storage type are
    // then passed as nullopt.
    pTitleView_ = DXFolderTitleView::viewWithTitle_andImage(pFolder_ ? pFolder_->pName() : std::nullopt,
                                                            DXDockra::sharedKit()->iconImageNameForStorageType(pFolder_ ? pFolder_->pStorageType() : std::nullopt));
    pTableView()->setAllowsSelectionDuringEditing(true);
    // This comes after configureAppearance, so white is the fallback when the shared appearance
    // names no table background.
    if (!DXDockra::sharedKit()->pApperance()->pTableViewBackgroundColor) pTableView()->setBackgroundColor(ui::Color::whiteColor());
    createButtons();
    observeNotifications();
    // The selected files live in the shared kit and not in this screen, so some may already be
    // chosen when it opens. The bar is therefore put in its right state at once, without
    // animation. The call needs the views that loadView made.
    updateSelectionViewAnimated(false);
}

void DXFolderViewController::configureAppearance() {
    const auto& appearance = *DXDockra::sharedKit()->pApperance();
    DXTableColors::applyToTable(appearance, *pTableView());
    pSelectionView()->setTintColor(appearance.pToolbarTintColor);
    pSelectedFilesLabel()->setTextColor(appearance.pBottomToolbarLabelTextColor);
}

void DXFolderViewController::configureAppearanceForCell(ui::TableViewCell& cell) {
    DXTableColors::applyToCell(*DXDockra::sharedKit()->pApperance(), cell);
}

void DXFolderViewController::createButtons() {
    auto self = this->self();
    pHomeButtonItem_ = ui::BarButtonItem::initWithTitle_style_target_action(DXLocalizedString(u"DX_Home"), ui::BarButtonItemStyle::Plain,
                                                                            self, ns::String(u"onHomeButtonClick:"));
    pCancelButtonItem_ = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Cancel, self,
                                                                                      ns::String(u"onCancelButtonClick:"));
    pEditButtonItem_ = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Edit, self,
                                                                                    ns::String(u"onEditButtonClick:"));
    pDoneButtonItem_ = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Done, self,
                                                                                    ns::String(u"onDoneButtonClick:"));
    pNewFolderButtonItem_ = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Add, self,
                                                                                         ns::String(u"onNewFolderButtonClick:"));
}

// This just rebuilds the stored list and does not touch the navigation bar. The list reaches the
// bar when a listing ends, or at once after a trait change outside edit mode.
void DXFolderViewController::updateButtonsVisibility() {
    // Cancel first: the right items are listed from the bar's right edge.
    if (UIView_NYXAdditions::pHasWindowWidth(*view())) pRightBarButtonItems_ = {pCancelButtonItem_, pEditButtonItem_};
    else pRightBarButtonItems_ = {pEditButtonItem_};
}

void DXFolderViewController::setNavigationItems(const std::vector<ui::BarButtonItemPtr>& left, const std::vector<ui::BarButtonItemPtr>& right) {
    navigationItem()->setLeftBarButtonItems(left);
    navigationItem()->setRightBarButtonItems(right);
}

void DXFolderViewController::setToolbarHidden(bool hidden) {
    if (auto navigation = navigationController()) navigation->setToolbarHidden_animated(hidden, true);
}

void DXFolderViewController::observeNotifications() {
    auto& center = ns::NotificationCenter::defaultCenter();
    // Capturing a shared pointer in the blocks would keep the screen alive through the
    // notification center, and the destructor that removes them would not run. Locking the weak
    // pointer also keeps the screen alive while a handler is running.
    std::weak_ptr<DXFolderViewController> weak = self();
    auto on = [&](const ns::String& name, std::function<void(DXFolderViewController&, const ns::Notification&)> handler) {
        observers_.push_back(center.addObserverForName_object_usingBlock(name, ns::Id(), [weak, handler](const ns::Notification& n) {
            if (auto screen = weak.lock()) handler(*screen, n);
        }));
    };
    on(DXDidMoveFileNotification, [](DXFolderViewController& s, const ns::Notification& n) { s.handleDidMoveOrCopyFile(n, true); });
    on(DXDidCopyFileNotification, [](DXFolderViewController& s, const ns::Notification& n) { s.handleDidMoveOrCopyFile(n, false); });
    on(DXDidChangeSelectedFilesNotification, [](DXFolderViewController& s, const ns::Notification& n) { s.handleSelectedFilesChanged(n); });
    on(DXTraitsCollectionDidChangeNotification, [](DXFolderViewController& s, const ns::Notification&) {
        // The stored list is refreshed even in edit mode, although the bar is left alone then, so
        // it is already right for the new width when it is next applied.
        s.updateButtonsVisibility();
        // In edit mode the bar shows Done alone until the user leaves it.
        if (!s.pTableView()->isEditing()) s.navigationItem()->setRightBarButtonItems(s.pRightBarButtonItems_);
    });
}

// ---- appearing and listing ------------------------------------------------------------------

void DXFolderViewController::viewWillAppear(bool animated) { ui::ViewController::viewWillAppear(animated); }

void DXFolderViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    navigationItem()->setLeftBarButtonItem(pHomeButtonItem_);
    // The Home button is set on every appearance, but the rest runs only while no listing has been
    // recorded. Coming back from a subfolder after a completed listing therefore keeps the rows
    // and the right-hand buttons as they were.
    if (pDidRequestFolderChildren_) return;
    updateButtonsVisibility();
    // While the listing runs, the bar offers Cancel alone, or nothing on the right inside a
    // popover. finishListingFolder, or handleListingError when it shows an alert, then puts in the
    // list that updateButtonsVisibility has just prepared.
    navigationItem()->setRightBarButtonItems(pPopoverController() ? std::vector<ui::BarButtonItemPtr>{}
                                                                  : std::vector<ui::BarButtonItemPtr>{pCancelButtonItem_});
    // A phone lists once; elsewhere an appearance before the listing completed asks again.
    if (UIDevice_NYXAdditions::isPhoneInterface()) pDidRequestFolderChildren_ = true;
    listFolder();
}

void DXFolderViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (pTitleView_) pTitleView_->hideActivityIndicator();
    if (pFolder_) pFolder_->cancelChildrenListing();
}

void DXFolderViewController::viewWillTransitionToSize(const ui::Size& size) {
    ui::ViewController::viewWillTransitionToSize(size);
    if (isViewLoaded()) view()->setFrame({view()->frame().origin, size});  // the screen fills its new size
    // This must follow the frame change, because the bar and table frames are worked out from the
    // view's bounds. It also picks the bar height for the current orientation.
    updateSelectionViewAnimated(true);
}

// Both blocks hold the screen weakly, so an answer that arrives after the screen is gone is
// dropped. On success the path is open notification, filter, sort, Inbox rule and then
// finishListingFolder. Without a folder nothing is requested.
void DXFolderViewController::listFolder() {
    if (!pFolder_) return;
    std::weak_ptr<DXFolderViewController> weak = self();
    pFolder_->listChildrenWithSuccessBlock_andFailureBlock(
        [weak](const ns::Array& children) {
            auto screen = weak.lock();
            if (!screen) return;
            // Set here for devices other than phones, where viewDidAppear leaves it unset so that
            // an unfinished listing can be asked for again.
            screen->pDidRequestFolderChildren_ = true;
            ns::Dictionary info;
            info.setObject_forKey(ns::Id(screen), DXNotificationKeyViewController);
            if (auto navigation = screen->navigationController())
                info.setObject_forKey(ns::Id(folderHierarchyOfStack(*navigation)), DXNotificationKeyFolderHierarchy);
            // Observers are told before pChildren_ is replaced, so during this notification the
            // screen still holds its earlier children. The hierarchy entry is present only when
            // the screen sits in a navigation controller.
            screen->postNotification(DXFolderViewControllerDidOpen, info);
            screen->pChildren_ = screen->sortedChildrenArrayForFolderContents(screen->filteredChildrenArrayForFolderContents(children));
            screen->applyInboxRuleThenFinish();
        },
        [weak](const ns::ErrorPtr& error) {
            if (auto screen = weak.lock()) screen->handleListingError(error);
        });
}

// A failed listing counts as requested too, so the next appearance does not repeat it. The error
// is kept in lastListingError_ until a later listing finishes well.
void DXFolderViewController::handleListingError(const ns::ErrorPtr& error) {
    pDidRequestFolderChildren_ = true;
    listingFinished_ = true;
    lastListingError_ = error;
    if (pTitleView_) pTitleView_->hideActivityIndicator();
    // A null error is treated as the unknown code, so it ends in the alert unless
    // pGoHomeOnListingError_ is set.
    const ns::Integer code = error ? error->code() : DXErrorCodeUnknown;
    // There is no return in this branch. A missing folder is announced first and then still goes
    // on to either the home notification or the alert below.
    if (code == DXErrorCodeFolderDoesNotExist) {
        ns::Dictionary info;
        if (pFolder_) info.setObject_forKey(ns::Id(pFolder_), DXFolderDoesNotExistNotificationKeyFolder);
        postNotification(DXFolderDoesNotExistNotification, info);
    }
    // A cancelled sign-in goes home without an alert. With pGoHomeOnListingError_ set, every error
    // takes this way, and the right bar items stay as they are.
    if (code == DXErrorCodeAuthorizationCancelled || pGoHomeOnListingError_) {
        postNotification(DXFolderViewControllerDidPressHomeButtonNotification);
        return;
    }
    NYXAlertView_DXAdditions::showFolderListingErrorAlertWithCompletion_andError(nullptr, error);
    navigationItem()->setRightBarButtonItems(pRightBarButtonItems_);
}

// In local storage, the folder whose path is exactly "Inbox" is shown only if it has something in
// it. Finding that out takes a second listing, and the table is not reloaded until that listing
// answers. Other storages and folders without an Inbox finish at once.
void DXFolderViewController::applyInboxRuleThenFinish() {
    DXFolderPtr inbox;
    if (pFolder_ && pFolder_->pStorageType() == DXStorageTypeLocal) {
        for (const auto& child : pChildren_) {
            auto folder = child.objectAs<DXFolder>();
            if (folder && folder->pPath() == ns::String(u"Inbox")) {
                inbox = folder;
                break;
            }
        }
    }
    if (!inbox) {
        finishListingFolder();
        return;
    }
    std::weak_ptr<DXFolderViewController> weak = self();
    auto drop = [weak, inbox] {
        auto screen = weak.lock();
        if (!screen) return;
        // The Inbox is looked up again by object identity instead of by a remembered index,
        // because pChildren_ may have gained or lost rows while its listing was running.
        std::erase_if(screen->pChildren_, [&](const ns::Id& item) { return item.object() == inbox; });
        screen->finishListingFolder();
    };
    // Three outcomes are possible: items found keeps the Inbox row, an empty result drops it, and
    // a failure drops it as well. Each of them ends in finishListingFolder, without which the
    // activity indicator would keep showing and the table would stay unloaded.
    inbox->listChildrenWithSuccessBlock_andFailureBlock(
        [weak, drop](const ns::Array& items) {
            if (items.empty()) return drop();
            if (auto screen = weak.lock()) screen->finishListingFolder();
        },
        [drop](const ns::ErrorPtr&) { drop(); });
}

void DXFolderViewController::finishListingFolder() {
    listingFinished_ = true;
    lastListingError_ = nullptr;
    if (pTitleView_) pTitleView_->hideActivityIndicator();
    // The reload has to come before the selection below, which addresses rows of the new list by
    // their index.
    pTableView()->reloadData();
    navigationItem()->setRightBarButtonItems(pRightBarButtonItems_);
    // The wanted file is used for one listing and then cleared, so a later listing does not select
    // it again. It is cleared after the call because selectFileAfterListing dereferences it.
    if (pFileToSelectAfterListingSuccess_) {
        selectFileAfterListing();
        pFileToSelectAfterListingSuccess_ = nullptr;
    }
}

// pFileToSelectAfterListingSuccess_ must not be null here; finishListingFolder checks it. Folders
// are skipped because the cast to DXFile gives null, and if no file matches, nothing is selected
// or posted.
void DXFolderViewController::selectFileAfterListing() {
    for (std::size_t i = 0; i < pChildren_.size(); ++i) {
        auto file = pChildren_[i].objectAs<DXFile>();
        if (!file || !file->isEqualToFile(*pFileToSelectAfterListingSuccess_)) continue;
        pTableView()->selectRowAtIndexPath_animated_scrollPosition(ui::IndexPath{0, static_cast<ns::Integer>(i)}, false,
                                                                   ui::TableViewScrollPosition::Middle);
        ns::Dictionary info;
        // Observers get the object from this listing, not the one that was asked for, so it is the
        // same object the row shows.
        info.setObject_forKey(ns::Id(file), DXFolderViewControllerDidSelectFileNotificationKeyFile);
        postNotification(DXFolderViewControllerDidSelectFileNotification, info);
    }
}

ns::Array DXFolderViewController::filteredChildrenArrayForFolderContents(const ns::Array& contents) const {
    return DXFolderListing::filteredChildren(contents);
}

ns::Array DXFolderViewController::sortedChildrenArrayForFolderContents(const ns::Array& contents) const {
    return DXFolderListing::sortedChildren(contents);
}

// ---- finding rows ---------------------------------------------------------------------------

std::optional<ui::IndexPath> DXFolderViewController::indexPathForItem(const ns::Id& item) const {
    // The comparison is the kit's own equality and not object identity, so an item that came from
    // elsewhere, such as a notification, can still be matched to its row.
    for (std::size_t i = 0; i < pChildren_.size(); ++i)
        if (DXDockra::fileOrFolderItem_isEqualToFileOrFolderItem(pChildren_[i], item)) return ui::IndexPath{0, static_cast<ns::Integer>(i)};
    return std::nullopt;
}

DXFilePtr DXFolderViewController::fileWithName(const ns::String& name) const {
    // Folders are passed over, so a folder of the same name is not returned in place of a file. An
    // item without a name does not match, even when the name asked for is empty.
    for (const auto& child : pChildren_)
        if (auto file = child.objectAs<DXFile>(); file && file->pName() == name) return file;
    return nullptr;
}

DXFolderPtr DXFolderViewController::folderWithName(const ns::String& name) const {
    for (const auto& child : pChildren_)
        if (auto folder = child.objectAs<DXFolder>(); folder && folder->pName() == name) return folder;
    return nullptr;
}

// ---- rows -----------------------------------------------------------------------------------

ns::Integer DXFolderViewController::tableView_numberOfRowsInSection(ui::TableView&, ns::Integer section) {
    return section == 0 ? static_cast<ns::Integer>(pChildren_.size()) : 0;
}

ui::ViewPtr DXFolderViewController::tableView_viewForHeaderInSection(ui::TableView&, ns::Integer section) {
    return section == 0 ? pTitleView_ : nullptr;
}

double DXFolderViewController::tableView_heightForHeaderInSection(ui::TableView&, ns::Integer) { return kTitleViewHeight; }

ui::TableViewCellPtr DXFolderViewController::tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<DXFolderViewControllerCell>(table.dequeueReusableCellWithIdentifier(u"Cell"));
    if (!cell) {
        cell = std::dynamic_pointer_cast<DXFolderViewControllerCell>(ui::Nib::loadNibNamed_owner(u"DXFolderViewControllerCell", nullptr));
        if (!cell) return nullptr;
        // Both accessory views are made once per cell and kept in the cell's own properties.
        // configureCell_forItem puts them into the table's accessory slots or takes them out, so a
        // reused cell still has them.
        cell->setPAccessoryView(DXFolderViewControllerCellAccView::view());
        cell->setPEditingAccessoryView(DXFolderViewControllerCellAccView::view());
    }
    // A row outside the list gives back a cell that has not been configured, instead of reading
    // past the end of pChildren_.
    if (indexPath.row >= 0 && indexPath.row < static_cast<ns::Integer>(pChildren_.size()))
        configureCell_forItem(*cell, pChildren_[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

bool DXFolderViewController::isFavourite(const ns::Id& item) const { return favouriteItemForItem(item) != nullptr; }

// Cells are reused, so everything a previous item may have left behind is set again here,
// including the detail text, accessories and callback. A property set for one kind of item must
// also be reset for the other.
void DXFolderViewController::configureCell_forItem(DXFolderViewControllerCell& cell, const ns::Id& item) {
    auto listed = item.objectAs<DXItem>();
    auto file = item.objectAs<DXFile>();
    const bool favourite = isFavourite(item);
    cell.setPEnabled(true);
    cell.textLabel()->setText(DXFolderListing::displayName(listed && listed->pName() ? *listed->pName() : ns::String()));
    cell.textLabel()->setLineBreakMode(lineBreakModeForItem(item));
    cell.setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell.setAccessoryView(nullptr);
    cell.setEditingAccessoryView(nullptr);
    cell.textLabel()->setEnabled(cell.isEditing() || cell.pEnabled());
    cell.detailTextLabel()->setText(ns::String());
    cell.detailTextLabel()->setEnabled(false);
    configureAppearanceForCell(cell);

    auto normal = cell.pAccessoryView();
    // Outside edit mode the accessory is purely a display: the star marks a favourite and the
    // arrow marks a folder. The button that toggles a favourite belongs to the editing accessory.
    normal->setUserInteractionEnabled(false);
    normal->pFavouriteButton()->setHidden(!favourite);
    normal->pFavouriteButton()->setSelected(favourite);
    normal->pDisclosureIndicatorImageView()->setHidden(file != nullptr);
    auto editing = cell.pEditingAccessoryView();
    editing->pDisclosureIndicatorImageView()->setHidden(true);
    editing->pFavouriteButton()->setSelected(favourite);
    std::weak_ptr<DXFolderViewController> weakScreen = self();
    std::weak_ptr<ns::Object> weakCell = cell.shared_from_this();
    // The cell holds this view and the view holds the callback, so a strong pointer to the cell
    // would form a cycle and keep it alive. The item is captured by value. When the cell is
    // reused, the callback is replaced along with the rest, so a tap acts on the item now shown.
    editing->setCallback([weakScreen, weakCell, item](DXFolderViewControllerCellAccView&) {
        auto screen = weakScreen.lock();
        auto row = std::dynamic_pointer_cast<DXFolderViewControllerCell>(weakCell.lock());
        if (screen && row) screen->toggleFavouriteItem_withCell(item, *row);
    });
    cell.setAccessoryView(normal);
    cell.setEditingAccessoryView(editing);

    auto kit = DXDockra::sharedKit();
    if (file) {
        cell.setImageName(kit->fileIconImageName());
        cell.setHighlightedImageName(kit->fileHighlitedIconImageName());
        ns::String detail = DXFolderListing::detailText(file->pModificationDate(), file->pSizeInBytes());
        // The check mark follows the kit's selection at the time the cell is configured. That is
        // why handleSelectedFilesChanged has to reload the rows concerned.
        if (kit->isFileSelected(file)) detail = detail.stringByAppendingString(u"  \u2713");
        cell.detailTextLabel()->setText(detail);
        // For a file that is not a favourite, star and arrow are both hidden, so the accessory
        // would be an empty view taking up width.
        if (!favourite) cell.setAccessoryView(nullptr);
    } else {
        cell.setImageName(kit->folderIconImageName());
        cell.setHighlightedImageName(kit->folderHighlitedIconImageName());
    }
}

void DXFolderViewController::tableView_willDisplayCell_forRow(ui::TableView&, ui::TableViewCell& cell, ns::Integer) {
    configureAppearanceForCell(cell);
}

void DXFolderViewController::tableView_willDisplayHeaderView_forSection(ui::TableView&, ui::View& view, ns::Integer) {
    DXTableColors::applyToHeader(*DXDockra::sharedKit()->pApperance(), view);
}

void DXFolderViewController::tableView_willDisplayFooterView_forSection(ui::TableView&, ui::View& view, ns::Integer) {
    DXTableColors::applyToFooter(*DXDockra::sharedKit()->pApperance(), view);
}

// ---- line breaks ----------------------------------------------------------------------------

ui::LineBreakMode DXFolderViewController::lineBreakModeForItem(const ns::Id& item) const {
    auto object = item.object();
    auto found = pLineBreakModeForItem_.find(object.get());
    // The map is keyed by address, and an address can be used again once its item is gone. The
    // stored weak pointer must therefore still lead to this same object; otherwise the entry
    // belongs to an earlier item and the default, cutting the tail, applies.
    if (found == pLineBreakModeForItem_.end() || found->second.first.lock() != object) return ui::LineBreakByTruncatingTail;
    return found->second.second;
}

void DXFolderViewController::setLineBreakMode_forItem(ui::LineBreakMode mode, const ns::Id& item) {
    auto object = item.object();
    if (!object) return;
    // Entries of items that no longer exist are dropped on each write, so the map does not grow
    // with every listing. The weak pointers are what allow the items to go while an entry remains.
    std::erase_if(pLineBreakModeForItem_, [](const auto& entry) { return entry.second.first.expired(); });
    pLineBreakModeForItem_[object.get()] = {object, mode};
}

// ---- choosing -------------------------------------------------------------------------------

void DXFolderViewController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<ns::Integer>(pChildren_.size())) return;
    const ns::Id item = pChildren_[static_cast<std::size_t>(indexPath.row)];
    // The same tap means rename in edit mode and choose or open otherwise. Rows can be tapped
    // while editing because viewDidLoad allows selection then.
    if (table.isEditing()) handleItemSelectionForRenaming(item);
    else handleItemSelectionForChoosingFile(item, indexPath);
}

void DXFolderViewController::handleItemSelectionForChoosingFile(const ns::Id& item, const ui::IndexPath& indexPath) {
    if (auto file = item.objectAs<DXFile>()) {
        ui::LineBreakMode next = ui::LineBreakByTruncatingTail;
        // Each tap on a file moves the cut in its name one step: tail, head, middle and back to
        // tail. A new file starts at tail, so the first tap shows the end of a long name and the
        // third returns it to the start.
        switch (lineBreakModeForItem(item)) {
            case ui::LineBreakByTruncatingTail: next = ui::LineBreakByTruncatingHead; break;
            case ui::LineBreakByTruncatingHead: next = ui::LineBreakByTruncatingMiddle; break;
            default: next = ui::LineBreakByTruncatingTail; break;
        }
        setLineBreakMode_forItem(next, item);
        // The table gives no cell for a row that is off screen. The mode is stored already, so
        // configureCell_forItem applies it when the row is next built.
        if (auto cell = pTableView()->cellForRowAtIndexPath(indexPath)) cell->textLabel()->setLineBreakMode(next);
        pSelectedFile_ = file;
        ns::Dictionary info;
        info.setObject_forKey(ns::Id(file), DXFolderViewControllerDidSelectFileNotificationKeyFile);
        postNotification(DXFolderViewControllerDidSelectFileNotification, info);
        return;
    }
    auto folder = item.objectAs<DXFolder>();
    auto navigation = navigationController();
    if (!folder || !navigation) return;
    auto next = initWithFolder_andStoryboard(folder, storyboard() ? storyboard() : DXBrowserInterfaces::mainStoryboard());
    if (!next) return;
    // These are handed over before the push so that they are in place when the new screen appears;
    // its viewDidAppear reads the popover controller to choose its buttons. The new screen then
    // lists its folder itself.
    next->setPManagedObjectContext(pManagedObjectContext_);
    next->setPAllItemsEnabled(pAllItemsEnabled_);
    next->setPPopoverController(pPopoverController());
    navigation->pushViewController_animated(next, true);
}

// ---- row updates ----------------------------------------------------------------------------

void DXFolderViewController::insertChildSorted(const ns::Id& item, bool scroll) {
    ns::Array added = pChildren_;
    added.push_back(item);
    // The whole list is filtered and sorted again, and the item's place is then found by identity.
    // With rows A and C, adding B gives index 1. If the filter rejects the item, the loop finds
    // nothing and no row is inserted.
    pChildren_ = sortedChildrenArrayForFolderContents(filteredChildrenArrayForFolderContents(added));
    for (std::size_t i = 0; i < pChildren_.size(); ++i) {
        if (pChildren_[i].object() != item.object()) continue;
        const ui::IndexPath path{0, static_cast<ns::Integer>(i)};
        // pChildren_ already holds the new item at this point. The table takes its row count from
        // that list, so inserting the row first would leave the two out of step.
        pTableView()->insertRowsAtIndexPaths_withRowAnimation({path}, ui::TableViewRowAnimation::Automatic);
        if (scroll) pTableView()->scrollToRowAtIndexPath_atScrollPosition_animated(path, ui::TableViewScrollPosition::Middle, true);
        return;
    }
}

void DXFolderViewController::updateFolderChildrenWithNewFile(const DXFilePtr& file) {
    if (!file) return;
    for (std::size_t i = 0; i < pChildren_.size(); ++i) {
        auto child = pChildren_[i].objectAs<DXFile>();
        if (!child || child->pName() != file->pName()) continue;
        // A file with the same name is replaced in its place and its row reloaded, so a copy over
        // an existing file does not give two rows with one name. The row count does not change.
        pChildren_[i] = ns::Id(file);
        pTableView()->reloadRowsAtIndexPaths_withRowAnimation({{0, static_cast<ns::Integer>(i)}}, ui::TableViewRowAnimation::Automatic);
        return;
    }
    insertChildSorted(ns::Id(file), false);
}

void DXFolderViewController::updateFolderChildrenWithNewFolder_scroll(const DXFolderPtr& folder, bool scroll) {
    if (folder) insertChildSorted(ns::Id(folder), scroll);
}

void DXFolderViewController::updateFolderChildrenByRemovingFile(const DXFilePtr& file) {
    for (std::size_t i = 0; i < pChildren_.size(); ++i) {
        // The match is by object identity, so a screen that does not hold this very object does
        // nothing. The list is shortened before the row is deleted, for the same reason as in
        // insertChildSorted.
        if (pChildren_[i].object() != file) continue;
        pChildren_.erase(pChildren_.begin() + static_cast<std::ptrdiff_t>(i));
        pTableView()->deleteRowsAtIndexPaths_withRowAnimation({{0, static_cast<ns::Integer>(i)}}, ui::TableViewRowAnimation::Automatic);
        return;
    }
}

void DXFolderViewController::handleDidMoveOrCopyFile(const ns::Notification& notification, bool moved) {
    const ns::Dictionary& info = notification.userInfo();
    auto newFile = info.objectForKey(moved ? DXDidMoveFileNotificationKeyNewFile : DXDidCopyFileNotificationKeyNewFile).objectAs<DXFile>();
    auto folder = info.objectForKey(moved ? DXDidMoveFileNotificationKeyFolder : DXDidCopyFileNotificationKeyFolder).objectAs<DXFolder>();
    if (moved) {
        auto oldFile = info.objectForKey(DXDidMoveFileNotificationKeyOldFile).objectAs<DXFile>();
        if (oldFile && newFile) DXDockra::sharedKit()->handleFile_didMoveTo(oldFile, newFile);
        // No folder check is needed for the removal, since a screen without the old file is left
        // unchanged. Adding does check the folder. For a move from folder A to folder B, the
        // screen of A loses the row and the screen of B gains one; a copy touches only the screen
        // of B.
        if (oldFile) updateFolderChildrenByRemovingFile(oldFile);
    }
    if (newFile && folder && pFolder_ && folder->isEqualToFolder(*pFolder_)) updateFolderChildrenWithNewFile(newFile);
}

// ---- the selection bar ----------------------------------------------------------------------

void DXFolderViewController::updateSelectionViewAnimated(bool animated) {
    // Before the view is loaded the constraints and subviews do not exist yet. viewDidLoad calls
    // this again, so nothing is lost by leaving early.
    if (!isViewLoaded()) return;
    const bool portrait = ui::InterfaceOrientationIsPortrait(ui::Screen::mainScreen().orientation());
    const double height = portrait ? cSelectionViewPortraitHeight : cSelectionViewLandscapeHeight;
    const std::size_t count = DXDockra::sharedKit()->pSelectedFiles().size();
    const bool visible = count > 0;
    pSelectionViewHeight()->setConstant(height);
    auto apply = [this, visible, height] {
        // The margin doubles as the bar's visible height. If the bar height were 40 in a view 480
        // high, a selection would give the table 440 and put the bar at y 440; with nothing
        // selected the table takes all 480 and the bar is hidden.
        const double margin = visible ? height : 0;
        pTableViewBottomMargin()->setConstant(margin);
        // The frames the two constraints give: the table above the bar, the bar at the bottom.
        const ui::Rect bounds = view()->bounds();
        pTableView()->setFrame({{0, 0}, {bounds.size.width, bounds.size.height - margin}});
        pSelectionView()->setFrame({{0, bounds.size.height - margin}, {bounds.size.width, margin}});
        pSelectionView()->setHidden(!visible);
        view()->layoutIfNeeded();
    };
    if (animated) {
        // Starting from the current state lets a second change that arrives during the animation
        // continue from where the bar is, instead of jumping to an end position first.
        ui::View::animateWithDuration_delay_options_animations_completion(cSelectionViewAnimationDuration, 0,
                                                                          ui::ViewAnimationOptionBeginFromCurrentState, apply, nullptr);
    } else {
        apply();
    }
    pSelectedFilesLabel()->setText(ns::stringWithFormat(DXLocalizedString(u"DX_NumSelectedItems"), ns::Id(static_cast<ns::Integer>(count))));
}

void DXFolderViewController::handleSelectedFilesChanged(const ns::Notification& notification) {
    updateSelectionViewAnimated(true);
    std::vector<ui::IndexPath> rows;
    if (auto changed = notification.userInfo().objectForKey(DXDidChangeSelectedFilesNotificationKeyChangedFiles).array()) {
        // Changed files that are not in this folder have no row and are skipped. Without the list
        // of changes in the notification, no rows are reloaded, but the bar above is still
        // updated.
        for (const auto& file : *changed)
            if (auto path = indexPathForItem(file)) rows.push_back(*path);
    }
    auto table = pTableView();
    // Reloading a row loses its selection, so the selected paths are read before the reload and
    // set again after it. They remain valid because a reload neither adds nor moves rows.
    const auto selected = table->indexPathsForSelectedRows();
    table->reloadRowsAtIndexPaths_withRowAnimation(rows, ui::TableViewRowAnimation::None);
    for (const auto& path : selected) table->selectRowAtIndexPath_animated_scrollPosition(path, false, ui::TableViewScrollPosition::None);
}
