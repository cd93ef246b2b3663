// The save panel: its stack and toolbar, the name prompt and extension rule,
// the overwrite question, the write with its saving alert, and the export
// into the cloud drive through a temporary copy.
#include "Dockra/UI/DXSaveFileViewController.hpp"

#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXItemOperations.hpp"
#include "Dockra/Core/DXLocalizedString.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/UI/DXFavouritesViewController.hpp"
#include "Dockra/UI/DXRecentItemsViewController.hpp"
#include "Dockra/UI/DXTextInputAlertView.hpp"
#include "Dockra/UI/NYXAlertView+DXAdditions_Messages.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/Device.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Pickers/NYXDocumentPickerViewController.hpp"

namespace {

// Tells the screens that hold no folder of their own to save into from the folder browsers. The
// casts also accept subclasses. The result decides whether the toolbar with Save is hidden after a
// screen has appeared.
bool isLibraryListOrStorageList(const ui::ViewController& screen) {
    return dynamic_cast<const DXStorageViewController*>(&screen) || dynamic_cast<const DXFavouritesViewController*>(&screen) ||
           dynamic_cast<const DXRecentItemsViewController*>(&screen);
}

// A finished listing may still have failed, so both conditions are needed. The button state and
// the tap handler share this test, which keeps them in agreement.
bool listingSucceeded(const DXFolderViewController& screen) { return screen.isListingFinished() && !screen.lastListingError(); }

}  // namespace

// The selector string must match the one given to the Save item in the willShow delegate method,
// as that string is what links the button to this handler.
DXSaveFileViewController::DXSaveFileViewController() {
    registerAction(u"onSaveButtonTap:", &DXSaveFileViewController::onSaveButtonTap);
}

DXSaveFileViewController::~DXSaveFileViewController() = default;

// ---- set-up ----------------------------------------------------------------------------------------

void DXSaveFileViewController::initialise() {
    pNotificationObserver_ = std::make_shared<NYXNotificationObserver>();
    // Only an unset name gets the default here. A name set to an empty string passes through and
    // is replaced later, when the name prompt opens.
    if (!pFileName_) pFileName_ = DXLocalizedString(u"DX_Save_DefaultName");
    DXDockra::sharedKit()->unselectAllFiles();
    auto navigation = navigationController();
    // Without a navigation controller there is no stack to build, so no list is made and no
    // notifications are observed.
    if (!navigation) return;
    navigation->setDelegate(selfAs<DXSaveFileViewController>());
    auto list = makeStorageList([](DXPanelViewController& panel) { static_cast<DXSaveFileViewController&>(panel).cancel(); },
                                [](DXPanelViewController& panel) { static_cast<DXSaveFileViewController&>(panel).handleDidSelectICloudDrive(); });
    list->setPAllItemsEnabled(true);
    list->setPFavouriteAndRecentItemsVisible(false);
    list->setPDisabledStorages(pDisabledStorages_);
    const bool pad = ui::Device::userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    if (pad) list->setTitle(DXLocalizedString(u"DX_SaveAs"));

    const auto& stack = pLastOpenedFolderHierarchy_;
    // Only the first folder of the remembered hierarchy is compared, since it stands for the
    // storage that the whole path lies in. If that storage is disabled for this panel, the path is
    // dropped as a whole.
    const bool fromDisabled = !stack.empty() && std::any_of(pDisabledStorages_.begin(), pDisabledStorages_.end(), [&](const ns::Id& type) {
        return type.stringValue() == stack.front()->pStorageType();
    });
    // For a remembered path Root, Work the stack becomes panel, list, then the browsers built for
    // those folders, with the toolbar shown. With no path, or one from a disabled storage, it is
    // just panel and list, with the toolbar hidden.
    if (stack.empty() || fromDisabled) {
        if (fromDisabled)
            DXLogDebug(u"Could not build last opened folder hierarchy - first folder from the hierarchy comes from the disabled storage type: %@",
                       stack.front()->pStorageType().value_or(ns::String()));
        pPushedLastFolderViewController_.reset();
        navigation->setToolbarHidden_animated(true, false);
        // The browser shown at once for the remembered stack goes; the list replaces it.
        navigation->setViewControllers_animated({selfAs<ui::ViewController>(), list}, false);
    } else {
        std::vector<ui::ViewControllerPtr> screens{selfAs<ui::ViewController>(), list};
        for (auto& screen : folderBrowsersForFolders(stack)) screens.push_back(screen);
        navigation->setViewControllers_animated(screens, false);
        navigation->setToolbarHidden_animated(false, false);
    }
    // Screens already on the stack were shown before the panel became the delegate.
    for (auto& screen : navigation->viewControllers()) navigationController_willShowViewController_animated(*navigation, *screen, false);
    // Observing starts after the stack is in place, because the handlers accept a notification
    // only if its sender belongs to this panel's stack.
    registerToNotificationCenter();
}

// Connects the screens of the stack to the panel: Cancel, a tapped file, Home and an opened folder
// all arrive as notifications. Each handler is wrapped with two checks, that the panel still
// exists and that the sender is in its own stack, so a second panel or browser elsewhere does not
// trigger it. The panel owns the observer, so the blocks hold it weakly to avoid a cycle.
void DXSaveFileViewController::registerToNotificationCenter() {
    std::weak_ptr<DXSaveFileViewController> weak = selfAs<DXSaveFileViewController>();
    auto on = [&](const ns::String& name, std::function<void(DXSaveFileViewController&, const ns::Notification&)> handler) {
        pNotificationObserver_->observeNotificationName_withBlock(name, [weak, handler](const ns::Notification& notification) {
            auto panel = weak.lock();
            if (panel && panel->isInOwnStack(notification.object())) handler(*panel, notification);
        });
    };
    for (const ns::String& name : {DXFolderViewControllerDidCancelNotification, DXFavouritesViewControllerDidCancelNotification,
                                   DXRecentItemsViewControllerDidCancelNotification})
        on(name, [](DXSaveFileViewController& panel, const ns::Notification&) { panel.cancel(); });
    on(DXFolderViewControllerDidSelectFileNotification, [](DXSaveFileViewController& panel, const ns::Notification& n) {
        auto file = n.userInfo().objectForKey(DXFolderViewControllerDidSelectFileNotificationKeyFile).objectAs<DXFile>();
        if (!file) return;
        // Tapping an existing file proposes its name without the extension, since the prompt's
        // confirmation adds the panel's own. With extension txt, Report.txt is offered as Report,
        // becomes Report.txt again and leads to the overwrite question, while Report.pdf leads to
        // Report.txt.
        panel.pFileName_ = file->pName().value_or(ns::String()).stringByDeletingPathExtension();
        panel.showTextInputAlertDialog();
    });
    on(DXFolderViewControllerDidPressHomeButtonNotification, [](DXSaveFileViewController& panel, const ns::Notification&) {
        if (auto navigation = panel.navigationController()) navigation->popToViewController_animated(panel.pStorageViewController_, true);
    });
    // The listing's rows are in place on the next turn; Save follows them.
    on(DXFolderViewControllerDidOpen, [](DXSaveFileViewController& panel, const ns::Notification&) {
        std::weak_ptr<DXSaveFileViewController> later = panel.selfAs<DXSaveFileViewController>();
        DXDispatcher::dispatchAfter_block(0, [later] {
            if (auto saving = later.lock()) saving->updateSaveButton();
        });
    });
}

// Returns null when there is no navigation controller or when the top screen is not a folder
// browser, such as the storage list. Callers take null to mean that there is no folder to save
// into.
std::shared_ptr<DXFolderViewController> DXSaveFileViewController::topFolderViewController() const {
    auto navigation = navigationController();
    return navigation ? std::dynamic_pointer_cast<DXFolderViewController>(navigation->topViewController()) : nullptr;
}

// Enables or disables the toolbar items of the screen on top. When that is no folder browser, the
// panel's own items are taken and disabled. Spacers are skipped because they have no state worth
// changing.
void DXSaveFileViewController::updateSaveButton() {
    auto top = topFolderViewController();
    for (auto& item : toolbarItemsOfScreen(top ? static_cast<const ui::ViewController&>(*top) : static_cast<const ui::ViewController&>(*this)))
        if (!item->isSpace()) item->setEnabled(top && listingSucceeded(*top));
}

// Gives each screen a Save item of its own just before it appears, with the state its listing has
// at that moment. A listing that ends later is picked up through the did-open notification and
// updateSaveButton. initialise calls this directly for the first stack, so it must not rely on a
// transition being under way.
void DXSaveFileViewController::navigationController_willShowViewController_animated(ui::NavigationController&, ui::ViewController& screen,
                                                                                    bool) {
    auto save = ui::BarButtonItem::initWithTitle_style_target_action(DXLocalizedString(u"DX_SaveAs"), ui::BarButtonItemStyle::Plain,
                                                                     selfAs<ns::Object>(), ns::String(u"onSaveButtonTap:"));
    auto folderScreen = dynamic_cast<DXFolderViewController*>(&screen);
    save->setEnabled(folderScreen && listingSucceeded(*folderScreen));
    setToolbarItems_ofScreen({ui::BarButtonItem::flexibleSpace(), save}, screen);
}

// Runs once the screen is in place: the toolbar goes away on the storage, favourites and recent
// lists and comes back on other screens.
void DXSaveFileViewController::navigationController_didShowViewController_animated(ui::NavigationController& navigation,
                                                                                   ui::ViewController& screen, bool) {
    navigation.setToolbarHidden_animated(isLibraryListOrStorageList(screen), true);
}

// ---- naming -----------------------------------------------------------------------------------------

void DXSaveFileViewController::onSaveButtonTap(const ns::ObjectPtr&) {
    auto top = topFolderViewController();
    // Without the folder's listing the overwrite question could not see an existing file.
    if (!top || !listingSucceeded(*top)) return;
    showTextInputAlertDialog();
}

void DXSaveFileViewController::showTextInputAlertDialog() {
    auto top = topFolderViewController();
    // Evernote is the one storage type where the name is kept as typed. The message about the
    // extension is left out here, and addExtenstionFromTheFileNameIfNeeded makes the same test, so
    // the two must change together.
    const bool notes = top && top->pFolder() && top->pFolder()->pStorageType() == DXStorageTypeEvernote;
    std::optional<ns::String> message;
    if (!notes) message = ns::stringWithFormat(DXLocalizedString(u"DX_EnterFileNameMessage"), pExtension_);
    if (pFileName_.value_or(ns::String()).length() == 0) pFileName_ = DXLocalizedString(u"DX_Save_DefaultName");
    std::weak_ptr<DXSaveFileViewController> weak = selfAs<DXSaveFileViewController>();
    DXTextInputAlertView::showWithTitle_andMessage_andCancelText_andConfirmText_andInitialText_andBlock(
        DXLocalizedString(u"DX_EnterFileName"), message, DXLocalizedString(u"DX_Cancel"), DXLocalizedString(u"DX_Save"), *pFileName_,
        [weak](const ns::String& text, bool confirmed) {
            auto panel = weak.lock();
            if (!panel) return;
            // The text is kept even when the prompt is cancelled, so the next prompt opens with
            // what the user last typed.
            panel->pFileName_ = text;
            if (!confirmed) return;
            panel->addExtenstionFromTheFileNameIfNeeded();
            std::weak_ptr<DXSaveFileViewController> later = panel;
            // The write starts after cSaveDelay, and saveFile looks up the top folder only then,
            // so the folder on screen at that moment receives the file. The weak reference means
            // that a panel released during the pause writes nothing.
            DXDispatcher::dispatchAfter_block(cSaveDelay, [later] {
                if (auto saving = later.lock()) saving->saveFile();
            });
        });
}

// Compares only the part after the last dot. With txt, Notes becomes Notes.txt, Notes.txt stays as
// it is, and v1.2 has the extension 2 and so becomes v1.2.txt. With an empty extension, a name
// that has no dot is returned unchanged.
ns::String DXSaveFileViewController::nameWithExtension(const ns::String& name, const ns::String& extension) {
    // Case matters: Notes.TXT becomes Notes.TXT.txt.
    if (name.pathExtension() == extension) return name;
    return name.stringByAppendingString(u".").stringByAppendingString(extension);
}

void DXSaveFileViewController::addExtenstionFromTheFileNameIfNeeded() {
    auto top = topFolderViewController();
    if (top && top->pFolder() && top->pFolder()->pStorageType() == DXStorageTypeEvernote) return;
    pFileName_ = nameWithExtension(pFileName_.value_or(ns::String()), pExtension_);
}

// ---- writing ----------------------------------------------------------------------------------------

void DXSaveFileViewController::saveFile() {
    auto top = topFolderViewController();
    if (!top || !top->pFolder()) return;
    const ns::String name = pFileName_.value_or(ns::String());
    if (top->isListingFinished()) {
        for (const ns::Id& child : top->pChildren()) {
            auto file = child.objectAs<DXFile>();
            if (file && file->pName() == name) return askToOverwrite(file);
        }
    }
    createFileInFolder(top->pFolder(), name);
}

void DXSaveFileViewController::askToOverwrite(const DXFilePtr& existing) {
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        DXLocalizedString(u"DX_OverwriteFile"), ns::stringWithFormat(DXLocalizedString(u"DX_OverwriteFileMsg"), pFileName_.value_or(ns::String())),
        DXLocalizedString(u"DX_Cancel"), {DXLocalizedString(u"DX_Overwrite")});
    std::weak_ptr<DXSaveFileViewController> weak = selfAs<DXSaveFileViewController>();
    // Buttons are counted from the cancel button at 0, so 1 is Overwrite and any other result
    // leaves the file untouched. The block holds the file itself, so it stays available even if
    // the folder is listed again while the alert is open.
    alert->showWithCompletion([weak, existing](ns::Object&, ns::Integer index) {
        auto panel = weak.lock();
        if (panel && index == 1) panel->overwriteFile(existing);
    });
}

// Both write paths and the cloud drive export get their bytes here. A missing provider and a
// provider that returns nullopt are treated alike: the error is logged and shown, and callers
// simply stop on nullopt without reporting it again.
std::optional<ns::Data> DXSaveFileViewController::contentsForStorageType(const DXStorageType& type) {
    std::optional<ns::Data> contents;
    if (pContentProvider_) contents = pContentProvider_(type);
    if (contents) return contents;
    // Writing nothing would leave an empty file or wipe the existing one.
    DXLogError(u"Error while saving file: %@", ns::String(u"the document gave no contents to save"));
    showFileSaveErrorAlertWithError(
        NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeWriteFailed, u"The document gave no contents to save"));
    return std::nullopt;
}

void DXSaveFileViewController::overwriteFile(const DXFilePtr& existing) {
    // The contents are fetched before the saving alert opens, so a provider without contents
    // leaves only the error alert on screen and no request is started.
    auto contents = contentsForStorageType(existing->pStorageType().value_or(ns::String()));
    if (!contents) return;
    showSavingFileAlertWithItem(existing);
    std::weak_ptr<DXSaveFileViewController> weak = selfAs<DXSaveFileViewController>();
    // The listed file carries the version it was listed with, so the storage refuses a newer one.
    existing->uploadContents_withSuccessBlock_andFailureBlock(
        *contents,
        [weak, existing, contents] {
            // The bytes are captured along with the file because the final notification reports
            // their length.
            if (auto panel = weak.lock()) panel->finishAfterWrite(existing, *contents, true);
        },
        [weak](const ns::ErrorPtr& error) {
            if (!weak.lock()) return;
            auto panel = weak.lock();
            DXLogError(u"Error while saving file: %@", error ? error->localizedDescription() : ns::String());
            panel->hideSavingFileAlert();
            panel->showFileSaveErrorAlertWithError(error);
        });
}

// Creates a new file in the folder. Success goes on to finishAfterWrite. A refusal because the
// name exists lists the folder again and turns into the overwrite question, and other errors are
// shown as they are.
void DXSaveFileViewController::createFileInFolder(const DXFolderPtr& folder, const ns::String& name) {
    auto contents = contentsForStorageType(folder->pStorageType().value_or(ns::String()));
    if (!contents) return;
    showSavingFileAlertWithItem(folder);
    std::weak_ptr<DXSaveFileViewController> weak = selfAs<DXSaveFileViewController>();
    folder->createFileWithName_andContents_withSuccessBlock_andFailureBlock(
        name, *contents,
        [weak, contents](const DXFilePtr& file) {
            if (auto panel = weak.lock()) panel->finishAfterWrite(file, *contents, false);
        },
        [weak, folder, name](const ns::ErrorPtr& error) {
            auto panel = weak.lock();
            if (!panel) return;
            // The saving alert is closed before the cases are told apart, so neither the error
            // alert nor the overwrite question appears on top of it.
            panel->hideSavingFileAlert();
            if (!error || error->code() != DXErrorCodeCopyDestinationExists) {
                DXLogError(u"Error while saving file: %@", error ? error->localizedDescription() : ns::String());
                return panel->showFileSaveErrorAlertWithError(error);
            }
            // The storage knows a file of that name the listing did not show: list again and ask.
            std::weak_ptr<DXSaveFileViewController> again = panel;
            folder->listChildrenWithSuccessBlock_andFailureBlock(
                [again, name, error](const ns::Array& children) {
                    auto saving = again.lock();
                    if (!saving) return;
                    for (const ns::Id& child : children) {
                        auto file = child.objectAs<DXFile>();
                        if (!file || file->pName() != name) continue;
                        // The file is added to the visible browser's children first, so the list
                        // shows the file that the question is about.
                        if (auto top = saving->topFolderViewController()) top->updateFolderChildrenWithNewFile(file);
                        return saving->askToOverwrite(file);
                    }
                    // The fresh listing has no such file either, so there is nothing to offer for
                    // overwriting and the storage's first error is reported.
                    saving->showFileSaveErrorAlertWithError(error);
                },
                [again](const ns::ErrorPtr& listingError) {
                    if (auto saving = again.lock()) saving->showFileSaveErrorAlertWithError(listingError);
                });
        });
}

// Closes the saving alert at once but reports the result only after cFinishDelay, which leaves
// time for the alert to go before the panel is dismissed or the callback runs. An overwrite is
// announced first under its own notification, and finishWithFile_andSavedContents then posts the
// general one for both kinds of write.
void DXSaveFileViewController::finishAfterWrite(const DXFilePtr& file, const ns::Data& contents, bool overwritten) {
    hideSavingFileAlert();
    std::weak_ptr<DXSaveFileViewController> weak = selfAs<DXSaveFileViewController>();
    DXDispatcher::dispatchAfter_block(cFinishDelay, [weak, file, contents, overwritten] {
        auto panel = weak.lock();
        if (!panel) return;
        if (overwritten) {
            ns::Dictionary info;
            info.setObject_forKey(ns::Id(file), DXDidOverwriteFileNotificationKeyFile);
            ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(DXDidOverwriteFileNotification,
                                                                                         ns::Id(panel->selfAs<ns::Object>()), info);
        }
        panel->finishWithFile_andSavedContents(file, contents);
    });
}

// Shows the alert that stays up during a write. The item is the file when overwriting and the
// folder when creating, which is why it comes as a plain object and is cast back to find whose
// requests to cancel. It is held weakly, so the alert does not prolong its life.
void DXSaveFileViewController::showSavingFileAlertWithItem(const ns::ObjectPtr& item) {
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        DXLocalizedString(u"DX_SavingFile"), pFileName_, DXLocalizedString(u"DX_Cancel"));
    pSavingFileAlertView_ = alert;
    std::weak_ptr<DXSaveFileViewController> weak = selfAs<DXSaveFileViewController>();
    std::weak_ptr<ns::Object> weakItem = item;
    alert->showWithCompletion([weak, weakItem](ns::Object&, ns::Integer) {
        auto panel = weak.lock();
        if (auto file = std::dynamic_pointer_cast<DXFile>(weakItem.lock())) file->cancelAllRequests();
        else if (auto folder = std::dynamic_pointer_cast<DXFolder>(weakItem.lock())) folder->cancelAllRequests();
        if (panel) panel->pSavingFileAlertView_.reset();
    });
}

void DXSaveFileViewController::hideSavingFileAlert() {
    if (!pSavingFileAlertView_) return;
    // The member is emptied before the dismissal, so a completion that runs during it finds no
    // alert left, and a second call returns early.
    auto alert = std::move(pSavingFileAlertView_);
    alert->dismissAnimated(true);
}

void DXSaveFileViewController::showFileSaveErrorAlertWithError(const ns::ErrorPtr& error) {
    NYXAlertView_DXAdditions::showErrorAlertWithLocalizedMessageKey_andCompletion_andError(u"DX_ErrorWhileSavingFile", {}, error);
}

// ---- finishing -----------------------------------------------------------------------------------------

void DXSaveFileViewController::cancel() { finishWithFile_andSavedContents(nullptr, std::nullopt); }

// Every way out of the panel ends here. A null file means cancel and posts no notification. The
// order is notification, removal of any temporary copy, then the callback or, without one, the
// dismissal.
void DXSaveFileViewController::finishWithFile_andSavedContents(const DXFilePtr& file, const std::optional<ns::Data>& contents) {
    if (file) {
        ns::Dictionary info;
        info.setObject_forKey(ns::Id(file), DXDidCreateNewFileNotificationKeyFile);
        // Without contents the reported size is 0.
        info.setObject_forKey(ns::Id(static_cast<ns::UInteger>(contents ? contents->length() : 0)), DXDidCreateNewFileNotificationKeyContentsSize);
        ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(DXDidCreateNewFileNotification,
                                                                                     ns::Id(selfAs<ns::Object>()), info);
    }
    if (pTempFilePathForICloudDriveSaving_) removeTemporaryFileForICloudDriveSaving();
    if (pCallback_) {
        // The callback is moved out and cleared before it runs, so it is called at most once, even
        // if it finishes the panel again from inside. The explicit null is needed because a
        // moved-from object may still look set.
        auto callback = std::move(pCallback_);
        pCallback_ = nullptr;
        callback(*this, file);
        return;
    }
    // When the panel sits in a navigation controller, that controller is what was presented, so it
    // is the one to dismiss.
    auto navigation = navigationController();
    if (navigation) navigation->dismissViewControllerAnimated_completion(true, {});
    else dismissViewControllerAnimated_completion(true, {});
}

// ---- cloud drive -------------------------------------------------------------------------------------------

void DXSaveFileViewController::handleDidSelectICloudDrive() {
    DXDockra::sharedKit()->clearLastOpenedFolderHierarchy();
    std::weak_ptr<DXSaveFileViewController> weak = selfAs<DXSaveFileViewController>();
    DXTextInputAlertView::showWithTitle_andMessage_andCancelText_andConfirmText_andInitialText_andBlock(
        DXLocalizedString(u"DX_EnterFileName"), std::nullopt, DXLocalizedString(u"DX_Cancel"), DXLocalizedString(u"DX_Save"),
        pFileName_.value_or(ns::String()), [weak](const ns::String& text, bool confirmed) {
            auto panel = weak.lock();
            if (!panel) return;
            panel->pFileName_ = text;
            if (!confirmed) return;
            auto contents = panel->contentsForStorageType(DXStorageTypeICloudDrive);
            if (!contents) return;
            // Kept in a member because the picker answers much later, and the size of these bytes
            // is reported when the panel finishes.
            panel->pContentsForICloudDrive_ = contents;
            panel->pFileName_ = nameWithExtension(text, panel->pExtension_);
            // The name with its extension must be set before this call, which builds the path from
            // it. On failure the error has already been shown and no picker opens; on success the
            // path read below is set.
            if (!panel->saveTemporaryContentsCopyForICloudDriveSaving(*contents)) return;
            auto picker = std::make_shared<NYXDocumentPickerViewController>(std::vector<ns::String>{}, svc::DocumentPickerMode::MoveToService);
            picker->setURLs({ns::URL::fileURLWithPath(*panel->pTempFilePathForICloudDriveSaving_)});
            panel->presentDocumentPicker(picker);
        });
}

// The copy bears the final name, so Notes.txt is written as Notes.txt in the temporary folder and
// keeps that name when moved. The atomic option leaves no half-written file behind on failure, and
// the path is remembered only after success, so a set path means that a copy was written.
bool DXSaveFileViewController::saveTemporaryContentsCopyForICloudDriveSaving(const ns::Data& contents) {
    auto& files = ns::FileManager::defaultManager();
    // The name passed the prompt (no "/", "\" or leading dot), so it stays inside the temporary folder.
    const ns::String path = files.temporaryDirectory().stringByAppendingPathComponent(pFileName_.value_or(ns::String()));
    ns::ErrorPtr error;
    if (!contents.writeToFile_options_error(path, ns::DataWritingAtomic, &error)) {
        DXLogError(u"Error while saving file: %@", error ? error->localizedDescription() : ns::String());
        showFileSaveErrorAlertWithError(error);
        return false;
    }
    pTempFilePathForICloudDriveSaving_ = path;
    return true;
}

void DXSaveFileViewController::removeTemporaryFileForICloudDriveSaving() {
    if (!pTempFilePathForICloudDriveSaving_) return;
    auto& files = ns::FileManager::defaultManager();
    // After a successful move the picker has taken the file away, so a missing file counts as
    // removed and only the path is forgotten.
    if (!files.fileExistsAtPath(*pTempFilePathForICloudDriveSaving_)) {
        pTempFilePathForICloudDriveSaving_.reset();
        return;
    }
    ns::ErrorPtr error;
    if (files.removeItemAtPath_error(*pTempFilePathForICloudDriveSaving_, &error)) {
        pTempFilePathForICloudDriveSaving_.reset();
        return;
    }
    // The path is kept when the removal fails, so a later call, such as the one made when the
    // panel finishes, tries again.
    if (error) DXLogError(u"iCloud Drive - Error while deleting temporary file: %@", error->localizedDescription());
    else DXLogError(u"iCloud Drive - Unknown error while deleting temporary file");
}

void DXSaveFileViewController::documentPicker_didPickDocumentsAtURLs(svc::DocumentPickerViewController&,
                                                                     const std::vector<ns::URLPtr>& urls) {
    forgetDocumentPicker();
    removeTemporaryFileForICloudDriveSaving();
    // Without a URL there is no file to report, and the panel stays open with the temporary copy
    // already cleaned up.
    if (urls.empty() || !urls.front()) return;
    auto file = announceCloudDriveFileAtURL(urls.front());
    std::weak_ptr<DXSaveFileViewController> weak = selfAs<DXSaveFileViewController>();
    file->loadInfoWithCompletion([weak, file](const DXFilePtr& loaded, const ns::ErrorPtr&) {
        auto panel = weak.lock();
        if (!panel) return;
        // The copy was moved either way: a failed info load still reports the file the picker named.
        panel->finishWithFile_andSavedContents(loaded ? loaded : file, panel->pContentsForICloudDrive_);
    });
}

// Cancelling the picker does not finish the panel: only the temporary copy goes, and the user can
// choose the drive again or another storage. The typed name is kept for the next prompt.
void DXSaveFileViewController::documentPickerWasCancelled(svc::DocumentPickerViewController&) {
    DXLogDebug(u"Document picker was cancelled");
    forgetDocumentPicker();
    removeTemporaryFileForICloudDriveSaving();
}
