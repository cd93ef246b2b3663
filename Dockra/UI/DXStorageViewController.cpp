// The storage list: rows, states, edit mode and unlinking, help pages and
// the end-of-life notices.
#include "Dockra/UI/DXStorageViewController.hpp"

#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Core/DXLocalizedString.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXFavouritesViewController.hpp"
#include "Dockra/UI/DXFolderViewController.hpp"
#include "Dockra/UI/DXRecentItemsViewController.hpp"
#include "Dockra/UI/DXStorageHelpPages.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Toolkit/Additions/NYXNotificationObserver.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

#include <algorithm>

namespace {

constexpr double kDefaultHeadlinePointSize = 17;
// Shared by all storage lists in the process. Changing it does not reload a table; the new size
// counts when heights are next asked for.
double gHeadlinePointSize = kDefaultHeadlinePointSize;

bool isICloudType(const DXStorageType& type) { return type == DXStorageTypeICloud || type == DXStorageTypeICloudDrive; }

// A type without a name counts as an empty string, which sorts ahead of the named ones in its
// group.
ns::String lowercasedName(const DXStorageType& type) { return DXDockra::sharedKit()->nameForStorageType(type).value_or(u"").lowercaseString(); }

}  // namespace

double DXStorageViewController::headlinePointSize() { return gHeadlinePointSize; }
// Zero, a negative size or NaN fails the comparison and restores 17, so the heights computed from
// it stay positive.
void DXStorageViewController::setHeadlinePointSize(double size) { gHeadlinePointSize = size > 0 ? size : kDefaultHeadlinePointSize; }

// Only the back button title is set here. Observers and button targets wait for viewDidLoad,
// because self() needs an object already owned by a shared_ptr, which is not yet so in a
// constructor.
DXStorageViewController::DXStorageViewController(ui::TableViewStyle) : DXTableViewController(ui::TableViewStyle::Grouped) {
    navigationItem()->setBackButtonTitle(DXLocalizedString(u"DX_BTN_Back"));
}

// The traits observer is registered with the centre directly and has to be taken out by hand. It
// is null if viewDidLoad never ran.
DXStorageViewController::~DXStorageViewController() {
    if (traitsObserver_) ns::NotificationCenter::defaultCenter().removeObserver(traitsObserver_);
}

std::shared_ptr<DXStorageViewController> DXStorageViewController::initWithStyle(ui::TableViewStyle ignored) {
    return std::make_shared<DXStorageViewController>(ignored);
}

// Falls back to the screen's own item on first use and keeps it. An item given through
// setPNavigationItem beforehand is the one that receives the right buttons.
std::shared_ptr<ui::NavigationItem> DXStorageViewController::pNavigationItem() {
    if (!pNavigationItem_) pNavigationItem_ = navigationItem();
    return pNavigationItem_;
}

// ---- storages ---------------------------------------------------------------------------------

bool DXStorageViewController::isStorageOpen(const DXStorageType& type) const {
    auto storage = DXDockra::sharedKit()->storageForType(type);
    return storage && storage->isOpen();
}

// No list and an empty list both disable nothing. Entries that do not yield a string are passed
// over.
bool DXStorageViewController::isDisabled(const DXStorageType& type) const {
    if (!pDisabledStorages_) return false;
    return std::any_of(pDisabledStorages_->begin(), pDisabledStorages_->end(), [&](const ns::Id& entry) {
        auto text = entry.string();
        return text && *text == type;
    });
}

// The open state is read from the storages on each call, so two calls around an open or close can
// give different orders. Row numbers are valid only for the state they were computed in; code that
// keeps a storage over time must keep its type, not its row.
std::vector<DXStorageType> DXStorageViewController::sortedCloudStorageTypes() const {
    std::vector<std::pair<std::string, DXStorageType>> keyed;
    for (const DXStorageType& type : DXDockra::sharedKit()->pSupportedStorageTypes()) {
        if (type == DXStorageTypeLocal) continue;
        // The leading digit puts open storages first, since "0" sorts before "1": an open storage
        // named Dropbox gets "0 dropbox" and stands before a closed Box with "1 box". Equal keys
        // keep the order of the supported types, thanks to the stable sort.
        const ns::String key = ns::stringWithFormat("%@ %@", ns::String(isStorageOpen(type) ? u"0" : u"1"), lowercasedName(type));
        keyed.emplace_back(key.UTF8String(), type);
    }
    // Plain comparison of the keys, not the reader's collation.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DXStorageType> types;
    for (auto& [key, type] : keyed) types.push_back(type);
    return types;
}

// Maps a cloud row through the current sort order, so the answer for the same index path can
// change when a storage opens or closes. A row outside the list gives nil, which the callers take
// as nothing to do.
std::optional<DXStorageType> DXStorageViewController::storageTypeForIndexPath(const ui::IndexPath& indexPath) const {
    if (indexPath.section == 1) return DXStorageTypeLocal;
    if (indexPath.section != 2) return std::nullopt;
    auto types = sortedCloudStorageTypes();
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= types.size()) return std::nullopt;
    return types[static_cast<std::size_t>(indexPath.row)];
}

// Decides whether edit mode has any use. It applies the same conditions as
// tableView_canEditRowAtIndexPath, and the two must stay in step, or Edit would be enabled with no
// row to unlink.
bool DXStorageViewController::hasUnlinkableOpenStorage() const {
    const auto& types = DXDockra::sharedKit()->pSupportedStorageTypes();
    return std::any_of(types.begin(), types.end(),
                       [this](const DXStorageType& type) { return type != DXStorageTypeLocal && !isICloudType(type) && isStorageOpen(type); });
}

// ---- lifecycle ---------------------------------------------------------------------------------

void DXStorageViewController::viewDidLoad() {
    DXTableViewController::viewDidLoad();
    if (auto color = DXDockra::sharedKit()->pApperance()->pTableViewBackgroundColor) tableView()->setBackgroundColor(color);
    registerAction(u"onEditButtonTap:", &DXStorageViewController::onEditButtonTap);
    registerAction(u"onDoneButtonTap:", &DXStorageViewController::onDoneButtonTap);
    registerAction(u"onCancelButtonTap:", &DXStorageViewController::onCancelButtonTap);
    // The button carries its storage type in its accessibility identifier, written by
    // configureStorageCell as "info:" plus the type. Dropping those five characters gives the type
    // back, so the prefix must be the same in both places. Using the type instead of a row number
    // keeps the button right even after rows have moved.
    registerAction(u"onInfoButtonTap:", [this](const ns::ObjectPtr& sender) {
        auto button = std::dynamic_pointer_cast<ui::Button>(sender);
        if (auto type = button ? button->accessibilityIdentifier() : std::nullopt) {
            handleInfoButtonTapForStorageType(ns::String(type->UTF8String().substr(std::string("info:").size())));
        }
    });

    // The blocks hold the screen weakly. A strong reference would form a cycle through the
    // observer that the screen itself owns, and the screen would never be destroyed.
    std::weak_ptr<DXStorageViewController> weak = self();
    pNotificationObserver_ = std::make_shared<NYXNotificationObserver>();
    pNotificationObserver_->observeNotificationName_withBlock(ui::UIApplicationWillEnterForegroundNotification, [weak](const ns::Notification&) {
        if (auto screen = weak.lock()) screen->openICloudIfNeeded();
    });
    // The width of the window may change with the traits, and with it the need for a Cancel
    // button, so the right buttons are rebuilt.
    traitsObserver_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        DXTraitsCollectionDidChangeNotification, ns::Id(), [weak](const ns::Notification&) {
            if (auto screen = weak.lock()) screen->updateRightButtons();
        });

    auto self = this->self();
    pNavigationItem();
    // Edit and Done are made once and kept, while Cancel is made anew in updateRightButtons. The
    // selector strings have to match the names registered above.
    pEditButton_ = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Edit, self, ns::String(u"onEditButtonTap:"));
    pDoneButton_ = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Done, self, ns::String(u"onDoneButtonTap:"));
}

void DXStorageViewController::viewWillAppear(bool animated) {
    DXTableViewController::viewWillAppear(animated);
    // Storages may have opened or closed while another screen was on top, so the rows are built
    // afresh before iCloud and the Edit button are looked at.
    tableView()->reloadData();
    openICloudIfNeeded();
    updateEditButton();
}

void DXStorageViewController::viewDidAppear(bool animated) {
    DXTableViewController::viewDidAppear(animated);
    // Done here and not in viewWillAppear because the choice depends on the width of the view in
    // its window, which is settled once the view is on screen.
    updateRightButtons();
}

// Runs at each appearance and each return to the foreground, so iCloud that was turned on in the
// meantime is picked up. A missing or already open storage ends it at once, which makes repeated
// calls cheap.
void DXStorageViewController::openICloudIfNeeded() {
    auto storage = DXDockra::sharedKit()->storageForType(DXStorageTypeICloud);
    if (!storage || storage->isOpen()) return;
    std::weak_ptr<DXStorageViewController> weak = self();
    // The open may finish after the screen has gone, so the completion locks its weak reference
    // first. It looks the row up by type at that moment, since the order may have changed since
    // the call.
    storage->openWithCompletion([weak](const DXStoragePtr&, const ns::ErrorPtr&) {
        auto screen = weak.lock();
        if (!screen) return;
        auto types = screen->sortedCloudStorageTypes();
        auto found = std::find(types.begin(), types.end(), DXStorageTypeICloud);
        if (found == types.end()) return;
        screen->tableView()->reloadRowsAtIndexPaths_withRowAnimation({{2, static_cast<ns::Integer>(found - types.begin())}},
                                                                   ui::TableViewRowAnimation::Automatic);
    });
}

// ---- buttons and edit mode -----------------------------------------------------------------------

void DXStorageViewController::updateEditButton() {
    // The button does not exist until viewDidLoad, hence the check.
    if (pEditButton_) pEditButton_->setEnabled(hasUnlinkableOpenStorage());
}

// Cancel is offered only when the screen is as wide as its window; in a popover it is dropped. The
// result is stored in pRightButtons_ for setEditingMode to put back later.
void DXStorageViewController::updateRightButtons() {
    if (UIView_NYXAdditions::pHasWindowWidth(*view())) {
        pCancelButton_ = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Cancel, self(),
                                                                                       ns::String(u"onCancelButtonTap:"));
        pRightButtons_ = {pCancelButton_, pEditButton_};
    } else {
        pCancelButton_ = nullptr;
        pRightButtons_ = {pEditButton_};
    }
    // During editing the bar shows Done, and replacing it would leave no button to end the mode.
    // The new set waits in pRightButtons_ until setEditingMode(false) installs it.
    if (!tableView()->isEditing()) pNavigationItem()->setRightBarButtonItems(pRightButtons_);
}

// The one place that switches the table and the bar together, so that Done is shown exactly while
// the table is editing. Turning the mode off when it is already off is allowed, and the info
// button relies on that.
void DXStorageViewController::setEditingMode(bool editing, bool animated) {
    if (editing) {
        pNavigationItem()->setRightBarButtonItems({pDoneButton_});
        tableView()->setEditing_animated(true, animated);
        return;
    }
    tableView()->setEditing_animated(false, animated);
    pNavigationItem()->setRightBarButtonItems(pRightButtons_);
    // Storages may have been unlinked during editing, so Edit can come back disabled.
    updateEditButton();
}

void DXStorageViewController::onEditButtonTap(const ns::ObjectPtr&) { setEditingMode(true, true); }
void DXStorageViewController::onDoneButtonTap(const ns::ObjectPtr&) { setEditingMode(false, true); }

void DXStorageViewController::onCancelButtonTap(const ns::ObjectPtr&) {
    if (pDidCancelHandler_) pDidCancelHandler_();
}

void DXStorageViewController::unlinkStorageAtIndexPath(const ui::IndexPath& indexPath) {
    auto type = storageTypeForIndexPath(indexPath);
    if (!type) return;
    tableView()->reloadRowsAtIndexPaths_withRowAnimation({indexPath}, ui::TableViewRowAnimation::Left);
    std::weak_ptr<DXStorageViewController> weak = self();
    // The type is fixed now because the index path may name another storage by the time the
    // delayed block runs.
    const DXStorageType unlinked = *type;
    DXDispatcher::dispatchAfter_block(cUnlinkDelay, [weak, unlinked] {
        auto screen = weak.lock();
        if (!screen) return;
        // The row stands where the list had it before the close.
        auto before = screen->sortedCloudStorageTypes();
        auto from = std::find(before.begin(), before.end(), unlinked);
        // Closing has to fall between the two lists, since the sort key depends on the open state.
        // With Box and Dropbox open and Evernote closed, Box stands at row 0; once closed, the
        // order is Dropbox, Box, Evernote, and the row moves from 0 to 1.
        if (auto storage = DXDockra::sharedKit()->storageForType(unlinked)) storage->close();
        auto after = screen->sortedCloudStorageTypes();
        auto to = std::find(after.begin(), after.end(), unlinked);
        // Edit mode ends by itself with the last storage that can be unlinked; while others are
        // open, it stays on for further unlinking.
        if (!screen->hasUnlinkableOpenStorage()) screen->setEditingMode(false, true);
        // The move needs both positions. The number of rows is the same before and after, because
        // closed storages remain in the list.
        if (from != before.end() && to != after.end()) {
            screen->tableView()->moveRowAtIndexPath_toIndexPath({2, static_cast<ns::Integer>(from - before.begin())},
                                                                {2, static_cast<ns::Integer>(to - after.begin())});
        }
        // When edit mode goes on, setEditingMode was not called above, so the button's state is
        // brought up to date here.
        screen->updateEditButton();
    });
}

// ---- help pages and notices ------------------------------------------------------------------------

void DXStorageViewController::postOpenURL(const ns::String& main, const ns::String& fallback) {
    DXLogDebug("DXOpenURLInWebViewNotification: %@", main);
    ns::Dictionary info;
    // Receivers find the addresses as URL objects, not strings, under these keys, and the screen
    // to present from under "presentingVC". The key names are a contract with the observers of the
    // notification.
    info.setObject_forKey(ns::Id(ns::URL::URLWithString(main)), u"mainURL");
    info.setObject_forKey(ns::Id(ns::URL::URLWithString(fallback)), u"fallbackURL");
    info.setObject_forKey(ns::Id(self()), u"presentingVC");
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(DXOpenURLInWebViewNotification, ns::Id(self()), info);
}

void DXStorageViewController::handleInfoButtonTapForStorageType(const DXStorageType& type) {
    // Edit mode ends first, also for a type that has no help page, in which case nothing is
    // posted.
    setEditingMode(false, true);
    if (auto page = DXStorageHelpPages::pageForStorageType(type)) postOpenURL(page->main, page->fallback);
}

// Builds the text keys from the service name: "One" gives "DX_OneDriveEOL_Title", "Google" gives
// "DX_GoogleDriveEOL_Title". Another name would need its own set of strings.
void DXStorageViewController::handleDriveEOLFor(const ns::String& service) {
    auto key = [&service](const char* format) { return DXLocalizedString(ns::stringWithFormat(format, service)); };
    const std::string version = ui::Device::systemVersion().UTF8String();
    // atoi reads up to the first character that is not a digit, so "11.2" gives 11 and "9.3.5"
    // gives 9. Comparing numbers matters here: as text, "9" would sort after "11". An empty
    // version counts as an old system.
    const bool newSystem = !version.empty() && std::atoi(version.c_str()) >= 11;
    const ns::String info = key("DX_%@DriveEOL_Info");
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        key("DX_%@DriveEOL_Title"), key(newSystem ? "DX_%@DriveEOL_MsgNewSystem" : "DX_%@DriveEOL_MsgOldSystem"),
        key("DX_%@DriveEOL_OK"), {info});
    std::weak_ptr<DXStorageViewController> weak = self();
    // The block takes copies of the service and the button title, since it runs after this method
    // has returned and its locals are gone.
    alert->showWithCompletion([weak, service, info](ns::Object& shown, ns::Integer index) {
        auto screen = weak.lock();
        auto view = dynamic_cast<NYXAlertView*>(&shown);
        // The info button is recognised by its title, not its index, so the order of the buttons
        // in the alert does not matter. Any other button just closes the notice.
        if (!screen || !view || view->buttonTitleAtIndex(index) != info) return;
        auto page = DXStorageHelpPages::endOfLifePageForService(service);
        screen->postOpenURL(page.main, page.fallback);
    });
}

// ---- selection -------------------------------------------------------------------------------------

void DXStorageViewController::openFolderViewControllerForStorageType(const DXStorageType& type) {
    // The selection belongs to the shared kit, not to a screen, so files picked in an earlier
    // folder would otherwise still be selected in the new one. It is cleared even if no folder
    // screen can be pushed afterwards.
    DXDockra::sharedKit()->unselectAllFiles();
    auto folder = DXDockra::sharedKit()->rootFolderForStorageType(type);
    auto screen = DXFolderViewController::initWithFolder_andStoryboard(folder, DXBrowserInterfaces::mainStoryboard());
    auto navigation = navigationController();
    if (!screen || !navigation) return;
    // The panel's settings are handed on before the push, so the folder screen has them when it
    // first appears.
    screen->setPAllItemsEnabled(pAllItemsEnabled_);
    screen->setPPopoverController(pPopoverController());
    navigation->pushViewController_animated(screen, true);
}

// The order of the checks decides the outcome. The end-of-life notices come before the disabled
// check, so those rows answer even when the panel disabled them; the two iCloud types come next
// with rules of their own, and only the remaining cloud types are held back by isDisabled.
void DXStorageViewController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        std::shared_ptr<DXTableViewController> list;
        if (indexPath.row == 0) list = std::make_shared<DXFavouritesViewController>();
        else list = std::make_shared<DXRecentItemsViewController>();
        list->setTitle(DXLocalizedString(indexPath.row == 0 ? u"DX_Favourites" : u"DX_Recent"));
        if (auto navigation = navigationController()) navigation->pushViewController_animated(list, true);
        return;
    }
    // The local storage opens without a look at the disabled list.
    if (indexPath.section == 1) return openFolderViewControllerForStorageType(DXStorageTypeLocal);
    auto type = storageTypeForIndexPath(indexPath);
    if (!type) return;
    // OneDrive gives the notice in every state, while Google Drive does so only when closed; an
    // open one can still be browsed.
    if (*type == DXStorageTypeOneDrive || (*type == DXStorageTypeGoogleDrive && !isStorageOpen(*type))) {
        handleDriveEOLFor(*type == DXStorageTypeOneDrive ? u"One" : u"Google");
        // No screen is pushed for the notice, so the row is deselected here to keep it from
        // staying highlighted.
        table.deselectRowAtIndexPath_animated(indexPath, true);
        return;
    }
    if (*type == DXStorageTypeICloudDrive) {
        // The panel decides what to show for iCloud Drive; without a handler the tap has no
        // effect.
        if (pDidSelectICloudDriveHandler_) pDidSelectICloudDriveHandler_();
        return;
    }
    if (*type == DXStorageTypeICloud) {
        // A closed iCloud ignores the tap, in line with its greyed row. Opening it is left to
        // openICloudIfNeeded.
        if (isStorageOpen(*type)) openFolderViewControllerForStorageType(*type);
        return;
    }
    if (!isDisabled(*type)) openFolderViewControllerForStorageType(*type);
}

// ---- table -------------------------------------------------------------------------------------------

ns::Integer DXStorageViewController::tableView_numberOfRowsInSection(ui::TableView&, ns::Integer section) {
    // The section itself is there even when hidden, with no rows, so local and cloud storages keep
    // the section numbers 1 and 2 used throughout.
    if (section == 0) return pFavouriteAndRecentItemsVisible_ ? 2 : 0;
    if (section == 1) return 1;
    // The filtered list itself: an options list without the local type, or
    // an empty one, still gives one row per cloud storage.
    return section == 2 ? static_cast<ns::Integer>(sortedCloudStorageTypes().size()) : 0;
}

// Cells are recycled, so both branches set the enabled and selectable state in full; setting only
// the disabled case would leave a later storage in the same cell greyed out. The local row stops
// after the info button, as it has no detail text or disabled state.
void DXStorageViewController::configureStorageCell(DXStorageViewControllerCell& cell, const DXStorageType& type, bool cloud) {
    cell.setImageName(DXDockra::sharedKit()->iconImageNameForStorageType(type));
    auto root = DXDockra::sharedKit()->rootFolderForStorageType(type);
    // The root folder's name is preferred, with the name of the storage type where there is no
    // root folder.
    cell.textLabel()->setText(root ? root->pName() : DXDockra::sharedKit()->nameForStorageType(type));
    cell.setTintColor(DXDockra::sharedKit()->pApperance()->pTableViewCellTintColor);
    // A new button for each call, so a recycled cell never keeps the identifier of the storage it
    // showed before, nor a second target on the same button.
    auto info = ui::Button::buttonWithType(ui::ButtonType::InfoLight);
    info->setAccessibilityIdentifier(ns::stringWithFormat("info:%@", type));
    info->addTarget_action_forControlEvents(self(), u"onInfoButtonTap:", ui::ControlEventTouchUpInside);
    cell.setAccessoryView(info);
    if (!cloud) return;

    const ns::String detail = DXDockra::sharedKit()->basePathForStorageType(type);
    cell.detailTextLabel()->setText(detail);
    if (isDisabled(type)) {
        cell.textLabel()->setEnabled(false);
        cell.detailTextLabel()->setEnabled(false);
        cell.setPSelectable(false);
    } else {
        cell.textLabel()->setEnabled(true);
        cell.detailTextLabel()->setEnabled(detail.isEmpty());
        if (!detail.isEmpty()) cell.detailTextLabel()->setFont(ui::Font::systemFontOfSize(13));
        cell.setPSelectable(true);
    }
    // For iCloud the open state overrides what was set above, including the disabled list, which
    // matches the handling of its tap in tableView_didSelectRowAtIndexPath.
    if (type != DXStorageTypeICloud) return;
    if (isStorageOpen(type)) {
        cell.detailTextLabel()->setText(ns::String());
        cell.textLabel()->setEnabled(true);
        cell.setPSelectable(true);
    } else {
        cell.detailTextLabel()->setText(DXLocalizedString(u"DX_iCloudNotActivated"));
        cell.detailTextLabel()->setEnabled(false);
        cell.textLabel()->setEnabled(false);
        cell.setPSelectable(false);
    }
}

ui::TableViewCellPtr DXStorageViewController::tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // One identifier for each kind of row, so a cloud cell with greyed labels or an info button is
    // not reused for favourites, recent items or the local storage.
    const ns::String identifier = indexPath.section == 0 ? (indexPath.row == 0 ? u"DXFavouriteCell" : u"DXRecentItemCell")
                                  : indexPath.section == 1 ? u"DXLocalStorageCell"
                                                           : u"DXCloudServiceCell";
    auto cell = std::dynamic_pointer_cast<DXStorageViewControllerCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = std::make_shared<DXStorageViewControllerCell>(identifier);
    if (indexPath.section == 0) {
        const bool favourites = indexPath.row == 0;
        cell->setImageName(ns::String(favourites ? u"FM_favourites" : u"FM_recent"));
        cell->textLabel()->setText(DXLocalizedString(favourites ? u"DX_Favourites" : u"DX_Recent"));
        cell->detailTextLabel()->setText(ns::String());
        return cell;
    }
    // If the row has no type, as when the list is shorter than the table believes, the cell is
    // returned without being filled in.
    if (auto type = storageTypeForIndexPath(indexPath)) configureStorageCell(*cell, *type, indexPath.section == 2);
    return cell;
}

// Only open cloud storages can be unlinked, and the iCloud types not at all. The editing style and
// the commit both ask this method, so the rule is kept in one place for the rows.
bool DXStorageViewController::tableView_canEditRowAtIndexPath(const ui::IndexPath& indexPath) const {
    if (indexPath.section != 2) return false;
    auto type = storageTypeForIndexPath(indexPath);
    return type && !isICloudType(*type) && isStorageOpen(*type);
}

ui::TableViewCellEditingStyle DXStorageViewController::tableView_editingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    return tableView_canEditRowAtIndexPath(indexPath) ? ui::TableViewCellEditingStyle::Delete : ui::TableViewCellEditingStyle::None;
}

void DXStorageViewController::tableView_commitEditingStyle_forRowAtIndexPath(ui::TableView&, ui::TableViewCellEditingStyle,
                                                                             const ui::IndexPath& indexPath) {
    // The condition is tested again at commit time, because the storage may have closed since the
    // delete control was shown. The editing style passed in is not looked at.
    if (tableView_canEditRowAtIndexPath(indexPath)) unlinkStorageAtIndexPath(indexPath);
}

std::optional<ns::String> DXStorageViewController::tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(
    const ui::IndexPath& indexPath) const {
    if (indexPath.section != 2) return std::nullopt;
    return DXLocalizedString(u"DX_Unlink");
}

std::optional<ns::String> DXStorageViewController::tableView_titleForHeaderInSection(ns::Integer section) const {
    if (section == 1) return DXLocalizedString(u"DX_LocalStorages");
    if (section == 2) return DXLocalizedString(u"DX_CloudServices");
    return std::nullopt;
}

ui::ViewPtr DXStorageViewController::tableView_viewForHeaderInSection(ui::TableView&, ns::Integer section) {
    auto title = tableView_titleForHeaderInSection(section);
    // Section 0 has no title and therefore gets no header view, though
    // tableView_heightForHeaderInSection still reserves space for it.
    if (!title) return nullptr;
    auto header = std::make_shared<ui::TableViewHeaderFooterView>();
    header->textLabel()->setText(*title);
    return header;
}

double DXStorageViewController::tableView_heightForHeaderInSection(ui::TableView&, ns::Integer section) {
    // At the default size of 17 this gives 17 points above the first section and 23 above the
    // others, where a title has to fit.
    return section == 0 ? headlinePointSize() : headlinePointSize() + 6;
}

double DXStorageViewController::tableView_heightForRowAtIndexPath(const ui::IndexPath&) const {
    // At the default size this is 2 * (17 + 5) = 44 points; at 23 it grows to 56.
    return 2 * (headlinePointSize() + 5);
}
