/*
 * Turns a home-screen shortcut, or the on-activation setting, into one action on the main screen.
 * An incoming type is checked against a static table and stored; the activation notification then
 * waits out the lock screen, marks the handling as in progress and starts the matching table row
 * after a short delay. The action clears the screen through a hook, opens a page or a panel, and
 * ends in finishActionProcessingWithSuccess(), which calls the completion and frees the controller
 * for the next action. The stored id, its completion and the in-progress flag are shared by these
 * steps, so an action path that skips the finishing call blocks later ones.
 */
#include "Shell/Services/VLNQuickActionController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Device.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

namespace {

// While the lock screen is up the activation steps are tried again this often.
constexpr double cLockPollInterval = 1.0;
// A scheduled action starts this long after the activation.
constexpr double cStartDelay = 0.5;
// A new page is given this long to settle before it begins editing.
constexpr double cBeginEditingDelay = 0.3;

struct ActionRow {
    // Joined to cVLNQuickActionTypePrefix to form the full type. The tails must stay equal to
    // those in the header's newDocumentType() and its siblings, because the activation code stores
    // those strings and looks them up here.
    const char16_t* tail;
    const char16_t* titleKey;
    const char16_t* subtitleKey;
    const char16_t* icon;
    // Called on the controller by processScheduledAction(). It may return before the action is
    // over, so the result is delivered through finishActionProcessingWithSuccess() and not as a
    // return value.
    void (VLNQuickActionController::*action)();
    const char16_t* reportLabel;
};

// The table is built on the first call and lives until the program ends, so pointers to its rows
// stay valid. Its order is the order in which the items are published.
const std::vector<ActionRow>& actionRows() {
    static const std::vector<ActionRow> rows = {
        {u"asi.newdocument", u"VLN_ASI_NewDocument_Title", u"VLN_ASI_NewDocument_Subtitle", u"tb_plus",
         &VLNQuickActionController::processNewDocumentAction, u"new_document"},
        {u"asi.pasteclipboard", u"VLN_ASI_PasteClipboard_Title", u"VLN_ASI_PasteClipboard_Subtitle", u"as_pasteclipboard",
         &VLNQuickActionController::processPasteClipboardAction, u"paste_clipboard"},
        {u"asi.favourites", u"VLN_ASI_Favourites_Title", u"VLN_ASI_Favourites_Subtitle", u"as_favourites",
         &VLNQuickActionController::processFavouritesAction, u"favourites"},
        {u"asi.recentfiles", u"VLN_ASI_RecentFiles_Title", u"VLN_ASI_RecentFiles_Subtitle", u"as_recent",
         &VLNQuickActionController::processRecentFilesAction, u"recent_files"},
    };
    return rows;
}

// Compares the whole type, prefix included, so a bare tail such as "asi.favourites" finds nothing.
// Gives null for an unknown type; callers test for that before they use the row.
const ActionRow* rowForType(const ns::String& type) {
    for (const auto& row : actionRows())
        if (cVLNQuickActionTypePrefix.stringByAppendingString(row.tail) == type) return &row;
    return nullptr;
}

void report(const ns::String& action, const ns::String& label) {
    VLNAnalytics::sharedInstance().report(VLNAnalytics::getReportWithCategory_action_label_value(u"3DTO", action, label, 0));
}

}  // namespace

// Only registers observers and fills the default hooks. self() can't be used yet, since no shared
// pointer owns the object during construction, which is why the blocks capture the plain this.
VLNQuickActionController::VLNQuickActionController() {
    auto& center = ns::NotificationCenter::defaultCenter();
    // The observers call back into this controller; the destructor removes them.
    pActiveObserver_ = center.addObserverForName_object_usingBlock(ui::UIApplicationDidBecomeActiveNotification, {},
                                                                   [this](const ns::Notification&) { onApplicationDidBecomeActiveNotification(); });
    pBackgroundObserver_ = center.addObserverForName_object_usingBlock(
        ui::UIApplicationDidEnterBackgroundNotification, {}, [this](const ns::Notification&) { onApplicationDidEnterBackgroundNotification(); });
    // A replacement hook has to call done in the end, with false when the screen can't be cleared.
    // Until then the action remains in progress and further activations start nothing.
    pHooks.clearScreen = [this](std::function<void(bool)> done) { defaultClearScreen(std::move(done)); };
    // The root screen's open panel, on its favourites or its recent files.
    pHooks.showFavourites = [this] {
        if (auto root = pRootViewController_.lock()) root->showFavouritesViewController();
    };
    pHooks.showRecentFiles = [this] {
        if (auto root = pRootViewController_.lock()) root->showRecentItemsViewController();
    };
    pHooks.hasIncomingShareItems = [] { return false; };
}

VLNQuickActionController::~VLNQuickActionController() {
    auto& center = ns::NotificationCenter::defaultCenter();
    center.removeObserver(pActiveObserver_);
    center.removeObserver(pBackgroundObserver_);
}

// Needs the controller to be owned by a shared_ptr. The delayed calls and callbacks below capture
// the result, which keeps the controller alive until they have run.
std::shared_ptr<VLNQuickActionController> VLNQuickActionController::self() {
    return std::static_pointer_cast<VLNQuickActionController>(shared_from_this());
}

// The root is held weakly, so every later use has to lock it and cope with null.
void VLNQuickActionController::setRootViewController(const std::shared_ptr<VLNRootViewController>& root) {
    pRootViewController_ = root;
    if (homeScreenQuickActionsSupported()) createApplicationShortcutItems();
}

ui::ApplicationShortcutItem VLNQuickActionController::shortcutItemWithType_localizedTitleKey_localizedSubtitleKey_iconImageName(
    const ns::String& type, const ns::String& titleKey, const ns::String& subtitleKey, const ns::String& iconName) {
    // The keys are translated here, so a published item carries finished text in the language of
    // that moment.
    return {type, ns::LocalizedString(titleKey), ns::LocalizedString(subtitleKey), iconName};
}

void VLNQuickActionController::createApplicationShortcutItems() {
    std::vector<ui::ApplicationShortcutItem> items;
    // Joins prefix and tail the same way as rowForType(), so a type that comes back from a
    // published item is recognised.
    for (const auto& row : actionRows())
        items.push_back(shortcutItemWithType_localizedTitleKey_localizedSubtitleKey_iconImageName(
            cVLNQuickActionTypePrefix.stringByAppendingString(row.tail), row.titleKey, row.subtitleKey, row.icon));
    ui::ShortcutItems::setShortcutItems(std::move(items));
}

bool VLNQuickActionController::quickActionSupported(const ns::String& type) const { return rowForType(type) != nullptr; }

bool VLNQuickActionController::is3DTouchAvailable() const { return ui::ShortcutItems::isForceTouchAvailable(); }

// The app delegate can switch the feature off. When the delegate is missing or of another class,
// the device's force touch support alone decides.
bool VLNQuickActionController::homeScreenQuickActionsSupported() const {
    auto delegate = std::dynamic_pointer_cast<VLNAppDelegate>(ui::Application::sharedApplication().delegate());
    return is3DTouchAvailable() && (!delegate || delegate->pEnableHomeScreenQuickActions());
}

// Only stores the request; the next activation notification starts it. There is one slot, so a
// later supported shortcut takes the place of a waiting one, id and completion together.
void VLNQuickActionController::performActionWithIdentifier_andCompletionHandler(const ns::String& type, Completion completion) {
    if (!homeScreenQuickActionsSupported()) {
        ns::Log("Warning - This product does not support Home Screen Quick Actions");
        return;
    }
    if (!quickActionSupported(type)) {
        ns::Log("Unsupported Quick Action with ID = '%@'", type);
        return;
    }
    pScheduledActionID_ = type;
    pScheduledActionCompletionHandler_ = std::move(completion);
    ns::Log("Quick Action with ID = '%@' was scheduled to execute after App becomes active", type);
}

// Runs on the notification and again from its own lock-screen poll. A shortcut that is already
// scheduled takes precedence over the on-activation setting, and a poll that still finds its id
// goes straight on to the lock test.
void VLNQuickActionController::onApplicationDidBecomeActiveNotification() {
    if (is3DTouchAvailable() && !didReportDeviceWith3DTouchSupport()) reportDeviceWith3DTouchSupport();
    auto root = pRootViewController_.lock();
    // The flag holds back the setting for one activation and is used up here. A scheduled shortcut
    // is still carried out, because the code below looks only at the id.
    if (pPreventOnActivation_) {
        pPreventOnActivation_ = false;
    } else if (!pScheduledActionID_ && root) {
        bool goOn = true;
        // A presented screen normally rules out the setting. The exception is a phone whose lock
        // controller reports isLockedApp(); there the choice is made now and the action waits for
        // the unlock below.
        if (root->presentedViewController()) {
            goOn = ui::Device::userInterfaceIdiom() == ui::UserInterfaceIdiom::Phone &&
                   VLNLockScreenController::getInstance()->isLockedApp();
        }
        // The setting applies only with no page open, start page aside, and no share item waiting.
        // An unset hook counts as no items.
        goOn = goOn && root->isNoPageOpenIgnoreStartPage() && !(pHooks.hasIncomingShareItems && pHooks.hasIncomingShareItems());
        if (goOn) {
            // For example, a stored 2 schedules the recent files, while 0 or a number without a
            // case leaves the id empty and the activation ends below.
            switch (ns::UserDefaults::standardUserDefaults()->integerForKey(cVLN_Settings_OnActivation)) {
            case 1: pScheduledActionID_ = favouritesType(); break;
            case 2: pScheduledActionID_ = recentFilesType(); break;
            case 3: pScheduledActionID_ = newDocumentType(); break;
            default: break;
            }
            // Nobody waits for an action that the setting chose, so a completion left from
            // elsewhere must not be called for it.
            if (pScheduledActionID_) pScheduledActionCompletionHandler_ = nullptr;
        }
    }
    // An activation without an action also forgets the last one. A clipboard shortcut after it
    // therefore opens a new page instead of pasting into the previous one.
    if (!pScheduledActionID_) {
        pLastScheduledActionID_.reset();
        pLastCurrentTextDocumentViewController_.reset();
        return;
    }
    auto me = self();
    if (VLNLockScreenController::getInstance()->isLocked()) {
        ns::RunLoop::main().performAfterDelay(me, u"onApplicationDidBecomeActiveNotification:", ns::Id(), cLockPollInterval,
                                              [me] { me->onApplicationDidBecomeActiveNotification(); });
        return;
    }
    // An activation during the start delay or a running action must not start the same id twice.
    // The flag is set before the delayed call is queued, so it covers the delay too.
    if (pHandlingInProgress_) return;
    pHandlingInProgress_ = true;
    ns::RunLoop::main().performAfterDelay(me, u"processScheduledAction", ns::Id(), cStartDelay, [me] { me->processScheduledAction(); });
}

// The in-progress flag is left alone. If the start delay is still running,
// processScheduledAction() finds no id, finishes with false, which resets the flag, and records
// "unknown NO".
void VLNQuickActionController::onApplicationDidEnterBackgroundNotification() {
    if (!pScheduledActionID_) return;
    ns::Log("Deleting quick action data");
    pScheduledActionID_.reset();
    pScheduledActionCompletionHandler_ = nullptr;
}

// Dispatches by table row. The id is looked up again because it can have been dropped during the
// start delay.
void VLNQuickActionController::processScheduledAction() {
    if (!didReportFirst3DTouchUse()) reportFirst3DTouchUse();
    const ActionRow* row = pScheduledActionID_ ? rowForType(*pScheduledActionID_) : nullptr;
    if (!row) {
        finishActionProcessingWithSuccess(false);
        return;
    }
    (this->*(row->action))();
    // The action may already have finished and reset the scheduled id, so the label comes from the
    // row, which outlives both. It is reported whatever the action's result.
    report(u"3DTO_HomeScreen", row->reportLabel);
}

void VLNQuickActionController::defaultClearScreen(std::function<void(bool)> done) {
    auto root = pRootViewController_.lock();
    if (!root) {
        done(false);
        return;
    }
    // The root refuses while an alert or the lock screen is up.
    root->dismissPresentedViewControllerAndPopoversWithCompletion([done](bool dismissed) { done(dismissed); });
}

// Runs the action only on a cleared screen and otherwise finishes with false. Once the action is
// called, finishing is its own duty.
void VLNQuickActionController::clearScreenThen(std::function<void()> action) {
    auto me = self();
    pHooks.clearScreen([me, action](bool cleared) {
        if (!cleared) {
            me->finishActionProcessingWithSuccess(false);
            return;
        }
        action();
    });
}

void VLNQuickActionController::clearScreenThenWithRoot(std::function<void(const std::shared_ptr<VLNRootViewController>& root)> action) {
    auto me = self();
    clearScreenThen([me, action = std::move(action)] {
        // The root may be gone by the time the screen is clear.
        auto root = me->pRootViewController_.lock();
        if (!root) {
            me->finishActionProcessingWithSuccess(false);
            return;
        }
        action(root);
    });
}

// The action stays in progress during the delay and succeeds only after editing has begun. The
// block holds the page, so it still exists when the delay ends.
void VLNQuickActionController::beginEditingAndSucceedLater(const std::shared_ptr<VLNTextDocumentViewController>& page) {
    auto me = self();
    ns::RunLoop::main().performAfterDelay(me, u"beginEditing", ns::Id(), cBeginEditingDelay, [me, page] {
        page->beginEditing();
        me->finishActionProcessingWithSuccess(true);
    });
}

void VLNQuickActionController::processNewDocumentAction() {
    auto me = self();
    clearScreenThenWithRoot([me](const std::shared_ptr<VLNRootViewController>& root) {
        root->openNewPageWithTextContent(std::nullopt, [me](const VLNDocumentViewControllerPtr& controller, bool finished) {
            if (!finished) return;
            // The page counts as a success only if it is a text page; for another kind, or null,
            // the cast gives null and the action fails.
            auto page = std::dynamic_pointer_cast<VLNTextDocumentViewController>(controller);
            if (page)
                me->beginEditingAndSucceedLater(page);
            else
                me->finishActionProcessingWithSuccess(false);
        });
    });
}

// Pastes into a new page, or into the page of the previous paste when the shortcut is repeated.
// For example, the first use opens page P and finishing records it; a second use with P still
// current pastes into P again.
void VLNQuickActionController::processPasteClipboardAction() {
    auto me = self();
    clearScreenThenWithRoot([me](const std::shared_ptr<VLNRootViewController>& root) {
        auto current = root->pCurrentTextDocumentViewController();
        // Both page pointers can be null and would then compare equal, so current is tested by
        // itself first.
        if (me->pLastScheduledActionID_ == pasteClipboardType() && current && current == me->pLastCurrentTextDocumentViewController()) {
            current->pTextView->paste(nullptr);
            current->beginEditing();
            me->finishActionProcessingWithSuccess(true);
            return;
        }
        root->openNewPageWithTextContent(std::nullopt, [me](const VLNDocumentViewControllerPtr& controller, bool finished) {
            if (!finished) return;
            auto page = std::dynamic_pointer_cast<VLNTextDocumentViewController>(controller);
            if (!page || !page->pTextView) {
                me->finishActionProcessingWithSuccess(false);
                return;
            }
            // Emptied before the paste, so that the page holds nothing but the clipboard's
            // content.
            page->pTextView->setText(ns::String());
            page->pTextView->paste(nullptr);
            me->beginEditingAndSucceedLater(page);
        });
    });
}

// Takes a pointer to the hook member, so both panels share one path and the hook is read only
// after the screen is clear. A hook replaced in the meantime is the one that gets called.
void VLNQuickActionController::showPanel(std::function<void()> VLNQuickActionHooks::*panel) {
    auto me = self();
    clearScreenThen([me, panel] {
        // The panel starts at its list, not in the folder the user browsed last.
        if (auto kit = DXDockra::sharedKit()) kit->clearLastOpenedFolderHierarchy();
        if (me->pHooks.*panel) (me->pHooks.*panel)();
        me->finishActionProcessingWithSuccess(true);
    });
}

void VLNQuickActionController::processFavouritesAction() { showPanel(&VLNQuickActionHooks::showFavourites); }

void VLNQuickActionController::processRecentFilesAction() { showPanel(&VLNQuickActionHooks::showRecentFiles); }

// The common end of the actions. The last-action fields must be copied before the id is reset, as
// the next clipboard paste compares against them.
void VLNQuickActionController::finishActionProcessingWithSuccess(bool success) {
    if (pScheduledActionCompletionHandler_) {
        // Moved out and cleared before the call, so the completion runs at most once even if it
        // leads back here.
        auto completion = std::move(pScheduledActionCompletionHandler_);
        pScheduledActionCompletionHandler_ = nullptr;
        completion(success);
    }
    const ActionRow* row = pScheduledActionID_ ? rowForType(*pScheduledActionID_) : nullptr;
    pFinishedActions_.push_back(std::string(row ? ns::String(row->tail).UTF8String() : "unknown") + (success ? " YES" : " NO"));
    pLastScheduledActionID_ = pScheduledActionID_;
    auto root = pRootViewController_.lock();
    // Records the page that is current at the end of the action, which for a new document is the
    // one just opened. It is kept weakly, so this doesn't hold a closed page in memory.
    pLastCurrentTextDocumentViewController_ = root ? root->pCurrentTextDocumentViewController() : nullptr;
    pScheduledActionID_.reset();
    pHandlingInProgress_ = false;
}

bool VLNQuickActionController::didReportDeviceWith3DTouchSupport() const {
    return ns::UserDefaults::standardUserDefaults()->boolForKey(cVLNUserDefaultsKeyDidReport3DTouchDevice);
}

// The stored flag limits this report to one for as long as the user defaults survive; the
// activation handler tests it first.
void VLNQuickActionController::reportDeviceWith3DTouchSupport() {
    report(u"3DTO_Support", u"device");
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool_forKey(true, cVLNUserDefaultsKeyDidReport3DTouchDevice);
    defaults->synchronize();
}

bool VLNQuickActionController::didReportFirst3DTouchUse() const {
    return ns::UserDefaults::standardUserDefaults()->boolForKey(cVLNUserDefaultsKeyDidReportFirst3DTouchUse);
}

// Follows the same pattern under its own key, tested at the start of processScheduledAction().
void VLNQuickActionController::reportFirst3DTouchUse() {
    report(u"3DTO_FirstUse", u"use");
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool_forKey(true, cVLNUserDefaultsKeyDidReportFirst3DTouchUse);
    defaults->synchronize();
}
