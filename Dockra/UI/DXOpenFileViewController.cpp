// The open panel: its stack, the toolbar for the chosen file, the parent
// chains of favourite and recent files, loading and downloading with the
// progress alert, and the cloud-drive pick.
#include "Dockra/UI/DXOpenFileViewController.hpp"

#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXItemOperations.hpp"
#include "Dockra/Core/DXLibraryItems.hpp"
#include "Dockra/Core/DXLocalizedString.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorageRequest.hpp"
#include "Dockra/UI/DXFavouritesViewController.hpp"
#include "Dockra/UI/NYXAlertView+DXAdditions_Messages.hpp"
#include "Dockra/UI/DXRecentItemsViewController.hpp"
#include "Platform/Services/Bookmarks.hpp"
#include "Platform/Services/SecurityScopedAccess.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Label.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Pickers/NYXDocumentPickerViewController.hpp"

#include <algorithm>

namespace {

// The comparison is exact, so the caller passes a lower-case extension and the list must hold
// lower-case ones. An entry that is not a string does not match.
bool listHolds(const ns::Array& list, const ns::String& value) {
    return std::any_of(list.begin(), list.end(), [&](const ns::Id& entry) { return entry.stringValue() == value; });
}

// Mode and context travel as integers, so the receiver reads numbers back and converts them to the
// enums.
ns::Dictionary resultAttributes(DXOpenFileMode mode, DXOpenFileContext context) {
    ns::Dictionary attributes;
    attributes.setObject_forKey(ns::Id(static_cast<ns::Integer>(mode)), DXOpenFileAttributeKeyMode);
    attributes.setObject_forKey(ns::Id(static_cast<ns::Integer>(context)), DXOpenFileAttributeKeyContext);
    return attributes;
}

}  // namespace

// Registers the actions that toolbarButton refers to by name. Each handler reads the chosen file
// and context at the moment of the tap, not when the button was made, and does nothing if the
// choice has been cleared since.
DXOpenFileViewController::DXOpenFileViewController() {
    registerAction(u"onOpenButtonTap:", [this](const ns::ObjectPtr&) {
        if (pSelectedFile_) openFile_withContext_mode(pSelectedFile_, pOpenFileContext_, DXOpenFileModeEditOriginalFile);
    });
    registerAction(u"onOpenCopyButtonTap:", [this](const ns::ObjectPtr&) {
        if (pSelectedFile_) openFile_withContext_mode(pSelectedFile_, pOpenFileContext_, DXOpenFileModeCopy);
    });
    registerAction(u"onPreviewButtonTap:", [this](const ns::ObjectPtr&) {
        if (pSelectedFile_) openFile_withContext_mode(pSelectedFile_, pOpenFileContext_, DXOpenFileModePreview);
    });
    registerAction(u"onImportButtonTap:", [this](const ns::ObjectPtr&) {
        if (pSelectedFile_) openFile_withContext_mode(pSelectedFile_, pOpenFileContext_, DXOpenFileModeImport);
    });
    // Selecting and unselecting only change the shared kit's set. The toolbar follows through the
    // DXDidChangeSelectedFilesNotification handler, which swaps one button for the other.
    registerAction(u"onSelectButtonTap:", [this](const ns::ObjectPtr&) {
        if (pSelectedFile_) DXDockra::sharedKit()->selectFile(pSelectedFile_);
    });
    registerAction(u"onUnselectButtonTap:", [this](const ns::ObjectPtr&) {
        if (pSelectedFile_) DXDockra::sharedKit()->unselectFile(pSelectedFile_);
    });
    // The parent may have been filled in by restoreParentChainForFile while the toolbar was built;
    // without one there is no folder to show.
    registerAction(u"onShowFolderButtonTap:", [this](const ns::ObjectPtr&) {
        if (pSelectedFile_ && pSelectedFile_->pParent()) showFolderStack_selectingFile(pSelectedFile_->pParent(), pSelectedFile_);
    });
}

DXOpenFileViewController::~DXOpenFileViewController() = default;

// ---- set-up ----------------------------------------------------------------------------------------

void DXOpenFileViewController::initialise() {
    // The selection lives in the shared kit and outlasts a panel, so it is emptied before this
    // panel's screens are built.
    DXDockra::sharedKit()->unselectAllFiles();
    pNotificationObserver_ = std::make_shared<NYXNotificationObserver>();
    auto list = makeStorageList([](DXPanelViewController& panel) { static_cast<DXOpenFileViewController&>(panel).cancel(); },
                                [](DXPanelViewController& panel) { static_cast<DXOpenFileViewController&>(panel).handleDidSelectICloudDrive(); });
    list->setPDisabledStorages(ns::Array{});
    list->setPFavouriteAndRecentItemsVisible(true);
    if (ui::Device::userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad) list->setTitle(DXLocalizedString(u"DX_Open"));
    auto navigation = navigationController();
    // Without a navigation controller the set-up ends here, and the notification handlers are not
    // registered either.
    if (!navigation) return;
    navigation->setDelegate(selfAs<DXOpenFileViewController>());
    navigation->setToolbarHidden_animated(true, true);
    if (!pLastOpenedFolderHierarchy_.empty()) {
        // The panel stays at the bottom with the storage list above it, then one browser per
        // remembered folder, so Back walks up through the parents to the storage list.
        std::vector<ui::ViewControllerPtr> stack{selfAs<ui::ViewController>(), list};
        for (auto& screen : folderBrowsersForFolders(pLastOpenedFolderHierarchy_)) stack.push_back(screen);
        navigation->setToolbarHidden_animated(false, false);
        navigation->setViewControllers_animated(stack, false);
    } else {
        navigation->pushViewController_animated(list, false);
        std::shared_ptr<DXTableViewController> library;
        // 1 opens the favourites and 2 the recent items above the storage list; with another value
        // the storage list stays on top. This type counts only when there is no remembered folder
        // path.
        if (pInitialViewControllerType_ == 1) library = std::make_shared<DXFavouritesViewController>();
        else if (pInitialViewControllerType_ == 2) library = std::make_shared<DXRecentItemsViewController>();
        if (library) {
            library->setTitle(DXLocalizedString(pInitialViewControllerType_ == 1 ? u"DX_Favourites" : u"DX_Recent"));
            navigation->pushViewController_animated(library, false);
            library->view()->layoutIfNeeded();
        }
    }
    // A browser shown at once on the first appearance came before the panel was the delegate.
    if (auto top = navigation->topViewController(); top && top != pStorageViewController_)
        navigationController_willShowViewController_animated(*navigation, *top, false);
    registerNotifications();
}

void DXOpenFileViewController::registerNotifications() {
    // The panel owns the observer and the observer owns these blocks, so a strong capture would
    // keep the panel alive for good.
    std::weak_ptr<DXOpenFileViewController> weak = selfAs<DXOpenFileViewController>();
    // `own`: the handler runs only for events of this panel's screens.
    auto on = [&](const ns::String& name, bool own, std::function<void(DXOpenFileViewController&, const ns::Notification&)> handler) {
        // The block copies the weak pointer, the flag and the handler, since `on` and its
        // parameters are gone by the time a notification arrives.
        pNotificationObserver_->observeNotificationName_withBlock(name, [weak, own, handler](const ns::Notification& notification) {
            auto panel = weak.lock();
            if (!panel || (own && !panel->isInOwnStack(notification.object()))) return;
            handler(*panel, notification);
        });
    };
    on(DXFolderViewControllerDidSelectFileNotification, true, [](DXOpenFileViewController& panel, const ns::Notification& n) {
        if (auto file = n.userInfo().objectForKey(DXFolderViewControllerDidSelectFileNotificationKeyFile).objectAs<DXFile>())
            panel.chooseFile_withContext(file, DXOpenFileContextNone);
    });
    // Accepted from any sender: the choice is dropped and the top screen returns to the prompt to
    // select a file.
    on(DXFolderViewControllerDidUnselectFileNotification, false, [](DXOpenFileViewController& panel, const ns::Notification&) {
        panel.pSelectedFile_.reset();
        panel.setToolbarWithoutSelection();
    });
    for (const ns::String& name : {DXFolderViewControllerDidCancelNotification, DXFavouritesViewControllerDidCancelNotification,
                                   DXRecentItemsViewControllerDidCancelNotification})
        on(name, true, [](DXOpenFileViewController& panel, const ns::Notification&) { panel.cancel(); });
    // A favourite can be a file or a folder. A file becomes the choice and waits for a toolbar
    // button, a folder is opened at once, and a record without a readable item is ignored.
    on(DXFavouritesViewControllerDidSelectFavouriteItemNotification, true, [](DXOpenFileViewController& panel, const ns::Notification& n) {
        auto record = n.userInfo().objectForKey(DXFavouritesViewControllerKeyFavouriteItem).objectAs<cd::ManagedObject>();
        const ns::Id item = record ? DXLibraryListViewController::itemOfRecord(record) : ns::Id();
        if (auto file = item.objectAs<DXFile>()) panel.chooseFile_withContext(file, DXOpenFileContextFavouriteFile);
        else if (auto folder = item.objectAs<DXFolder>()) panel.openFavouriteFolder(folder);
    });
    // Only files are acted on here; a missing record and an item of another kind both end as a
    // null file and are ignored.
    on(DXRecentItemsViewControllerDidSelectFileNotification, true, [](DXOpenFileViewController& panel, const ns::Notification& n) {
        auto record = n.userInfo().objectForKey(DXRecentItemsViewControllerKeyRecentItem).objectAs<cd::ManagedObject>();
        if (auto file = record ? DXLibraryListViewController::itemOfRecord(record).objectAs<DXFile>() : nullptr)
            panel.chooseFile_withContext(file, DXOpenFileContextRecentFile);
    });
    // Pops only down to the storage list, as the panel itself lies beneath it on the stack.
    on(DXFolderViewControllerDidPressHomeButtonNotification, true, [](DXOpenFileViewController& panel, const ns::Notification&) {
        if (auto navigation = panel.navigationController()) navigation->popToViewController_animated(panel.pStorageViewController_, true);
    });
    on(DXFolderDoesNotExistNotification, false, [](DXOpenFileViewController&, const ns::Notification&) {
        NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
            DXLocalizedString(u"DX_Error"), DXLocalizedString(u"DX_Alert_Message_FolderDoesNotExist"), DXLocalizedString(u"DX_Ok"))
            ->show();
    });
    // Rebuilds the buttons because Select or Unselect depends on the kit's current set. Without a
    // chosen file the prompt stays.
    on(DXDidChangeSelectedFilesNotification, false, [](DXOpenFileViewController& panel, const ns::Notification&) {
        if (panel.pSelectedFile_) panel.setToolbarForFile_context(panel.pSelectedFile_, panel.pOpenFileContext_);
    });
}

// ---- toolbar --------------------------------------------------------------------------------------

void DXOpenFileViewController::chooseFile_withContext(const DXFilePtr& file, DXOpenFileContext context) {
    // File and context are stored together before the toolbar is built, since the button actions
    // read both from the members. A stale context would send the file down the wrong path in
    // openFile_withContext_mode.
    pSelectedFile_ = file;
    pOpenFileContext_ = context;
    setToolbarForFile_context(file, context);
}

std::vector<ui::BarButtonItemPtr> DXOpenFileViewController::toolbarItemsWithoutSelection() {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFontOfSize(14));
    label->setTextColor(DXDockra::sharedKit()->pApperance()->pBottomToolbarLabelTextColor);
    label->setText(DXLocalizedString(u"DX_SelectFile"));
    // The label needs its size before it is wrapped as a custom view; the flexible spaces on both
    // sides then centre it.
    label->sizeToFit();
    return {ui::BarButtonItem::flexibleSpace(), ui::BarButtonItem::initWithCustomView(label), ui::BarButtonItem::flexibleSpace()};
}

void DXOpenFileViewController::setToolbarWithoutSelection() {
    auto navigation = navigationController();
    if (auto top = navigation ? navigation->topViewController() : nullptr) setToolbarItems_ofScreen(toolbarItemsWithoutSelection(), *top);
}

// The action must be one of the names registered in the constructor, with its trailing colon. The
// panel is the target even though the button sits on another screen's toolbar.
ui::BarButtonItemPtr DXOpenFileViewController::toolbarButton(const ns::String& key, const ns::String& action) {
    return ui::BarButtonItem::initWithTitle_style_target_action(DXLocalizedString(key), ui::BarButtonItemStyle::Plain,
                                                                selfAs<ns::Object>(), action);
}

void DXOpenFileViewController::setToolbarForFile_context(const DXFilePtr& file, DXOpenFileContext context) {
    auto navigation = navigationController();
    // A navigation controller shows the toolbar items of its top screen, so the buttons go to that
    // screen and not to the panel.
    auto top = navigation ? navigation->topViewController() : nullptr;
    if (!top) return;
    // "Report.PDF" gives "pdf", so the case of the file name does not matter. A file without a
    // name gives an empty extension.
    const ns::String extension = file->pName().value_or(ns::String()).pathExtension().lowercaseString();
    const bool editable = listHolds(DXDockra::sharedKit()->pEditableFilesExtensions(), extension);
    const bool importable = listHolds(DXDockra::sharedKit()->pImportableFilesExtensions(), extension);
    std::vector<ui::BarButtonItemPtr> buttons;
    // A file chosen in a folder browser can be marked for copy and move, if the kit allows that.
    // One from the favourites or recent items offers the way to its folder instead.
    if (context == DXOpenFileContextNone) {
        if (DXDockra::sharedKit()->pEnableFileCopyAndMove())
            buttons.push_back(DXDockra::sharedKit()->isFileSelected(file) ? toolbarButton(u"DX_Unselect", u"onUnselectButtonTap:")
                                                          : toolbarButton(u"DX_Select", u"onSelectButtonTap:"));
    } else if (file->pParent() || restoreParentChainForFile(file)) {
        // Reached when the file has a parent or the condition has just rebuilt one. For a storage
        // whose chain cannot be rebuilt the button is left out.
        buttons.push_back(toolbarButton(u"DX_ShowFolder", u"onShowFolderButtonTap:"));
    }
    if (editable && !DXDockra::sharedKit()->pDisableEditableFileCopy()) buttons.push_back(toolbarButton(u"DX_OpenCopy", u"onOpenCopyButtonTap:"));
    if (importable) buttons.push_back(toolbarButton(u"DX_Import", u"onImportButtonTap:"));
    // A flexible space follows each button, and the main action comes last, at the far edge.
    // Select and Open Copy give: Select, space, Open Copy, space, Open. With no other button a
    // single space still pushes the main action to that edge.
    std::vector<ui::BarButtonItemPtr> items;
    for (auto& button : buttons) {
        items.push_back(button);
        items.push_back(ui::BarButtonItem::flexibleSpace());
    }
    if (buttons.empty()) items.push_back(ui::BarButtonItem::flexibleSpace());
    // Evernote files get Open whatever their extension; files of other storages need an editable
    // one and otherwise get Preview.
    if (file->pStorageType() == DXStorageTypeEvernote || editable) items.push_back(toolbarButton(u"DX_Open", u"onOpenButtonTap:"));
    else items.push_back(toolbarButton(u"DX_Preview", u"onPreviewButtonTap:"));
    setToolbarItems_ofScreen(std::move(items), *top);
}

void DXOpenFileViewController::navigationController_willShowViewController_animated(ui::NavigationController&, ui::ViewController& screen,
                                                                                    bool) {
    // The storage list is left without items, as the didShow method hides the toolbar while it is
    // on top.
    if (&screen == pStorageViewController_.get()) return;
    // The toolbar of the incoming screen starts without a choice; the chosen file itself is kept.
    setToolbarItems_ofScreen(toolbarItemsWithoutSelection(), screen);
}

void DXOpenFileViewController::navigationController_didShowViewController_animated(ui::NavigationController& navigation,
                                                                                   ui::ViewController& screen, bool) {
    // Done once the transition is over: hidden on the storage list and shown on every other
    // screen.
    navigation.setToolbarHidden_animated(&screen == pStorageViewController_.get(), true);
}

// ---- folders ----------------------------------------------------------------------------------------

bool DXOpenFileViewController::restoreParentChainForFile(const DXFilePtr& file) {
    // Returns true once the file has a parent. An iCloud file is put straight under the storage's
    // root, Dropbox and local files get a chain built from their path, and for another storage, or
    // none, the file is left unchanged.
    const auto type = file->pStorageType();
    if (type == DXStorageTypeICloud) {
        file->setPParent(DXDockra::sharedKit()->rootFolderForStorageType(*type));
        return true;
    }
    if (type != DXStorageTypeDropbox && type != DXStorageTypeLocal) return false;
    DXFolderPtr folder = DXDockra::sharedKit()->rootFolderForStorageType(*type);
    // Dropbox "/Docs/Work/a.txt" loses its last part and splits into "/", "Docs", "Work". Starting
    // at 1, the loop makes Docs under the root and Work under Docs, and Work becomes the parent.
    // For "/a.txt" no component is left and the root itself is the parent.
    auto components = file->pPath().value_or(ns::String()).stringByDeletingLastPathComponent().pathComponents();
    // Dropbox paths begin with "/", which the components list as their own first entry.
    std::size_t first = (type == DXStorageTypeDropbox && !components.empty()) ? 1 : 0;
    for (std::size_t index = first; index < components.size(); ++index) {
        const ns::String& component = components[index];
        if (component.length() == 0 || component == u"/") continue;
        // These folders are made from the path alone, without asking the storage, so a folder that
        // has since been removed shows up only when it is listed.
        auto child = std::make_shared<DXFolder>();
        child->setPStorageType(*type);
        child->setPName(component);
        // Both paths extend those of the folder one level up, so `folder` may move on to the child
        // only after they are set.
        child->setPPath(folder->pPath().value_or(ns::String()).stringByAppendingPathComponent(component));
        child->setPHumanRedablePath(folder->pHumanRedablePath().value_or(ns::String(u"/")).stringByAppendingPathComponent(component));
        child->setPParent(folder);
        folder = child;
    }
    file->setPParent(folder);
    return true;
}

void DXOpenFileViewController::showFolderStack_selectingFile(const DXFolderPtr& folder, const DXFilePtr& file) {
    std::vector<DXFolderPtr> folders;
    // Walks from the folder up to the root, then reverses: B, A, Root becomes Root, A, B. The
    // limit also ends a chain that loops; in a chain that is too long the outermost folders are
    // dropped and the nearest ones kept.
    for (auto current = folder; current && folders.size() < cMaximumShownFolders; current = current->pParent()) folders.push_back(current);
    std::reverse(folders.begin(), folders.end());
    std::vector<ui::ViewControllerPtr> stack{selfAs<ui::ViewController>(), pStorageViewController_};
    for (auto& screen : folderBrowsersForFolders(folders)) stack.push_back(screen);
    // Only the deepest browser gets the file to select. If no browser was made, the last screen is
    // the storage list, the cast gives null and nothing is selected. A favourite folder passes a
    // null file.
    if (auto last = std::dynamic_pointer_cast<DXFolderViewController>(stack.back())) last->setPFileToSelectAfterListingSuccess(file);
    auto navigation = navigationController();
    if (!navigation) return;
    navigation->setToolbarHidden_animated(false, true);
    navigation->setViewControllers_animated(stack, true);
}

void DXOpenFileViewController::openFavouriteFolder(const DXFolderPtr& folder) {
    // Done before the browsers are made, so that the setting is in place when one of them sends
    // its listing request.
    if (folder->pStorageType() == DXStorageTypeGoogleDrive) DXGoogleDriveStorageRequest::setEnableDetailFolderListingForNextRequest();
    showFolderStack_selectingFile(folder, nullptr);
}

// ---- opening ------------------------------------------------------------------------------------------

void DXOpenFileViewController::cancel() { finishWithFile_contents_mode_context(nullptr, std::nullopt, DXOpenFileModeNone, DXOpenFileContextNone); }

// Cancelling, a declined download and a finished one all report here. A null file means cancelled;
// a file without contents means that the download was declined.
void DXOpenFileViewController::finishWithFile_contents_mode_context(const DXFilePtr& file, const std::optional<ns::Data>& contents,
                                                                    DXOpenFileMode mode, DXOpenFileContext context) {
    if (pCallback_) pCallback_(*this, file, contents, resultAttributes(mode, context));
}

void DXOpenFileViewController::openFile_withContext_mode(const DXFilePtr& file, DXOpenFileContext context, DXOpenFileMode mode) {
    bool download = true;
    // A copy or an import is downloaded without asking. For the other modes the callback decides,
    // and with no callback set the file is downloaded.
    if (mode != DXOpenFileModeCopy && mode != DXOpenFileModeImport && pShouldDownloadContentsCallback_)
        download = pShouldDownloadContentsCallback_(file);
    if (!download) {
        // A cloud-drive pick arrives here with its progress alert already up, so it has to be
        // taken down on this path too.
        hideProgressAlertAnimated(true);
        return finishWithFile_contents_mode_context(file, std::nullopt, mode, context);
    }
    showProgressAlert();
    // A file with no context goes straight to the download. A favourite or recent file comes from
    // a stored record that may be out of date, so its info is loaded first and the freshly loaded
    // file is downloaded in its place.
    if (context == DXOpenFileContextNone) return downloadFile_withContext_mode(file, context, mode);
    std::weak_ptr<DXOpenFileViewController> weak = selfAs<DXOpenFileViewController>();
    file->loadInfoWithCompletion([weak, file, context, mode](const DXFilePtr& loaded, const ns::ErrorPtr& error) {
        auto panel = weak.lock();
        if (!panel) return;
        // The missing file is tested before the general error, because it has its own message and
        // also tells others to drop the file.
        if (error && error->code() == DXErrorCodeFileDoesNotExist) return panel->handleMissingFile(file);
        if (error || !loaded) return panel->endWithError(error);
        panel->downloadFile_withContext_mode(loaded, context, mode);
    });
}

void DXOpenFileViewController::downloadFile_withContext_mode(const DXFilePtr& file, DXOpenFileContext context, DXOpenFileMode mode) {
    // Taken before the request starts, so the time the download itself needs counts towards the
    // minimum display time.
    const ns::Date started = ns::Date::now();
    std::weak_ptr<DXOpenFileViewController> weak = selfAs<DXOpenFileViewController>();
    file->downloadContentsWithSuccessBlock_andFailureBlock(
        [weak, file, context, mode, started](const ns::Data& contents) {
            const double waited = ns::Date::now().timeIntervalSinceDate(started);
            // Only the rest of the minimum is waited for. With a minimum of 1 second, a download
            // of 0.3 seconds waits another 0.7 and one of 2 seconds waits 0, since max cuts off
            // the negative value.
            DXDispatcher::dispatchAfter_block(std::max(0.0, cMinimumProgressSeconds - waited), [weak, file, context, mode, contents] {
                // Locked again because the panel may have gone during the delay; the contents are
                // then dropped.
                auto panel = weak.lock();
                if (!panel) return;
                panel->hideProgressAlertAnimated(true);
                panel->finishWithFile_contents_mode_context(file, contents, mode, context);
            });
        },
        [weak](const ns::ErrorPtr& error) {
            // A failure is reported at once, without the minimum display time.
            if (auto panel = weak.lock()) panel->endWithError(error);
        });
}

void DXOpenFileViewController::endWithError(const ns::ErrorPtr& error) {
    // The error can be null, when loading the info gave neither a file nor an error, so its text
    // is read only if there is one.
    DXLogError(u"Error while loading file contents: %@", error ? error->localizedDescription() : ns::String(u"(none)"));
    hideProgressAlertAnimated(true);
    NYXAlertView_DXAdditions::showErrorAlertWithLocalizedMessageKey_andCompletion_andError(u"DX_ErrorWhileOpeningFile", {}, error);
}

void DXOpenFileViewController::handleMissingFile(const DXFilePtr& file) {
    DXLogWarning(u"File selected to download does not exist");
    hideProgressAlertAnimated(true);
    NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        DXLocalizedString(u"DX_Error"), DXLocalizedString(u"DX_Alert_Message_FileDoesNotExist"), DXLocalizedString(u"DX_Ok"))
        ->show();
    ns::Dictionary info;
    // Carries the file that was asked for, as no loaded one exists, so that observers can remove
    // their entries for it.
    info.setObject_forKey(ns::Id(file), DXDidDeleteFileNotificationKeyFile);
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(DXDidDeleteFileNotification, ns::Id(selfAs<ns::Object>()),
                                                                                 info);
}

void DXOpenFileViewController::showProgressAlert() {
    // An alert already up is kept. A cloud-drive pick shows it before loading the info, and
    // openFile_withContext_mode then calls this again.
    if (pDownloadingFileProgressAlert_) return;
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        DXLocalizedString(u"DX_DownloadingFile"), pSelectedFile_ ? pSelectedFile_->pName() : std::nullopt, DXLocalizedString(u"DX_Cancel"));
    pDownloadingFileProgressAlert_ = alert;
    // The panel holds the alert and the alert holds this block, so the block refers to the panel
    // weakly to avoid a cycle.
    std::weak_ptr<DXOpenFileViewController> weak = selfAs<DXOpenFileViewController>();
    alert->showWithCompletion([weak](ns::Object&, ns::Integer) {
        auto panel = weak.lock();
        if (!panel) return;
        if (panel->pSelectedFile_) panel->pSelectedFile_->cancelAllRequests();
        panel->pDownloadingFileProgressAlert_.reset();
    });
}

void DXOpenFileViewController::hideProgressAlertAnimated(bool animated) {
    if (!pDownloadingFileProgressAlert_) return;
    // The member is emptied before the dismissal, so a further call returns early and a new alert
    // can be shown straight away.
    auto alert = std::move(pDownloadingFileProgressAlert_);
    alert->dismissAnimated(animated);
}

// ---- cloud drive --------------------------------------------------------------------------------------

void DXOpenFileViewController::handleDidSelectICloudDrive() {
    DXDockra::sharedKit()->clearLastOpenedFolderHierarchy();
    std::vector<ns::String> types;
    // A missing option leaves the list of types empty, and entries that are not strings are passed
    // over.
    if (auto list = DXDockra::sharedKit()->pOptions().objectForKey(DXDockraOptionsKeyICloudDriveUTIs).array())
        for (const ns::Id& type : *list)
            if (auto text = type.stringValue()) types.push_back(*text);
    presentDocumentPicker(std::make_shared<NYXDocumentPickerViewController>(types, svc::DocumentPickerMode::Open));
}

void DXOpenFileViewController::documentPicker_didPickDocumentsAtURLs(svc::DocumentPickerViewController&,
                                                                     const std::vector<ns::URLPtr>& urls) {
    // Comes before the check for an empty pick, so the picker is let go whatever it returned.
    forgetDocumentPicker();
    if (urls.empty() || !urls.front()) return;
    const ns::URLPtr& url = urls.front();
    auto file = announceCloudDriveFileAtURL(url);
    // Works on a copy of the extras, so what the file already carries is kept when the whole
    // dictionary is set again below.
    ns::Dictionary extra = file->pExtra().value_or(ns::Dictionary());
    // A picked document lies outside the app's sandbox, so the bookmark has to be made between
    // start and stop, and stop is called only after a start that succeeded. Without access, or
    // when the bookmark fails, the file is still loaded, just without a bookmark.
    if (svc::URL_SecurityScope::startAccessingSecurityScopedResource(*url)) {
        ns::ErrorPtr error;
        auto bookmark = svc::URL_Bookmarks::bookmarkDataWithOptions_includingResourceValuesForKeys_relativeToURL_error(*url, 0, {}, nullptr,
                                                                                                                      &error);
        if (bookmark) extra.setObject_forKey(ns::Id(*bookmark), DXFileExtraKeyBookmark);
        else ns::Log(u"iCloudDrive Bookmark error: %@", error ? error->localizedDescription() : ns::String());
        svc::URL_SecurityScope::stopAccessingSecurityScopedResource(*url);
    }
    file->setPExtra(extra);
    // Set before the progress alert, which takes its message from the chosen file and cancels that
    // file's requests.
    pSelectedFile_ = file;
    pOpenFileContext_ = DXOpenFileContextNone;
    showProgressAlert();
    std::weak_ptr<DXOpenFileViewController> weak = selfAs<DXOpenFileViewController>();
    file->loadInfoWithCompletion([weak](const DXFilePtr& loaded, const ns::ErrorPtr& error) {
        auto panel = weak.lock();
        if (!panel) return;
        if (error || !loaded) {
            panel->hideProgressAlertAnimated(false);
            NYXAlertView_DXAdditions::showErrorAlertWithLocalizedMessageKey_andCompletion_andError(u"DX_ErrorWhileOpeningFile", {}, error);
            return;
        }
        // The info has just been loaded, and with no context openFile_withContext_mode does not
        // load it a second time. The unknown mode is neither copy nor import, so the callback may
        // still decline the download.
        panel->openFile_withContext_mode(loaded, DXOpenFileContextNone, DXOpenFileModeUnknown);
    });
}

void DXOpenFileViewController::documentPickerWasCancelled(svc::DocumentPickerViewController&) {
    DXLogDebug(u"Document picker was cancelled");
    // Only the picker is let go. The panel's callback is not called, so the panel stays open for
    // another choice.
    forgetDocumentPicker();
}
