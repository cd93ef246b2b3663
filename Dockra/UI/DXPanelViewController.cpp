// The open and save panels' shared screen work: first appearance, own-stack
// test, folder browsers, per-screen toolbars and the document picker.
#include "Dockra/UI/DXPanelViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXItemOperations.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/NavigationBar.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/View.hpp"
#include "Platform/UI/Window.hpp"
#include "Toolkit/Pickers/NYXDocumentPickerViewController.hpp"

#include <map>

namespace {

// Toolbar items per screen; the weak pointer tells a gone screen from a new
// one at the same address.
using ToolbarEntry = std::pair<std::weak_ptr<ns::Object>, std::vector<ui::BarButtonItemPtr>>;
// The table is built on the first call and shared by every panel, since the functions that read
// and fill it are static. It is keyed by plain address and keeps no screen alive. There is no
// lock, so calls must not overlap on different threads.
std::map<const ui::ViewController*, ToolbarEntry>& toolbarTable() {
    static std::map<const ui::ViewController*, ToolbarEntry> table;
    return table;
}

}  // namespace

DXPanelViewController::~DXPanelViewController() = default;

void DXPanelViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(DXDockra::sharedKit()->pApperance()->pTableViewBackgroundColor);
}

void DXPanelViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (pInitialised_) return;
    // Set before the block is queued, so a second appearance that comes before the block has run
    // does not queue initialise again.
    pInitialised_ = true;
    // The set-up pushes its screens on the next turn: pushing while the
    // navigation controller is still bringing up its root would leave the
    // root's appearance unfinished in the headless model, and no screen is
    // drawn before the set-up anyway. The last folder's browser is made now
    // and tops the rebuilt stack.
    if (!pLastOpenedFolderHierarchy_.empty())
        pPushedLastFolderViewController_ = folderBrowserForFolder(pLastOpenedFolderHierarchy_.back());
    // The queued block holds the panel weakly: a panel released before the next turn is not kept
    // alive, and its initialise is skipped.
    std::weak_ptr<DXPanelViewController> weak = selfAs<DXPanelViewController>();
    DXDispatcher::dispatchAfter_block(0, [weak] {
        if (auto panel = weak.lock()) panel->initialise();
    });
}

// Compares identity, not equality. A null object, or a panel that is in no navigation stack, gives
// false, so such events count as foreign.
bool DXPanelViewController::isInOwnStack(const ns::Id& object) const {
    auto navigation = navigationController();
    auto sender = object.object();
    if (!navigation || !sender) return false;
    for (const auto& screen : navigation->viewControllers())
        if (static_cast<const ns::Object*>(screen.get()) == sender.get()) return true;
    return false;
}

std::shared_ptr<DXFolderViewController> DXPanelViewController::folderBrowserForFolder(const DXFolderPtr& folder) const {
    auto screen = DXFolderViewController::initWithFolder_andStoryboard(folder, DXBrowserInterfaces::mainStoryboard());
    if (!screen) return nullptr;
    // Before makeStorageList has run there is no list to ask, and the browser starts with false.
    // folderBrowsersForFolders sets the value again for the browser made that early.
    screen->setPAllItemsEnabled(pStorageViewController_ ? pStorageViewController_->pAllItemsEnabled() : false);
    screen->setPGoHomeOnListingError(true);
    screen->setPManagedObjectContext(DXDockra::sharedKit()->pManagedObjectContext());
    screen->setPPopoverController(pPopoverController());
    return screen;
}

// Keeps the order of the folders, outermost first. A folder whose browser cannot be made is left
// out, so the result can be shorter than the input.
std::vector<ui::ViewControllerPtr> DXPanelViewController::folderBrowsersForFolders(const std::vector<DXFolderPtr>& folders) {
    std::vector<ui::ViewControllerPtr> screens;
    for (std::size_t index = 0; index < folders.size(); ++index) {
        std::shared_ptr<DXFolderViewController> screen;
        // With three folders and a browser waiting, indexes 0 and 1 get new browsers and index 2
        // takes the waiting one. The folder itself is not compared, so the first call must pass a
        // list that ends in the remembered last folder. The storage list must exist by then, as it
        // is read without a check.
        if (index + 1 == folders.size() && pPushedLastFolderViewController_) {
            screen = std::move(pPushedLastFolderViewController_);
            screen->setPAllItemsEnabled(pStorageViewController_->pAllItemsEnabled());
            screen->setPManagedObjectContext(DXDockra::sharedKit()->pManagedObjectContext());
        } else {
            screen = folderBrowserForFolder(folders[index]);
        }
        if (screen) screens.push_back(screen);
    }
    // Also drops a browser that was not taken because the list was empty; otherwise a later call
    // would show it for another folder.
    pPushedLastFolderViewController_.reset();
    return screens;
}

std::vector<ui::BarButtonItemPtr> DXPanelViewController::toolbarItemsOfScreen(const ui::ViewController& screen) {
    auto found = toolbarTable().find(&screen);
    // An expired entry counts as none, so a new screen at a reused address does not inherit the
    // items of the old one.
    if (found == toolbarTable().end() || found->second.first.expired()) return {};
    return found->second.second;
}

void DXPanelViewController::setToolbarItems_ofScreen(std::vector<ui::BarButtonItemPtr> items, const ui::ViewController& screen) {
    auto& table = toolbarTable();
    // Each call first sweeps out the entries of screens that are gone, which keeps the table from
    // growing. erase returns the next entry, so the loop never steps from a removed one.
    for (auto entry = table.begin(); entry != table.end();) entry = entry->second.first.expired() ? table.erase(entry) : std::next(entry);
    // Replaces whatever the screen had before. The screen must already be owned by a shared
    // pointer, because shared_from_this supplies the weak pointer stored here.
    table[&screen] = {std::const_pointer_cast<ns::Object>(screen.shared_from_this()), std::move(items)};
}

std::shared_ptr<DXPanelViewController> DXPanelViewController::panelOfScreen(const ui::ViewControllerPtr& screen) {
    auto navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation) return nullptr;
    auto screens = navigation->viewControllers();
    // Looks at the bottom screen alone, so a panel pushed higher in some other stack is not found.
    return screens.empty() ? nullptr : std::dynamic_pointer_cast<DXPanelViewController>(screens.front());
}

ui::ViewControllerPtr DXPanelViewController::rootViewController() {
    auto window = ui::Application::sharedApplication().keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    // Null when there is no key window or it has no root; otherwise the last screen in the chain,
    // which presents nothing itself.
    return top;
}

std::shared_ptr<DXStorageViewController> DXPanelViewController::makeStorageList(ns::Block<void(DXPanelViewController&)> cancel,
                                                                                ns::Block<void(DXPanelViewController&)> cloudDrive) {
    auto list = DXStorageViewController::initWithStyle();
    // The panel under the list is never shown as a screen; the list offers Cancel instead of a way back.
    list->navigationItem()->setHidesBackButton(true);
    list->setPPopoverController(pPopoverController());
    // The panel keeps the list in pStorageViewController_ and the list keeps these handlers, so a
    // strong capture would form a cycle and neither would be freed.
    std::weak_ptr<DXPanelViewController> weak = selfAs<DXPanelViewController>();
    list->setDidCancelHandler([weak, cancel] {
        if (auto panel = weak.lock()) cancel(*panel);
    });
    list->setDidSelectICloudDriveHandler([weak, cloudDrive] {
        if (auto panel = weak.lock()) cloudDrive(*panel);
    });
    pStorageViewController_ = list;
    return list;
}

void DXPanelViewController::presentDocumentPicker(const std::shared_ptr<NYXDocumentPickerViewController>& picker) {
    // The panel holds the picker until forgetDocumentPicker is called; nothing here clears it when
    // the picker closes.
    pDocumentPicker_ = picker;
    picker->setDelegate(selfAs<DXPanelViewController>());
    auto appearance = ui::NavigationBar::appearance();
    // The tint must be read before it is cleared, as the completion puts this value back once the
    // picker is up.
    auto tint = appearance->tintColor();
    appearance->setTintColor(nullptr);
    auto presenter = rootViewController();
    if (!presenter) presenter = selfAs<ui::ViewController>();
    presenter->presentViewController_animated_completion(picker, true, [appearance, tint] { appearance->setTintColor(tint); });
}

DXFilePtr DXPanelViewController::announceCloudDriveFileAtURL(const ns::URLPtr& url) {
    ns::Dictionary storageInfo;
    storageInfo.setObject_forKey(ns::Id(DXStorageTypeICloudDrive), DXDidOpenStorageNotificationKeyStorage);
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(DXDidOpenStorageNotification, ns::Id(selfAs<ns::Object>()),
                                                                                 storageInfo);
    auto file = std::make_shared<DXFile>();
    file->setPStorageType(DXStorageTypeICloudDrive);
    file->setPName(url->lastPathComponent());
    // For a URL ending in report.pdf the name is "report.pdf" and the display path "/report.pdf".
    // The folders in between are not kept there, so code that needs the real location must take
    // the URL from the extras.
    file->setPHumanRedablePath(ns::String(u"/").stringByAppendingString(url->lastPathComponent()));
    ns::Dictionary extra;
    extra.setObject_forKey(ns::Id(url), DXFileExtraKeyURL);
    file->setPExtra(extra);
    return file;
}
