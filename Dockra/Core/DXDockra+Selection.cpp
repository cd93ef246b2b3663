// The facade's files selected for a batch, the remembered folder stack, and
// the upkeep that keeps them and the library store right when the browser
// deletes, renames or moves files and folders.
#include "Dockra/Core/DXDockra.hpp"

#include "Dockra/Core/DXNotifications.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

#include <algorithm>

namespace {

ns::Array filesArray(const std::vector<DXFilePtr>& files) {
    ns::Array array;
    for (const auto& file : files) array.push_back(ns::Id(file));
    return array;
}

}  // namespace

void DXDockra::selectFile(const DXFilePtr& file) {
    // A file equal to one already selected is ignored without a notification, so the list holds no
    // two equal files.
    if (!file || isFileSelected(file)) return;
    auto selection = pSelectedFiles_;
    selection.push_back(file);
    // The new list is in place before the notification goes out, so an observer that asks for the
    // selection sees the changed one.
    pSelectedFiles_ = std::move(selection);
    postDidChangeSelectedFilesNotificationWithChangedFiles(filesArray({file}));
}

void DXDockra::unselectFile(const DXFilePtr& file) {
    if (!file) return;
    // Files are compared by isEqualToFile(), not by pointer: any object for the same file will do.
    // The notification then carries the object passed in, not the one that was in the list.
    auto found = std::find_if(pSelectedFiles_.begin(), pSelectedFiles_.end(),
                              [&](const DXFilePtr& selected) { return selected->isEqualToFile(*file); });
    if (found == pSelectedFiles_.end()) return;
    auto selection = pSelectedFiles_;
    // `found` points into the member, not into the copy, so its distance from the start is carried
    // over.
    selection.erase(selection.begin() + (found - pSelectedFiles_.begin()));
    pSelectedFiles_ = std::move(selection);
    postDidChangeSelectedFilesNotificationWithChangedFiles(filesArray({file}));
}

void DXDockra::unselectAllFiles() {
    std::vector<DXFilePtr> previous;
    // The swap empties the selection before the observers run and keeps the old files for the
    // message. With nothing selected the notification is still posted, with an empty array.
    previous.swap(pSelectedFiles_);
    postDidChangeSelectedFilesNotificationWithChangedFiles(filesArray(previous));
}

bool DXDockra::isFileSelected(const DXFilePtr& file) const {
    return file && std::any_of(pSelectedFiles_.begin(), pSelectedFiles_.end(),
                               [&](const DXFilePtr& selected) { return selected->isEqualToFile(*file); });
}

void DXDockra::postDidChangeSelectedFilesNotificationWithChangedFiles(const ns::Array& files) {
    // shared_from_this() needs a facade that is already owned by a shared_ptr; it throws
    // otherwise, so the selection cannot be changed from the constructor.
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(
        DXDidChangeSelectedFilesNotification, ns::Id(std::static_pointer_cast<DXDockra>(shared_from_this())),
        ns::Dictionary{{DXDidChangeSelectedFilesNotificationKeyChangedFiles, ns::Id(files)}});
}

// The upkeep is saved at once: a process that ends after a rename or a
// delete would otherwise leave the lists naming what is gone.
void DXDockra::handleFileWasDeleted(const DXFilePtr& file) {
    // A null file, as from a notification that carries none, matches no entry and is not selected,
    // so the whole handler then changes nothing.
    deleteRecentItemsWithFile(file);
    deleteFavouriteItemsWithItem(ns::Id(file));
    saveUpkeep();
    // Comes after the save because unselectFile() posts a notification: its observers then find
    // the stored lists already up to date.
    if (isFileSelected(file)) unselectFile(file);
}

void DXDockra::handleFile_wasRenamedTo(const DXFilePtr& oldFile, const DXFilePtr& newFile) {
    updateRecentItemsWithOldFile_andNewFile(oldFile, newFile);
    updateFavouriteItemsWithOldItem_andNewItem(ns::Id(oldFile), ns::Id(newFile));
    saveUpkeep();
}

void DXDockra::handleFile_didMoveTo(const DXFilePtr& oldFile, const DXFilePtr& newFile) {
    updateFavouriteItemsWithOldItem_andNewItem(ns::Id(oldFile), ns::Id(newFile));
    updateRecentItemsWithOldFile_andNewFile(oldFile, newFile);
    saveUpkeep();
}

void DXDockra::handleFolderWasDeleted(const DXFolderPtr& folder) {
    // Recent entries are added for files only, so a folder is looked for among the favourites
    // alone.
    deleteFavouriteItemsWithItem(ns::Id(folder));
    saveUpkeep();
}

void DXDockra::handleFolder_wasRenamedTo(const DXFolderPtr& oldFolder, const DXFolderPtr& newFolder) {
    updateFavouriteItemsWithOldItem_andNewItem(ns::Id(oldFolder), ns::Id(newFolder));
    saveUpkeep();
}

void DXDockra::saveUpkeep() {
    // The context is null when the library could not be set up. Asking for changes first spares a
    // save when the file or folder was in neither list.
    if (pManagedObjectContext_ && pManagedObjectContext_->hasChanges()) NSManagedObjectContext_NYXAdditions::save(pManagedObjectContext_);
}

void DXDockra::saveLastOpenedFolderHierarchy(const ns::Array& folders) {
    // Entries that are not folders are left out and the order of the rest is kept. The new stack
    // replaces the old one entirely, so an empty array clears it.
    std::vector<DXFolderPtr> kept;
    for (const auto& item : folders)
        if (auto folder = item.objectAs<DXFolder>()) kept.push_back(std::move(folder));
    pLastOpenedFolderHierarchy_ = std::move(kept);
}

void DXDockra::registerUpkeepObservers() {
    // The blocks must hold the facade weakly: a strong pointer kept by the notification centre
    // would prevent the destructor from running, and that is where the observers are removed. Call
    // this once, after a shared_ptr owns the facade; a second call would make every handler run
    // twice.
    std::weak_ptr<DXDockra> weakSelf = std::static_pointer_cast<DXDockra>(shared_from_this());
    using Handler = void (*)(DXDockra&, const ns::Dictionary&);
    // A handler is a plain function pointer, so its lambda can capture nothing and receives the
    // facade as an argument.
    struct Row {
        const ns::String& name;
        Handler handler;
    };
    const Row rows[] = {
        {DXFolderViewControllerDidOpen,
         [](DXDockra& kit, const ns::Dictionary& info) {
             // A screen outside any navigation stack names no folders and leaves the remembered stack alone.
             if (const ns::Array* folders = info.objectForKey(DXNotificationKeyFolderHierarchy).array())
                 kit.saveLastOpenedFolderHierarchy(*folders);
         }},
        {DXDidDeleteFileNotification,
         [](DXDockra& kit, const ns::Dictionary& info) {
             kit.handleFileWasDeleted(info.objectForKey(DXDidDeleteFileNotificationKeyFile).objectAs<DXFile>());
         }},
        {DXDidRenameFileNotification,
         [](DXDockra& kit, const ns::Dictionary& info) {
             kit.handleFile_wasRenamedTo(info.objectForKey(DXDidRenameFileNotificationKeyOldFile).objectAs<DXFile>(),
                                         info.objectForKey(DXDidRenameFileNotificationKeyNewFile).objectAs<DXFile>());
         }},
        {DXDidDeleteFolderNotification,
         [](DXDockra& kit, const ns::Dictionary& info) {
             kit.handleFolderWasDeleted(info.objectForKey(DXDidDeleteFolderNotificationKeyFolder).objectAs<DXFolder>());
         }},
        {DXFolderDoesNotExistNotification,
         [](DXDockra& kit, const ns::Dictionary& info) {
             // A folder found to be missing is treated like a deleted one and loses its place
             // among the favourites.
             kit.handleFolderWasDeleted(info.objectForKey(DXFolderDoesNotExistNotificationKeyFolder).objectAs<DXFolder>());
         }},
        {DXDidRenameFolderNotification,
         [](DXDockra& kit, const ns::Dictionary& info) {
             kit.handleFolder_wasRenamedTo(info.objectForKey(DXDidRenameFolderNotificationKeyOldFolder).objectAs<DXFolder>(),
                                           info.objectForKey(DXDidRenameFolderNotificationKeyNewFolder).objectAs<DXFolder>());
         }},
        {DXDidMoveFileNotification,
         [](DXDockra& kit, const ns::Dictionary& info) {
             // A move is handled as an exchange of the old file for the new one, so the entries
             // survive it.
             kit.handleFile_didMoveTo(info.objectForKey(DXDidMoveFileNotificationKeyOldFile).objectAs<DXFile>(),
                                      info.objectForKey(DXDidMoveFileNotificationKeyNewFile).objectAs<DXFile>());
         }},
    };
    for (const Row& row : rows) {
        // Copied out of the row because the table is local and gone by the time a notification
        // arrives.
        Handler handler = row.handler;
        upkeepObservers_.push_back(ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            row.name, {}, [weakSelf, handler](const ns::Notification& notification) {
                // The locked pointer keeps the facade alive until the handler returns; if the
                // facade is already gone, the notification is ignored.
                if (auto kit = weakSelf.lock()) handler(*kit, notification.userInfo());
            }));
    }
}
