// The root screen's notifications: open pages follow the files the storage
// library renamed, moved, deleted or overwrote; uploads in flight start
// again when the app becomes active or the network returns; storage opens
// and new files are reported; alerts tell the screen they need attention.
// At start the files picked through the iCloud Drive picker leave the recents.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXItemOperations.hpp"
#include "Dockra/Core/DXLibraryItems.hpp"
#include "Dockra/Core/DXNotifications.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Toolkit/Additions/NYXNotificationObserver.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/NYXReachability.hpp"

namespace {

// After an alert went away the screen is told it is calm again only this much later.
constexpr double cAttentionRecheckDelay = 1.4;

// Gives null when the key is missing or holds something other than a file; the callers below test
// for it.
DXFilePtr fileIn(const ns::Notification& notification, const ns::String& key) {
    return notification.userInfo().objectForKey(key).objectAs<DXFile>();
}

// The remote document of a page whose document is bound to the file.
VLNRemoteDocumentPtr remoteShowing(const VLNPagePtr& page, const DXFile& file) {
    // Each link may be missing: a page without a document, a document without a remote part, or a
    // remote part without a file. Returning the remote document spares the callers a second walk.
    auto document = page->pDocument();
    auto remote = document ? document->pRemoteDocument() : nullptr;
    auto shown = remote ? remote->pRemoteFile() : nullptr;
    return shown && shown->isEqualToFile(file) ? remote : nullptr;
}

// Empty when there is no kit or the kit has no name for the type; the callers then report nothing.
std::optional<ns::String> serviceName(const ns::String& storageType) {
    auto kit = DXDockra::sharedKit();
    return kit ? kit->nameForStorageType(storageType) : std::nullopt;
}

}  // namespace

void VLNRootViewController::registerToNotificationCenter() {
    pNotificationObserver = std::make_shared<NYXNotificationObserver>();
    std::weak_ptr<VLNRootViewController> weak = self();
    // this is used only while registering, within this call. The stored block carries just the
    // weak pointer, so it neither keeps the root alive nor touches it after its end.
    auto on = [this, weak](const ns::String& name, std::function<void(VLNRootViewController&, const ns::Notification&)> action) {
        pNotificationObserver->observeNotificationName_withBlock(name, [weak, action](const ns::Notification& notification) {
            if (auto root = weak.lock()) action(*root, notification);
        });
    };
    on(kReachabilityChangedNotification, [](VLNRootViewController& root, const ns::Notification&) {
        // The notification tells of any change, the loss of the network included, so the present
        // state is asked before uploading.
        if (!NYXReachability::getInstance().isInternetAvailable()) return;
        root.uploadContentsForAllOpenAndDirtyRemoteDocuments();
        VLNAnalytics::sharedInstance().checkIfAnalyticsAreEnabled();
    });
    on(ui::UIApplicationDidBecomeActiveNotification,
       [](VLNRootViewController& root, const ns::Notification&) { root.uploadContentsForAllOpenAndDirtyRemoteDocuments(); });
    on(DXDidOpenStorageNotification, [](VLNRootViewController&, const ns::Notification& notification) {
        // The value is held here: the string is read from inside it.
        const ns::Id value = notification.userInfo().objectForKey(DXDidOpenStorageNotificationKeyStorage);
        auto type = value.string();
        // Local storage is not a connected service and is not reported.
        if (!type || *type == DXStorageTypeLocal) return;
        if (auto name = serviceName(*type)) VLNAnalytics::sharedInstance().reportDXServiceConnectWithServiceName(*name);
    });
    on(DXDidCreateNewFileNotification, [](VLNRootViewController&, const ns::Notification& notification) {
        auto file = fileIn(notification, DXDidCreateNewFileNotificationKeyFile);
        // The storage type is optional, so it is tested before it is read.
        auto name = file && file->pStorageType() ? serviceName(*file->pStorageType()) : std::nullopt;
        if (name) VLNAnalytics::sharedInstance().reportDXSaveAsWithServiceName(*name);
    });
    on(DXDidDeleteFileNotification, [](VLNRootViewController& root, const ns::Notification& notification) {
        root.updateOpenDocumentsAfterRemoteFileWasDeleted(fileIn(notification, DXDidDeleteFileNotificationKeyFile));
    });
    on(DXDidRenameFileNotification, [](VLNRootViewController& root, const ns::Notification& notification) {
        root.updateOpenDocumentsAfterRemoteFile_wasMovedTo(fileIn(notification, DXDidRenameFileNotificationKeyOldFile),
                                                          fileIn(notification, DXDidRenameFileNotificationKeyNewFile));
    });
    // Handled like a rename: in both cases the page only has to be bound from the old file to the
    // new one.
    on(DXDidMoveFileNotification, [](VLNRootViewController& root, const ns::Notification& notification) {
        root.updateOpenDocumentsAfterRemoteFile_wasMovedTo(fileIn(notification, DXDidMoveFileNotificationKeyOldFile),
                                                          fileIn(notification, DXDidMoveFileNotificationKeyNewFile));
    });
    on(DXDidOverwriteFileNotification, [](VLNRootViewController& root, const ns::Notification& notification) {
        root.updateOpenDocumentsAfterRemoteFileWasOverwritten(fileIn(notification, DXDidOverwriteFileNotificationKeyFile));
    });
    on(NYXAlertViewDidShowNotification, [](VLNRootViewController& root, const ns::Notification&) { root.notifyVelmoraNeedsAttention(true); });
    on(NYXAlertViewDidDismissNotification, [weak](VLNRootViewController& root, const ns::Notification&) {
        // The delay leaves time for another alert or screen to follow the one just dismissed; the
        // state is judged when the wait is over, not now.
        ns::RunLoop::main().performAfterDelay(root.shared_from_this(), u"notifyVelmoraNeedsAttention:", ns::Id(), cAttentionRecheckDelay,
                                              [weak] {
                                                  auto calm = weak.lock();
                                                  auto window = ui::Application::sharedApplication().keyWindow();
                                                  auto top = window ? window->rootViewController() : nullptr;
                                                  while (top && top->presentedViewController()) top = top->presentedViewController();
                                                  // Calm is reported only if the root itself is the
                                                  // topmost controller. With the share menu still
                                                  // presented on a phone, top is the menu's navigation
                                                  // controller, and the attention state stays.
                                                  if (calm && top == calm) calm->notifyVelmoraNeedsAttention(false);
                                              });
    });
}

void VLNRootViewController::updateOpenDocumentsAfterRemoteFileWasDeleted(const DXFilePtr& file) {
    if (!file) return;
    // A failed fetch counts as no pages, so nothing is changed.
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{})) {
        auto remote = remoteShowing(page, *file);
        if (!remote) continue;
        // The page stays: the user hears of it when editing ends or the page closes.
        remote->setPRemoteStatus(VLNRemoteDocumentStatusDeleted);
        remote->setPRemoteStatusCheckDate(ns::Date::now());
        saveContext();
        // The search ends at the first page bound to the file; later pages are not examined.
        return;
    }
}

void VLNRootViewController::updateOpenDocumentsAfterRemoteFile_wasMovedTo(const DXFilePtr& oldFile, const DXFilePtr& newFile) {
    // Both files are needed: the old one finds the page, the new one is what it gets bound to.
    if (!oldFile || !newFile) return;
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{})) {
        auto remote = remoteShowing(page, *oldFile);
        if (!remote) continue;
        // Unsaved text and the dirty flag stay; the next upload goes to the new place.
        remote->setPRemoteFile(newFile->copy());
        // The document cannot be null here, because remoteShowing reached the remote part through
        // it.
        page->pDocument()->setPName(newFile->pName());
        // The page on screen need not be the one that was rebound; its label is refreshed either
        // way.
        if (auto shown = pCurrentDocumentViewController()) shown->updatePathLabel();
        saveContext();
        return;
    }
}

void VLNRootViewController::updateOpenDocumentsAfterRemoteFileWasOverwritten(const DXFilePtr& file) {
    if (!file) return;
    auto current = currentPage();
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{})) {
        // The page on screen is not closed or marked. Unlike the two methods above, the loop runs
        // through all pages. With the current page A, an unchanged B and an edited C on one file,
        // A stays as it is, B is removed and C stays with the status Modified.
        if (page == current || page->isDeleted()) continue;
        auto remote = remoteShowing(page, *file);
        if (!remote) continue;
        if (remote->pDirty()) {
            // Closing would throw away text that never reached the storage.
            remote->setPRemoteStatus(VLNRemoteDocumentStatusModified);
            remote->setPRemoteStatusCheckDate(ns::Date::now());
            saveContext();
            continue;
        }
        // This page has no unsaved text, so it is removed and its document is not asked to be
        // kept.
        deletePageEntity_andKeepDocumentIfPossible(page, false);
        saveContext();
    }
    // The shown page is set again after the loop, so that the page view does not go on working
    // with pages just deleted. This happens even when no page matched.
    if (auto shown = pCurrentDocumentViewController())
        updatePageViewControllerWithViewController(shown, ui::PageDirection::Forward, false, nullptr);
}

void VLNRootViewController::removeICloudDriveItemsFromRecent() {
    auto kit = DXDockra::sharedKit();
    if (!kit) return;
    for (const auto& item : kit->fetchRecentItems()) {
        // Recent items that are not files are passed over.
        auto file = item->pItem().objectAs<DXFile>();
        // A file without a storage type compares unequal and stays in the recents.
        if (file && file->pStorageType() == DXStorageTypeICloudDrive) kit->removeRecentItem(item);
    }
}
