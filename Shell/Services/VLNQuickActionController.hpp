// Home-screen quick actions: a new document, a new document from the
// clipboard, the favourites and the recent files. A shortcut the system
// delivers is kept until the app is active and unlocked, then carried out on
// a cleared main screen. The same controller runs the on-activation setting
// (open favourites, recent files or a new document when no page is open).
//
// States: idle → scheduled (pScheduledActionID) → running
// (pHandlingInProgress) → idle; entering the background drops a scheduled
// action without calling its completion.
//
// Example (the app delegate):
//   pQuickActionController = std::make_shared<VLNQuickActionController>();
//   pQuickActionController->setRootViewController(root);   // publishes the items
//   pQuickActionController->performActionWithIdentifier_andCompletionHandler(item.type, completion);
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/UI/ShortcutItems.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VLNRootViewController;
class VLNTextDocumentViewController;

// The reverse-DNS prefix of the shortcut types (with its trailing dot).
inline const ns::String cVLNQuickActionTypePrefix = cVLNReverseDNSPrefix.stringByAppendingString(u".");
inline const ns::String cVLN_Settings_OnActivation = u"VLN_Settings_OnActivation";
inline const ns::String cVLNUserDefaultsKeyDidReport3DTouchDevice = u"VLNUserDefaultsKeyDidReport3DTouchDevice";
inline const ns::String cVLNUserDefaultsKeyDidReportFirst3DTouchUse = u"VLNUserDefaultsKeyDidReportFirst3DTouchUse";

// What the actions need of screens that other parts of the shell own. Each
// has a stand-in until its owner provides it: the screen counts as cleared
// unless an alert or the lock screen is up (a presented screen is
// dismissed), the panels are logged as requested, and no share item waits.
struct VLNQuickActionHooks {
    std::function<void(std::function<void(bool cleared)>)> clearScreen;
    std::function<void()> showFavourites;
    std::function<void()> showRecentFiles;
    std::function<bool()> hasIncomingShareItems;
};

class VLNQuickActionController final : public ns::Object {
public:
    using Completion = ns::Block<void(bool succeeded)>;

    VLNQuickActionController();
    ~VLNQuickActionController() override;
    ns::String className() const override { return u"VLNQuickActionController"; }

    // The four types, in publishing order.
    static ns::String newDocumentType() { return cVLNQuickActionTypePrefix.stringByAppendingString(u"asi.newdocument"); }
    static ns::String pasteClipboardType() { return cVLNQuickActionTypePrefix.stringByAppendingString(u"asi.pasteclipboard"); }
    static ns::String favouritesType() { return cVLNQuickActionTypePrefix.stringByAppendingString(u"asi.favourites"); }
    static ns::String recentFilesType() { return cVLNQuickActionTypePrefix.stringByAppendingString(u"asi.recentfiles"); }

    // Stores the root; publishes the items where quick actions are supported.
    void setRootViewController(const std::shared_ptr<VLNRootViewController>& root);
    // Schedules the shortcut for the next activation (only a supported type
    // on a supported device keeps its completion; the others are logged).
    void performActionWithIdentifier_andCompletionHandler(const ns::String& type, Completion completion);
    void createApplicationShortcutItems();
    static ui::ApplicationShortcutItem shortcutItemWithType_localizedTitleKey_localizedSubtitleKey_iconImageName(
        const ns::String& type, const ns::String& titleKey, const ns::String& subtitleKey, const ns::String& iconName);
    bool quickActionSupported(const ns::String& type) const;
    bool is3DTouchAvailable() const;
    bool homeScreenQuickActionsSupported() const;

    void onApplicationDidBecomeActiveNotification();
    void onApplicationDidEnterBackgroundNotification();
    void processScheduledAction();
    void processNewDocumentAction();
    void processPasteClipboardAction();
    void processFavouritesAction();
    void processRecentFilesAction();
    void finishActionProcessingWithSuccess(bool success);

    bool didReportDeviceWith3DTouchSupport() const;
    void reportDeviceWith3DTouchSupport();
    bool didReportFirst3DTouchUse() const;
    void reportFirst3DTouchUse();

    // ---- state
    std::optional<ns::String> pScheduledActionID() const { return pScheduledActionID_; }
    std::optional<ns::String> pLastScheduledActionID() const { return pLastScheduledActionID_; }
    std::shared_ptr<VLNTextDocumentViewController> pLastCurrentTextDocumentViewController() const {
        return pLastCurrentTextDocumentViewController_.lock();
    }
    bool pHandlingInProgress() const { return pHandlingInProgress_; }
    bool pPreventOnActivation() const { return pPreventOnActivation_; }
    void setPPreventOnActivation(bool prevent) { pPreventOnActivation_ = prevent; }
    bool hasScheduledCompletion() const { return static_cast<bool>(pScheduledActionCompletionHandler_); }

    VLNQuickActionHooks pHooks;
    // Each finished action as "TAIL YES|NO" (e.g. "asi.favourites YES"), for the host and tests.
    const std::vector<std::string>& pFinishedActions() const { return pFinishedActions_; }

private:
    std::shared_ptr<VLNQuickActionController> self();
    void clearScreenThen(std::function<void()> action);
    // As clearScreenThen, with the root; the action fails when the root is gone.
    void clearScreenThenWithRoot(std::function<void(const std::shared_ptr<VLNRootViewController>& root)> action);
    void showPanel(std::function<void()> VLNQuickActionHooks::*panel);
    void beginEditingAndSucceedLater(const std::shared_ptr<VLNTextDocumentViewController>& page);
    void defaultClearScreen(std::function<void(bool)> done);

    std::weak_ptr<VLNRootViewController> pRootViewController_;
    std::optional<ns::String> pScheduledActionID_;
    Completion pScheduledActionCompletionHandler_;
    std::optional<ns::String> pLastScheduledActionID_;
    std::weak_ptr<VLNTextDocumentViewController> pLastCurrentTextDocumentViewController_;
    bool pHandlingInProgress_ = false;
    bool pPreventOnActivation_ = false;
    std::vector<std::string> pFinishedActions_;
    ns::ObjectPtr pActiveObserver_;
    ns::ObjectPtr pBackgroundObserver_;
};
