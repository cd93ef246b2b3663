// Saves that fail: the document store refusing a save (a full disk, an I/O
// error) and a storage refusing a file's new contents. The user is told in
// one alert, shown once while it is up, and the text stays where it is: on
// its page, in the editor, its document dirty. The store keeps the refused
// changes pending and writes them with the next save that succeeds.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

#include <algorithm>

namespace {

ns::String storageName(const ns::String& storageType) {
    auto kit = DXDockra::sharedKit();
    return kit ? kit->nameForStorageType(storageType).value_or(storageType) : storageType;
}

}  // namespace

void VLNRootViewController::saveContext() {
    auto context = pManagedObjectContext();
    if (!context) return;
    ns::ErrorPtr error;
    if (NSManagedObjectContext_NYXAdditions::save(context, &error)) return;
    // The store lives on this device.
    showNotSavedAlertForStorageType_error(DXStorageTypeLocal, error);
}

void VLNRootViewController::registerSaveFailureObserver() {
    if (pStoreSaveFailedObserver_) return;
    std::weak_ptr<VLNRootViewController> weak = self();
    pStoreSaveFailedObserver_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        VLNDocumentStoreSaveFailedNotification, ns::Id(), [weak](const ns::Notification& notification) {
            if (auto root = weak.lock())
                root->showNotSavedAlertForStorageType_error(DXStorageTypeLocal, notification.userInfo().objectForKey(u"error").objectAs<ns::Error>());
        });
}

void VLNRootViewController::showNotSavedAlertForDocument_error(const VLNDocumentPtr& document, const ns::ErrorPtr& error) {
    auto remote = document ? document->pRemoteDocument() : nullptr;
    auto file = remote ? remote->pRemoteFile() : nullptr;
    showNotSavedAlertForStorageType_error(file && file->pStorageType() ? *file->pStorageType() : DXStorageTypeLocal, error);
}

void VLNRootViewController::showNotSavedAlertForStorageType_error(const ns::String& storageType, const ns::ErrorPtr& error) {
    // One alert while the saves keep failing: each quick save would add another.
    const auto visible = NYXAlertView::visibleAlertViews();
    if (auto shown = pNotSavedAlert_.lock();
        shown && std::any_of(visible.begin(), visible.end(), [&](const auto& each) { return each.get() == shown.get(); }))
        return;
    const ns::String reason = error ? error->localizedDescription() : ns::String(u"unknown error");
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::LocalizedString(u"VLN_Doc_DocumentError"),
        ns::stringWithFormat(ns::LocalizedString(u"VLN_Doc_NotSaved_Message"), storageName(storageType), reason),
        ns::LocalizedString(u"VLN_Dialog_OK"), {});
    pNotSavedAlert_ = alert;
    alert->show();
}
