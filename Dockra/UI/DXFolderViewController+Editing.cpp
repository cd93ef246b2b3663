// The folder browser's edit mode: rename, delete, new folder, favourites,
// and moving or copying the selected files here.
//
// A name is refused when any listed child, file or folder, already has it:
// a rename or a new folder never lands on an existing item, of either kind,
// which a server could otherwise replace.
#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLocalizedString.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/UI/DXFolderListing.hpp"
#include "Dockra/UI/DXFolderViewController.hpp"
#include "Dockra/UI/DXFolderViewControllerCell.hpp"
#include "Dockra/UI/DXTextInputAlertView.hpp"
#include "Dockra/UI/NYXAlertView+DXAdditions_Messages.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

namespace {

using namespace NYXAlertView_DXAdditions;

// Notes differ from files on other storages in two ways here: their names have no extension, and
// their folders can be created only at the root.
bool isEvernote(const DXItem& item) { return item.pStorageType() == DXStorageTypeEvernote; }

ns::String itemNameOf(const DXItem& item) { return item.pName().value_or(ns::String()); }

// Compares by object identity, not by name or path, so an item is still found after its name has
// changed. ns::NotFound means it is not listed.
ns::Integer indexOfObject(const ns::Array& items, const ns::ObjectPtr& object) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].object() == object) return static_cast<ns::Integer>(i);
    return ns::NotFound;
}

// Keeps the log calls free of null checks; a missing error is written as "(null)".
ns::String errorText(const ns::ErrorPtr& error) { return error ? error->localizedDescription() : ns::String(u"(null)"); }

bool isNotSupported(const ns::ErrorPtr& error) { return error && error->code() == DXErrorCodeOperationNotSupported; }

}  // namespace

// ---- entering and leaving ---------------------------------------------------------------------

void DXFolderViewController::onEditButtonClick(const ns::ObjectPtr&) {
    // Edit mode replaces the buttons on both sides of the bar. onDoneButtonClick puts the normal
    // ones back, so a change here needs its counterpart there.
    navigationItem()->setRightBarButtonItems({pDoneButtonItem_});
    if (storageSupportsFoldersCreation()) navigationItem()->setLeftBarButtonItems({pNewFolderButtonItem_});
    else navigationItem()->setLeftBarButtonItems({});
    pTableView()->setEditing_animated(true, true);
    setToolbarHidden(true);
    // The row of the selected file gets normal truncation again. This has to happen before
    // pSelectedFile_ is cleared, and only a row with a live cell needs it.
    if (pSelectedFile_) {
        if (auto path = indexPathForItem(ns::Id(pSelectedFile_)))
            if (auto cell = pTableView()->cellForRowAtIndexPath(*path)) cell->textLabel()->setLineBreakMode(ui::LineBreakByTruncatingTail);
    }
    pSelectedFile_ = nullptr;
    // Posted after the selection is cleared, so observers that look at the screen find nothing
    // selected. It is sent even if no file was selected before.
    postNotification(DXFolderViewControllerDidUnselectFileNotification);
}

// Undoes the bar, table and toolbar changes of onEditButtonClick. The file selection dropped on
// entering is not brought back.
void DXFolderViewController::onDoneButtonClick(const ns::ObjectPtr&) {
    navigationItem()->setRightBarButtonItems(pRightBarButtonItems_);
    navigationItem()->setLeftBarButtonItem(pHomeButtonItem_);
    pTableView()->setEditing_animated(false, true);
    setToolbarHidden(false);
}

// Decides whether edit mode shows the new-folder button. Without a folder or a known storage type
// the answer is yes; the storages named below are the exceptions.
bool DXFolderViewController::storageSupportsFoldersCreation() const {
    if (!pFolder_ || !pFolder_->pStorageType()) return true;
    const DXStorageType& type = *pFolder_->pStorageType();
    // Folders can be added only at the root of this storage, so the button goes away one level
    // down.
    if (type == DXStorageTypeEvernote) return pFolder_->pPath() == DXDockra::sharedKit()->rootFolderPathForStorageType(type);
    if (type == DXStorageTypeLocal) return !DXDockra::sharedKit()->pDisableLocalFoldersCreating();
    if (type == DXStorageTypeICloud) return false;
    return true;
}

ui::TableViewCellEditingStyle DXFolderViewController::tableView_editingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Rows outside the list get no editing control, which also keeps the index below in range.
    if (indexPath.row < 0 || indexPath.row >= static_cast<ns::Integer>(pChildren_.size())) return ui::TableViewCellEditingStyle::None;
    auto folder = pChildren_[static_cast<std::size_t>(indexPath.row)].objectAs<DXFolder>();
    // The cast gives null for files, so only folders of notes lose the delete control; the notes
    // themselves can still be deleted.
    return folder && isEvernote(*folder) ? ui::TableViewCellEditingStyle::None : ui::TableViewCellEditingStyle::Delete;
}

bool DXFolderViewController::tableView_shouldIndentWhileEditingRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // Derived from the editing style, so that a row without a delete control is not indented for
    // one.
    return tableView_editingStyleForRowAtIndexPath(table, indexPath) != ui::TableViewCellEditingStyle::None;
}

// ---- names already taken ------------------------------------------------------------------------

namespace {

// The first listed child of either kind with exactly that name.
ns::Id childNamed(const ns::Array& children, const ns::String& name) {
    // The match is exact, so "notes" and "Notes" do not clash here and changing only the case is
    // allowed. Items without a name never match. An item being renamed is in the list as well, so
    // confirming its unchanged name counts as taken.
    for (const auto& child : children)
        if (auto item = child.objectAs<DXItem>(); item && item->pName() == name) return child;
    // A nil Id means the name is free; callers test it with isNil.
    return ns::Id();
}

// The exists alert of the clashing child's kind.
void showExists(const ns::Id& child, const ns::String& name, NYXAlertCompletion completion) {
    // The wording depends on what already holds the name, not on what is being created or renamed:
    // a new folder that meets a file gets the file alert.
    if (child.objectAs<DXFolder>()) showFolderWithName_alreadyExistAlertWithCompletion(name, std::move(completion));
    else showFileWithName_alreadyExistAlertWithCompletion(name, std::move(completion));
}

}  // namespace

// ---- new folder -----------------------------------------------------------------------------------

ns::String DXFolderViewController::nameForCreatingNewFolder() const {
    // Suggests the plain localized name first, then the same name with " 1", " 2" and so on up to
    // 1023.
    const ns::String base = DXLocalizedString(u"DX_NewFolder");
    if (!folderWithName(base)) return base;
    for (ns::Integer number = 1; number <= 1023; ++number) {
        ns::String candidate = ns::stringWithFormat("%@ %ld", base, number);
        if (!folderWithName(candidate)) return candidate;
    }
    // With every number used up, the plain name is suggested although it is taken; the check after
    // the prompt still refuses it.
    return base;
}

void DXFolderViewController::onNewFolderButtonClick(const ns::ObjectPtr&) { startFolderCreation(); }

// Goes from the prompt through a check of the name to the request and finally the new row. A taken
// name leads back to the beginning with a fresh suggestion.
void DXFolderViewController::startFolderCreation() {
    auto self = this->self();
    DXTextInputAlertView::showWithTitle_andMessage_andCancelText_andConfirmText_andInitialText_andBlock(
        DXLocalizedString(u"DX_CreateNewFolder"), DXLocalizedString(u"DX_EnterFolderName"), DXLocalizedString(u"DX_Cancel"),
        DXLocalizedString(u"DX_Create"), nameForCreatingNewFolder(), [self](const ns::String& name, bool confirmed) {
            if (!confirmed) return;
            // The rest runs after a delay and outside the prompt's own callback, because both
            // outcomes put up another alert. The screen is held strongly up to this point, so it
            // survives the open prompt.
            DXDispatcher::dispatchAfter_block(cPromptDelay, [self, name] {
                // The name is checked when the user has confirmed, not when the prompt opens, so
                // children that arrived in between are taken into account.
                if (auto taken = childNamed(self->pChildren_, name); !taken.isNil()) {
                    showExists(taken, name, [self](ns::Object&, ns::Integer) { self->startFolderCreation(); });
                    return;
                }
                // The parent folder is passed as the item because it carries the request;
                // cancelling the busy alert then cancels the requests of that folder.
                self->showBusyViewWithTitle_message_modifiedItem(u"DX_CreatingNewFolder", name, ns::Id(self->pFolder_));
                // From here on the screen is held weakly: if it goes away while the request runs,
                // the answer is dropped without touching the interface.
                std::weak_ptr<DXFolderViewController> weak = self;
                self->pFolder_->createChildFolderWithName_successBlock_andFailureBlock(
                    name,
                    [weak](const DXFolderPtr& folder) {
                        auto screen = weak.lock();
                        if (!screen) return;
                        screen->hideBusyView();
                        // The row is added some time after the busy alert is told to go. The weak
                        // pointer is locked again inside, because the screen may disappear during
                        // the wait.
                        DXDispatcher::dispatchAfter_block(cNewRowDelay, [weak, folder] {
                            if (auto later = weak.lock()) later->updateFolderChildrenWithNewFolder_scroll(folder, true);
                        });
                    },
                    [weak](const ns::ErrorPtr& error) {
                        auto screen = weak.lock();
                        if (!screen) return;
                        DXLogError(u"Error while creating folder: %@", errorText(error));
                        screen->hideBusyView();
                        // No completion is passed, so the flow ends with this alert and the user
                        // has to start again.
                        showFolderCreatingErrorAlertWithCompletion_andError(nullptr, error);
                    });
            });
        });
}

// ---- rename ---------------------------------------------------------------------------------------

ns::String DXFolderViewController::finalNameForRenamingFile_toNewName(const DXFilePtr& file, const ns::String& name) const {
    // The typed name gets the file's own extension back: "Summary" typed for "Report.txt" gives
    // "Summary.txt". Notes and files without an extension take the name as typed.
    const ns::String extension = itemNameOf(*file).pathExtension();
    if (extension.length() == 0 || isEvernote(*file)) return name;
    return ns::stringWithFormat("%@.%@", name, extension);
}

void DXFolderViewController::handleItemSelectionForRenaming(const ns::Id& item) { presentRenamePrompt(item); }

// Serves files and folders alike and is shown again by the exists alert when the chosen name is
// taken. An item that is neither a file nor a folder may open the prompt but is not renamed.
void DXFolderViewController::presentRenamePrompt(const ns::Id& item) {
    auto listed = item.objectAs<DXItem>();
    if (!listed) return;
    auto file = item.objectAs<DXFile>();
    const ns::String name = itemNameOf(*listed);
    // The prompt offers only the stem of a file, since the extension is added again later. Folder
    // names and note titles are offered whole, because a dot in them is part of the name.
    const bool keepsExtension = file && !isEvernote(*file);
    std::weak_ptr<DXFolderViewController> weak = self();
    DXTextInputAlertView::showWithTitle_andMessage_andCancelText_andConfirmText_andInitialText_andBlock(
        ns::stringWithFormat(DXLocalizedString(u"DX_RenameFormat"), name), std::nullopt, DXLocalizedString(u"DX_Cancel"),
        DXLocalizedString(u"DX_Rename"), keepsExtension ? name.stringByDeletingPathExtension() : name,
        [weak, item, keepsExtension](const ns::String& typed, bool confirmed) {
            if (!confirmed) return;
            // The item, not a row number, is carried across the delay, so changes to the list in
            // the meantime do not matter.
            DXDispatcher::dispatchAfter_block(cPromptDelay, [weak, item, keepsExtension, typed] {
                auto screen = weak.lock();
                if (!screen) return;
                if (auto renamed = item.objectAs<DXFile>()) {
                    ns::String chosen = typed;
                    // If the user types the same extension as well, it is removed first:
                    // "Summary.txt" for "Report.txt" becomes "Summary" and ends as "Summary.txt",
                    // not "Summary.txt.txt". A different extension stays part of the stem, so
                    // "Summary.pdf" ends as "Summary.pdf.txt".
                    if (keepsExtension && typed.pathExtension() == itemNameOf(*renamed).pathExtension())
                        chosen = typed.stringByDeletingPathExtension();
                    screen->handleUserSelectedName_forRenamingFile(chosen, renamed);
                } else if (auto folder = item.objectAs<DXFolder>()) {
                    screen->handleUserSelectedName_forRenamingFolder(typed, folder);
                }
            });
        });
}

void DXFolderViewController::handleUserSelectedName_forRenamingFile(const ns::String& name, const DXFilePtr& file) {
    // The extension has to be in place before the check, since the list holds full names: typing
    // "Summary" must clash with an existing "Summary.txt".
    const ns::String finalName = finalNameForRenamingFile_toNewName(file, name);
    if (auto taken = childNamed(pChildren_, finalName); !taken.isNil()) {
        std::weak_ptr<DXFolderViewController> weak = self();
        // After the alert the prompt opens again with the file's present name, not the refused
        // one.
        showExists(taken, finalName, [weak, file](ns::Object&, ns::Integer) {
            if (auto screen = weak.lock()) screen->presentRenamePrompt(ns::Id(file));
        });
        return;
    }
    renameFile_to(file, finalName);
}

void DXFolderViewController::handleUserSelectedName_forRenamingFolder(const ns::String& name, const DXFolderPtr& folder) {
    // A folder name is compared just as typed, with no extension added or removed.
    if (auto taken = childNamed(pChildren_, name); !taken.isNil()) {
        std::weak_ptr<DXFolderViewController> weak = self();
        showExists(taken, name, [weak, folder](ns::Object&, ns::Integer) {
            if (auto screen = weak.lock()) screen->presentRenamePrompt(ns::Id(folder));
        });
        return;
    }
    renameFolder_to(folder, name);
}

// Sends the rename and, on success, tells observers, refreshes the row and moves it to its new
// sorted place. The list is left alone on failure.
void DXFolderViewController::renameFile_to(const DXFilePtr& file, const ns::String& name) {
    // The same object serves as the new file in the notification, so its old state has to be
    // copied before the request starts.
    auto before = file->copy();
    // Taken before the request, as the row's starting point for the move on success.
    const ns::Integer oldIndex = indexOfObject(pChildren_, file);
    showBusyViewWithTitle_message_modifiedItem(u"DX_RenamingFile", file->pName(), ns::Id(file));
    std::weak_ptr<DXFolderViewController> weak = self();
    file->renameTo_withSuccessBlock_andFailureBlock(
        name,
        [weak, file, before, oldIndex] {
            auto screen = weak.lock();
            if (!screen) return;
            screen->hideBusyView();
            ns::Dictionary info;
            info.setObject_forKey(ns::Id(before), DXDidRenameFileNotificationKeyOldFile);
            info.setObject_forKey(ns::Id(file), DXDidRenameFileNotificationKeyNewFile);
            screen->postNotification(DXDidRenameFileNotification, info);
            auto table = screen->pTableView();
            if (oldIndex == ns::NotFound) {
                DXLogWarning(u"Index error after renaming file - index of renamed file = %@", ns::Id(oldIndex));
                table->reloadData();
            } else {
                // The row is redrawn at its old position first, because the array has not been
                // sorted again yet; the move follows once it has.
                table->reloadRowsAtIndexPaths_withRowAnimation({{0, oldIndex}}, ui::TableViewRowAnimation::None);
            }
            screen->pChildren_ = screen->sortedChildrenArrayForFolderContents(screen->pChildren_);
            // The object is the same as before the rename, so a search by identity finds its new
            // position.
            const ns::Integer newIndex = indexOfObject(screen->pChildren_, file);
            if (oldIndex == ns::NotFound || newIndex == ns::NotFound) {
                DXLogWarning(u"Index error after renaming file - index before = %@, index after = %@", ns::Id(oldIndex), ns::Id(newIndex));
                table->reloadData();
                return;
            }
            // With "a", "b" and "c" listed, renaming "b" to "z" moves row 1 to row 2. The array is
            // already in its new order here, so table and data agree again.
            table->moveRowAtIndexPath_toIndexPath({0, oldIndex}, {0, newIndex});
            table->scrollToRowAtIndexPath_atScrollPosition_animated({0, newIndex}, ui::TableViewScrollPosition::Middle, true);
        },
        [weak](const ns::ErrorPtr& error) {
            // The screen may be gone by now, in which case the failure is neither logged nor
            // shown.
            auto screen = weak.lock();
            if (!screen) return;
            DXLogError(u"Error while renaming file: %@", errorText(error));
            screen->hideBusyView();
            // A storage that cannot rename at all gets its own message instead of the general
            // failure text.
            if (isNotSupported(error)) showOperationNotSupportedErrorAlertWithCompletion_andError(nullptr, error);
            else showFileRenamingErrorAlertWithCompletion_andError(nullptr, error);
        });
}

void DXFolderViewController::renameFolder_to(const DXFolderPtr& folder, const ns::String& name) {
    // Copied first for the same reason as in renameFile_to: the folder object itself is reported
    // as the new one.
    auto before = folder->copy();
    showBusyViewWithTitle_message_modifiedItem(u"DX_RenamingFolder", folder->pName(), ns::Id(folder));
    auto self = this->self();  // a folder rename keeps the screen until it has answered
    folder->renameTo_withSuccessBlock_andFailureBlock(
        name,
        [self, folder, before] {
            // The row is looked up only when the answer arrives, so it is right even if the list
            // has changed since. It is reloaded where it stands, and a folder that is no longer
            // listed has nothing to reload.
            if (auto path = self->indexPathForItem(ns::Id(folder)))
                self->pTableView()->reloadRowsAtIndexPaths_withRowAnimation({*path}, ui::TableViewRowAnimation::Automatic);
            self->hideBusyView();
            ns::Dictionary info;
            info.setObject_forKey(ns::Id(before), DXDidRenameFolderNotificationKeyOldFolder);
            info.setObject_forKey(ns::Id(folder), DXDidRenameFolderNotificationKeyNewFolder);
            self->postNotification(DXDidRenameFolderNotification, info);
        },
        [self](const ns::ErrorPtr& error) {
            DXLogError(u"Error while renaming folder: %@", errorText(error));
            self->hideBusyView();
            if (isNotSupported(error)) showOperationNotSupportedErrorAlertWithCompletion_andError(nullptr, error);
            else showFolderRenamingErrorAlertWithCompletion_andError(nullptr, error);
        });
}

// ---- delete ---------------------------------------------------------------------------------------

void DXFolderViewController::tableView_commitEditingStyle_forRowAtIndexPath(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                                         const ui::IndexPath& indexPath) {
    // Only the delete style is acted on. The range check protects the index below from a row that
    // is no longer there.
    if (style != ui::TableViewCellEditingStyle::Delete || indexPath.row < 0 ||
        indexPath.row >= static_cast<ns::Integer>(pChildren_.size()))
        return;
    // Held by value, so the item stays alive while its row and list entry are removed. The row
    // itself goes only after the storage has confirmed the deletion.
    const ns::Id item = pChildren_[static_cast<std::size_t>(indexPath.row)];
    if (auto file = item.objectAs<DXFile>()) deleteFile(file);
    else if (auto folder = item.objectAs<DXFolder>()) deleteFolder(folder);
}

namespace {

// Takes the item's row out of the list and the table; false when it is no longer listed.
bool removeRow(ns::Array& children, ui::TableView& table, std::optional<ui::IndexPath> path) {
    if (!path) return false;
    // The entry leaves the array before the table is told, because a table view expects its data
    // source to have the new row count when rows are deleted.
    children.erase(children.begin() + path->row);
    table.deleteRowsAtIndexPaths_withRowAnimation({*path}, ui::TableViewRowAnimation::Automatic);
    return true;
}

}  // namespace

// Waits for the storage before touching the list, so a failed deletion leaves the row where it
// was.
void DXFolderViewController::deleteFile(const DXFilePtr& file) {
    showBusyViewWithTitle_modifiedItem(u"DX_DeletingFile", ns::Id(file));
    std::weak_ptr<DXFolderViewController> weak = self();
    file->deleteWithSuccessBlock_andFailureBlock(
        [weak, file] {
            auto screen = weak.lock();
            if (!screen) return;
            // The path is looked up at the time of the answer, as rows may have shifted during the
            // request. The result is ignored on purpose of the next step: the deletion is
            // announced even if the file is no longer listed.
            removeRow(screen->pChildren_, *screen->pTableView(), screen->indexPathForItem(ns::Id(file)));
            screen->hideBusyView();
            ns::Dictionary info;
            info.setObject_forKey(ns::Id(file), DXDidDeleteFileNotificationKeyFile);
            screen->postNotification(DXDidDeleteFileNotification, info);
        },
        [weak](const ns::ErrorPtr& error) {
            auto screen = weak.lock();
            if (!screen) return;
            DXLogError(u"Error while deleting file: %@", errorText(error));
            screen->hideBusyView();
            if (isNotSupported(error)) showOperationNotSupportedErrorAlertWithCompletion_andError(nullptr, error);
            else showFileDeletingErrorAlertWithCompletion_andError(nullptr, error);
        });
}

// Unlike a file, a folder reports success and failure through one completion, so the error has to
// be tested before the row is removed.
void DXFolderViewController::deleteFolder(const DXFolderPtr& folder) {
    showBusyViewWithTitle_modifiedItem(u"DX_DeletingFolder", ns::Id(folder));
    std::weak_ptr<DXFolderViewController> weak = self();
    folder->deleteWithCompletion([weak, folder](const ns::Id&, const ns::ErrorPtr& error) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->hideBusyView();
        if (error) {
            if (isNotSupported(error)) showOperationNotSupportedErrorAlertWithCompletion_andError(nullptr, error);
            else showFolderDeletingErrorAlertWithCompletion_andError(nullptr, error);
            // Without this return a failed deletion would still remove the row and be announced.
            return;
        }
        removeRow(screen->pChildren_, *screen->pTableView(), screen->indexPathForItem(ns::Id(folder)));
        ns::Dictionary info;
        info.setObject_forKey(ns::Id(folder), DXDidDeleteFolderNotificationKeyFolder);
        screen->postNotification(DXDidDeleteFolderNotification, info);
    });
}

// ---- busy alert -----------------------------------------------------------------------------------

void DXFolderViewController::showBusyViewWithTitle_modifiedItem(const ns::String& titleKey, const ns::Id& item) {
    // The item's name becomes the message; an item without one leaves the alert with its title
    // alone.
    auto listed = item.objectAs<DXItem>();
    showBusyViewWithTitle_message_modifiedItem(titleKey, listed ? listed->pName() : std::nullopt, item);
}

void DXFolderViewController::showBusyViewWithTitle_message_modifiedItem(const ns::String& titleKey,
                                                                        const std::optional<ns::String>& message, const ns::Id& item) {
    hideBusyView();  // one busy alert at a time
    std::weak_ptr<DXFolderViewController> weak = self();
    // The item is captured strongly and the screen weakly, so a cancel still reaches the requests
    // when the screen has already gone.
    pProgressAlertView_ = showBusyAlertWithTitle_message_andCompletion(DXLocalizedString(titleKey), message, [weak, item](ns::Object&, ns::Integer) {
        // Only the user's cancel gets here: the request is cancelled and reports nothing.
        if (auto file = item.objectAs<DXFile>()) file->cancelAllRequests();
        else if (auto folder = item.objectAs<DXFolder>()) folder->cancelAllRequests();
        // Clearing the pointer turns a later hideBusyView into a no-op for this alert.
        if (auto screen = weak.lock()) screen->pProgressAlertView_ = nullptr;
    });
}

void DXFolderViewController::hideBusyView() {
    if (!pProgressAlertView_) return;
    // The member is emptied before the dismissal, so a nested call finds nothing left to hide.
    auto alert = std::move(pProgressAlertView_);
    pProgressAlertView_ = nullptr;
    alert->dismissAnimated(true);
}

// ---- favourites -----------------------------------------------------------------------------------

DXFavouriteItemPtr DXFolderViewController::favouriteItemForItem(const ns::Id& item) const {
    // A failed fetch is treated like an empty one: the item counts as no favourite.
    auto all = DXFavouriteItem::fetchAllFromManagedObjectContext(pManagedObjectContext_);
    if (!all) return nullptr;
    for (const auto& favourite : *all)
        if (DXDockra::fileOrFolderItem_isEqualToFileOrFolderItem(favourite->pItem(), item)) return favourite;
    return nullptr;
}

void DXFolderViewController::addItemToFavourites(const ns::Id& item) {
    // Sorted in ascending order, so the last entry has the highest index.
    auto sorted = DXFavouriteItem::fetchAllWithSortDescriptorKey_ascending_fromManagedObjectContext(u"pIndex", true, pManagedObjectContext_);
    // One past the highest index puts the new favourite at the end: 0, 1 and 4 give 5, so gaps
    // left by removed favourites do no harm. An empty list or a failed fetch starts at 0.
    const ns::UInteger index = sorted && !sorted->empty() ? sorted->back()->pIndex().value_or(0) + 1 : 0;
    auto favourite = DXFavouriteItem::insertIntoManagedObjectContext(pManagedObjectContext_);
    if (!favourite) return;
    // The new entry is only pending in the context here; toggleFavouriteItem_withCell saves it.
    favourite->setPIndex(index);
    favourite->setPItem(item);
}

// Flips the stored state and both accessory views of the cell together, so that the star looks
// right in edit mode and outside it.
void DXFolderViewController::toggleFavouriteItem_withCell(const ns::Id& item, DXFolderViewControllerCell& cell) {
    const bool isFile = item.objectAs<DXFile>() != nullptr;
    auto normal = cell.pAccessoryView();
    // The accessory view holds both the disclosure arrow and the star; only folders can be opened,
    // so a file hides the arrow.
    normal->pDisclosureIndicatorImageView()->setHidden(isFile);
    if (auto favourite = favouriteItemForItem(item)) {
        cell.pEditingAccessoryView()->pFavouriteButton()->setSelected(false);
        // A file's accessory view shows nothing but the star and is removed whole. A folder keeps
        // the view for its arrow and hides just the star.
        if (isFile) cell.setAccessoryView(nullptr);
        else normal->pFavouriteButton()->setHidden(true);
        NSManagedObjectContext_NYXAdditions::deleteSingleObject(pManagedObjectContext_, favourite);
    } else {
        cell.pEditingAccessoryView()->pFavouriteButton()->setSelected(true);
        // Typically a file without a star has no accessory view yet. Interaction is switched off
        // so that the view does not take touches meant for the row.
        if (!cell.accessoryView()) {
            normal->setUserInteractionEnabled(false);
            cell.setAccessoryView(normal);
        }
        normal->pFavouriteButton()->setHidden(false);
        normal->pFavouriteButton()->setSelected(true);
        addItemToFavourites(item);
    }
    // One save covers both branches; until then the deletion or insertion is only a pending change
    // in the context.
    NSManagedObjectContext_NYXAdditions::save(pManagedObjectContext_);
}

// ---- moving and copying the selection here ---------------------------------------------------------

void DXFolderViewController::onSelectedItemsActionButtonTap(const ns::ObjectPtr&) {
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        DXLocalizedString(u"DX_FileOperation_Title"), DXLocalizedString(u"DX_FileOperation_Message"), DXLocalizedString(u"DX_Cancel"),
        {DXLocalizedString(u"DX_FileOperation_Move_Button"), DXLocalizedString(u"DX_FileOperation_Copy_Button")});
    std::weak_ptr<DXFolderViewController> weak = self();
    alert->showWithCompletion([weak](ns::Object&, ns::Integer index) {
        auto screen = weak.lock();
        if (!screen) return;
        if (index == 1) screen->moveSelectedItems();
        else if (index == 2) screen->copySelectedItems();
    });
}

void DXFolderViewController::onSelectedItemsCancelButtonTap(const ns::ObjectPtr&) { unselectAllItems(); }

// The selection belongs to the shared kit and not to this screen, so files selected in other
// folders are dropped as well.
void DXFolderViewController::unselectAllItems() { DXDockra::sharedKit()->unselectAllFiles(); }

void DXFolderViewController::moveSelectedItems() {
    // The controller must be kept in a member: its own callbacks hold it weakly, so a local one
    // would vanish on return and the batch would stop at its first answer. A new batch replaces
    // the previous controller.
    pFileController_ = std::make_shared<DXFileController>(DXDockra::sharedKit()->pSelectedFiles(), pFolder_, pChildren_, DXFileOperationTypeMove);
    pFileController_->startProcessing();
}

void DXFolderViewController::copySelectedItems() {
    // Same handover as for a move; the operation type alone decides which operation, texts and
    // notification the controller uses.
    pFileController_ = std::make_shared<DXFileController>(DXDockra::sharedKit()->pSelectedFiles(), pFolder_, pChildren_, DXFileOperationTypeCopy);
    pFileController_->startProcessing();
}
