// Home-screen quick actions: publishing, scheduling until the app is active
// and unlocked, the paste action's reuse of its page, the on-activation
// setting and dropping a waiting action in the background.
#include "Shell/Tests/RootFixture.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/UI/Pasteboard.hpp"
#include "Platform/UI/ShortcutItems.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Lock/VLNPasscodeStore.hpp"
#include "Shell/Services/VLNQuickActionController.hpp"
#include "Shell/Services/VLNSystemSearchController.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

namespace {

// Drives the quick action controller from outside: a test schedules an action, posts the
// activation notification, moves the clock on and then reads what came back. The hooks write to
// panels and the completions to results, so both vectors show outcome, order and number of calls.
class QuickActionTest : public RootTest {
protected:
    // The base SetUp runs first because root and delegate, used below, come from the base fixture.
    void SetUp() override {
        RootTest::SetUp();
        // The system search's one-time notice would hold the actions back.
        ns::UserDefaults::standardUserDefaults()->setObject_forKey(ns::Id(ns::String(u"shown")), VLN_Settings_SearchIsNew);
        // Force touch is switched on before the controller is initialized, because the items are
        // published only when it is available.
        ui::ShortcutItems::setForceTouchAvailable(true);
        delegate->initializeQuickActionController();
        quick = delegate->pQuickActionController();
        quick->setRootViewController(root);
        // The hooks record a name instead of opening a panel. They capture this, so they are valid
        // only while the fixture lives.
        quick->pHooks.showFavourites = [this] { panels.push_back("favourites"); };
        quick->pHooks.showRecentFiles = [this] { panels.push_back("recent"); };
        quick->pHooks.hasIncomingShareItems = [this] { return shareItemWaiting; };
    }
    void TearDown() override {
        dismissAlerts();
        quick.reset();
        RootTest::TearDown();
    }
    // Alerts live in a process-wide list: none may stay up for the next test.
    static void dismissAlerts() {
        // Dismissing without animation leaves no closing transition pending. Views that are not
        // NYXAlertView fail the cast and are removed by the clear below.
        for (const auto& shown : NYXAlertView::visibleAlertViews())
            if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) alert->dismissAnimated(false);
        NYXAlertView::getShownAlertViewsList().clear();
    }
    // Adds one entry to results per completion call, so an empty vector means that the completion
    // was not called at all.
    void schedule(const ns::String& type) {
        quick->performActionWithIdentifier_andCompletionHandler(type, [this](bool ok) { results.push_back(ok); });
    }
    static void post(const ns::String& name) {
        ns::NotificationCenter::defaultCenter().postNotificationName_object(name, ns::Id());
    }
    void becomeActive() { post(ui::UIApplicationDidBecomeActiveNotification); }
    // The clock moves first and settle follows, so that work which came due is finished before the
    // test looks at the outcome.
    void wait(double seconds) {
        advance(seconds);
        settle();
    }
    // Matches a substring, so a test can leave out whatever else the log line holds.
    bool logged(const std::string& text) {
        auto lines = log().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    // The placeholder turns a missing text page into a failed comparison instead of a null
    // dereference.
    std::string currentText() {
        auto shown = root->pCurrentTextDocumentViewController();
        return shown ? shown->pTextView->text().UTF8String() : "<no text page>";
    }

    std::shared_ptr<VLNQuickActionController> quick;
    std::vector<bool> results;
    std::vector<std::string> panels;
    // The hook reads this through this at the time of the call, so a test can change it between
    // two activations.
    bool shareItemWaiting = false;
};

TEST_F(QuickActionTest, TheFourItemsArePublishedOnlyWithForceTouch) {
    std::vector<std::string> types;
    for (const auto& item : ui::ShortcutItems::shortcutItems()) types.push_back(item.type.UTF8String());
    EXPECT_EQ(types, (std::vector<std::string>{"org.velmora.pindle.asi.newdocument", "org.velmora.pindle.asi.pasteclipboard",
                                               "org.velmora.pindle.asi.favourites", "org.velmora.pindle.asi.recentfiles"}));
    EXPECT_EQ(ui::ShortcutItems::shortcutItems()[0].iconTemplateImageName, ns::String(u"tb_plus"));

    // The list is emptied by hand first, so that items found afterwards could only come from the
    // setRootViewController call below.
    ui::ShortcutItems::setShortcutItems({});
    ui::ShortcutItems::setForceTouchAvailable(false);
    quick->setRootViewController(root);
    EXPECT_TRUE(ui::ShortcutItems::shortcutItems().empty());
    // Without force touch the action is refused at scheduling time: no identifier is kept and a
    // warning is logged.
    schedule(VLNQuickActionController::newDocumentType());
    EXPECT_FALSE(quick->pScheduledActionID());
    EXPECT_TRUE(logged("Warning - This product does not support Home Screen Quick Actions"));
}

TEST_F(QuickActionTest, UnknownTypesAreOnlyLogged) {
    // Neither the identifier nor the completion is kept, so a later activation has nothing to run.
    schedule(u"org.velmora.pindle.asi.unknown");
    EXPECT_FALSE(quick->pScheduledActionID());
    EXPECT_FALSE(quick->hasScheduledCompletion());
    EXPECT_TRUE(logged("Unsupported Quick Action with ID = 'org.velmora.pindle.asi.unknown'"));
}

TEST_F(QuickActionTest, ANewDocumentStartsHalfASecondAfterActivationAndBeginsEditing) {
    const auto before = pages().size();
    schedule(VLNQuickActionController::newDocumentType());
    becomeActive();
    // The two waits bracket the delay: no page after 0.4 seconds, one more page after 0.5.
    wait(0.4);
    EXPECT_EQ(pages().size(), before);
    wait(0.1);
    EXPECT_EQ(pages().size(), before + 1);
    // The page exists before the action has finished. The extra 0.3 seconds let it begin editing
    // and report its result.
    wait(0.3);
    EXPECT_EQ(results, (std::vector<bool>{true}));
    ASSERT_TRUE(root->pCurrentTextDocumentViewController());
    EXPECT_TRUE(root->pCurrentTextDocumentViewController()->pTextView->isFirstResponder());
    EXPECT_FALSE(quick->pHandlingInProgress());
}

TEST_F(QuickActionTest, AShortcutChosenWhileLockedRunsAfterTheUnlock) {
    // storePin returns null on success. The PIN has to be stored before locking, as it is what
    // opens the lock below.
    ASSERT_EQ(VLNPasscodeStore::shared()->storePin("1234"), nullptr);
    auto lock = VLNLockScreenController::getInstance();
    lock->setMainViewContoller(root);
    lock->lockAppWithoutAnimation(true);
    settle();
    ASSERT_TRUE(lock->isLocked());
    schedule(VLNQuickActionController::recentFilesType());
    becomeActive();
    // Four separate steps, so that settle runs after each second and repeated looks at the lock
    // get their turn while the app stays locked.
    for (int second = 0; second < 4; ++second) wait(1.0);
    EXPECT_TRUE(panels.empty());
    ASSERT_TRUE(lock->pLockScreenController()->enterPin("1234"));
    settle();
    wait(1.0);  // the next look at the lock
    EXPECT_TRUE(panels.empty());
    // The usual half second starts at the look that finds the app unlocked, not at the unlock
    // itself. The panel is therefore still closed 1.0 second after the PIN and open after 1.5.
    wait(0.5);
    EXPECT_EQ(panels, (std::vector<std::string>{"recent"}));
    EXPECT_EQ(results, (std::vector<bool>{true}));
}

TEST_F(QuickActionTest, PasteReusesItsPageUntilTheUserMovesOn) {
    ui::Pasteboard::generalPasteboard()->setString(u"clip");
    // One full paste: 0.5 seconds until the action starts and 0.3 for it to finish.
    auto paste = [&] {
        schedule(VLNQuickActionController::pasteClipboardType());
        becomeActive();
        wait(0.5);
        wait(0.3);
    };
    const auto before = pages().size();
    paste();
    EXPECT_EQ(currentText(), "clip");
    // The second paste goes into the page of the first: the count stays at before + 1 and the text
    // grows from "clip" to "clipclip".
    paste();
    EXPECT_EQ(pages().size(), before + 1);
    EXPECT_EQ(currentText(), "clipclip");
    // Moving to another page ends the reuse, so the third paste opens a second page that holds a
    // single "clip".
    root->manuallyScrollToPageWithIndex(0, ui::PageDirection::Reverse, false);
    settle();
    paste();
    EXPECT_EQ(pages().size(), before + 2);
    EXPECT_EQ(currentText(), "clip");
    EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
}

TEST_F(QuickActionTest, TheOnActivationSettingOpensRecentFilesUnlessSomethingElseWaits) {
    // With the value 2 an activation opens the recent files without a scheduled shortcut, provided
    // that nothing else is waiting.
    setSetting(cVLN_Settings_OnActivation, ns::Id(ns::Integer(2)));
    shareItemWaiting = true;
    becomeActive();
    wait(1.0);
    EXPECT_TRUE(panels.empty());

    shareItemWaiting = false;
    // The flag covers a single activation: it is cleared while that one is handled, so the next
    // activation opens the panel again.
    quick->setPPreventOnActivation(true);  // an x-callback URL opened the app
    becomeActive();
    wait(1.0);
    EXPECT_TRUE(panels.empty());
    EXPECT_FALSE(quick->pPreventOnActivation());

    becomeActive();
    wait(0.4);
    EXPECT_TRUE(panels.empty());
    wait(0.1);
    EXPECT_EQ(panels, (std::vector<std::string>{"recent"}));
    EXPECT_TRUE(results.empty());  // the setting has no system completion
}

TEST_F(QuickActionTest, EnteringTheBackgroundDropsAWaitingShortcut) {
    schedule(VLNQuickActionController::favouritesType());
    // The background notification comes before the activation, so the shortcut is already gone
    // when the app becomes active. Its completion is dropped with it, which is why results stays
    // empty.
    post(ui::UIApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(quick->pScheduledActionID());
    EXPECT_TRUE(logged("Deleting quick action data"));
    becomeActive();
    wait(1.0);
    EXPECT_TRUE(panels.empty());
    EXPECT_TRUE(results.empty());
}

TEST_F(QuickActionTest, AnAlertOnScreenMakesTheActionFail) {
    // The alert is up before the action is scheduled and stays up past the half-second delay.
    NYXAlertView::showSimpleWithTitle_message_withCompletion(ns::String(u"Busy"), std::nullopt, nullptr);
    settle();
    schedule(VLNQuickActionController::favouritesType());
    becomeActive();
    wait(0.5);
    // Unlike a shortcut dropped in the background, a blocked one does call its completion, with
    // false. The in-progress flag is cleared as well.
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_TRUE(panels.empty());
    EXPECT_FALSE(quick->pHandlingInProgress());
}

TEST_F(QuickActionTest, AShortcutPickedOnTheHomeScreenReachesTheControllerThroughTheDelegate) {
    // The test gives up its own pointer and later asks the delegate for the controller that
    // received the shortcut.
    quick.reset();
    auto& app = ui::Application::sharedApplication();
    const ui::ApplicationShortcutItem item{VLNQuickActionController::favouritesType(), u"Favourites", std::nullopt, u"as_favourites"};
    std::vector<bool> delivered;
    ui::ShortcutItems::performShortcutItem(app, item, [&](bool ok) { delivered.push_back(ok); });
    settle();
    auto controller = delegate->pQuickActionController();
    ASSERT_TRUE(controller);
    // The hook is set again because this need not be the controller prepared in SetUp. It has to
    // be in place before the waits, during which the action runs.
    controller->pHooks.showFavourites = [this] { panels.push_back("favourites"); };
    wait(0.5);
    wait(0.5);
    EXPECT_EQ(panels, (std::vector<std::string>{"favourites"}));
    // This completion is the one handed to performShortcutItem, so it shows that the result
    // travels back through the delegate.
    EXPECT_EQ(delivered, (std::vector<bool>{true}));
}

}  // namespace
