// The start page's return, the phone edition's notice, clearing the screen
// (refused by an alert or the app lock, retried while locked) and the
// keyboard's return after the Safari view.
#include "Shell/Tests/RootFixture.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Security/KeychainStore.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Lock/VLNPasscodeStore.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the root controller of RootTest through the start page's return, the notice on a tablet,
// clearing the screen and the Safari view, and checks the state each step leaves behind. Waiting
// is done with settle and advance, so a delay is tested by looking shortly before and shortly
// after it. The visible alerts and the shared passcode store belong to the process and not to one
// test, so the fixture dismisses the alerts and the lock test takes its store away again at its
// end.
const ns::String cCloseDate = u"VLNUserDefaultsKeyStartPageCloseDate";

class RootPresentationsTest : public RootTest {
protected:
    // The list of shown alerts is the process's: the alerts a test put up go with it.
    void TearDown() override {
        for (const auto& shown : NYXAlertView::visibleAlertViews())
            if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) alert->dismissAnimated(false);
        // This second gives whatever the dismissals set off time to run before the base fixture is
        // torn down.
        advance(1.0);
        RootTest::TearDown();
    }
    // Puts the close date into the defaults by hand; the minus sign places it in the past.
    // checkStartPageEnabled comes after the write, so the controller's state is brought up to date
    // with the new date.
    void closedStartPageSecondsAgo(double seconds) {
        ns::UserDefaults::standardUserDefaults()->setObject_forKey(ns::Id(ns::Date::dateWithTimeIntervalSinceNow(-seconds)), cCloseDate);
        root->checkStartPageEnabled();
    }
    // Compares whole lines, so a changed word or an added prefix makes it false.
    bool logged(const std::string& line) {
        const auto lines = log().lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(RootPresentationsTest, TheStartPageReturnsSevenDaysAfterItWasClosedBeforeTheCurrentPage) {
    root->openNewPageWithTextContent(ns::String(u"kept"));
    settle();
    auto current = root->currentPage();
    ASSERT_EQ(current->pIndex(), 1);
    root->handleStartPageClosed();
    EXPECT_FALSE(root->pStartPageEnabled);
    // Six days are 518400 s, short of the 604800 s in seven days, so the return is refused; 604801
    // s is one second past the limit and allows it.
    closedStartPageSecondsAgo(6 * 86400);
    EXPECT_FALSE(root->canRestoreClosedStartPage());
    closedStartPageSecondsAgo(604800 + 1);
    ASSERT_TRUE(root->canRestoreClosedStartPage());
    root->restoreClosedStartPage();
    EXPECT_TRUE(root->pStartPageEnabled);
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey(cCloseDate).isNil());
    EXPECT_EQ(root->currentPage(), current);
    // The same page object stays current but moves from index 1 to 2, because the start page went
    // in before it.
    EXPECT_EQ(current->pIndex(), 2);
    EXPECT_EQ(VLNPage::fetchAllFromManagedObjectContext(context)->size(), 3u);
}

TEST_F(RootPresentationsTest, RestoringOnTheBlankPageTurnsItIntoTheStartPage) {
    root->handleStartPageClosed();
    root->finalizeDeletingPage_animated(root->currentPage(), false);
    settle();
    ASSERT_TRUE(root->currentPage()->pIsEmptyPage());
    // The test goes straight to the restore, without asking canRestoreClosedStartPage, since only
    // the effect on a blank page matters here.
    root->restoreClosedStartPage();
    EXPECT_EQ(root->currentPage()->pIndex(), 0);
    // One page in the store shows that the blank page was reused and no second page was added
    // beside it.
    EXPECT_EQ(VLNPage::fetchAllFromManagedObjectContext(context)->size(), 1u);
}

TEST_F(RootPresentationsTest, ThePhoneEditionOnATabletShowsTheNoticeEveryStartAndCounts) {
    auto phoneOnTablet = ui::DeviceProfile::tablet();
    phoneOnTablet.idiom = ui::UserInterfaceIdiom::Phone;
    useProfile(phoneOnTablet);
    root->handleRunningPindleOnIPad();
    // Two calls stand for two starts: both the count and the number of alerts reach 2, so an alert
    // still on screen does not hold back the next.
    root->handleRunningPindleOnIPad();
    EXPECT_EQ(VLNRootViewController::numberOfPindleRunsOnIPad(), 2u);
    EXPECT_EQ(NYXAlertView::visibleAlertViews().size(), 2u);
    // A native tablet start shows nothing and counts nothing.
    useProfile(ui::DeviceProfile::tablet());
    root->handleRunningPindleOnIPad();
    EXPECT_EQ(VLNRootViewController::numberOfPindleRunsOnIPad(), 2u);
}

TEST_F(RootPresentationsTest, AVisibleAlertRefusesToClearTheScreenAndDropsTheRequest) {
    // Gives the request something to clear; the last check finds it still presented.
    root->presentViewController_animated_completion(std::make_shared<ui::ViewController>(), false, nullptr);
    settle();
    NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(ns::String(u"t"), ns::String(u"m"), ns::String(u"OK"))->show();
    std::optional<bool> answer;
    root->dismissPresentedViewControllerAndPopoversWithCompletion([&](bool dismissed) { answer = dismissed; });
    // An empty optional is not equal to false, so this also proves that the completion ran inside
    // the call.
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(logged("Could not dismiss presented ViewController or Popovers - there is a NYXAlertView instance that is visible"));
    int runs = 0;
    root->dismissPresentedViewControllerAndPerform_retryCount([&] { ++runs; }, std::nullopt);
    // Six seconds outlast the five seconds of retries used under the lock, so zero runs means the
    // request was dropped and is not still waiting.
    advance(6.0);
    EXPECT_EQ(runs, 0);
    EXPECT_NE(root->presentedViewController(), nullptr);
}

TEST_F(RootPresentationsTest, WhileLockedTheRequestWaitsForTheUnlockForFiveSeconds) {
    // The store over a keychain in memory keeps the test's PIN out of any lasting keychain.
    VLNPasscodeStore::setShared(
        std::make_shared<VLNPasscodeStore>(sec::Keychain(std::make_shared<sec::MemoryKeychainStore>()), 1000, 1000));
    ASSERT_EQ(VLNPasscodeStore::shared()->storePin("1234"), nullptr);
    auto lock = VLNLockScreenController::getInstance();
    auto unlockWithPin = [&] {
        auto screen = lock->pLockScreenController();
        // A failed ASSERT leaves only this lambda, not the test, so the loop checks isLocked
        // itself after the call.
        ASSERT_TRUE(screen && screen->enterPin("1234"));
        // The lock screen goes with its animation.
        advance(0.5);
    };
    struct Case {
        double unlockAfter;
        int runs;
    };
    // Retries every 0.5 s, ten of them: an unlock within 5 s lets it run, a later one finds it gone.
    for (const auto& row : {Case{2.2, 1}, Case{5.6, 0}}) {
        SCOPED_TRACE(row.unlockAfter);
        lock->userLocksApp();
        settle();
        ASSERT_TRUE(lock->isLocked());
        int runs = 0;
        root->dismissPresentedViewControllerAndPerform_retryCount([&] { ++runs; }, std::nullopt);
        advance(row.unlockAfter);
        // Holds in both rows: at 2.2 s the app is still locked, and at 5.6 s the ten tries, 10 x
        // 0.5 = 5 s, are used up.
        EXPECT_EQ(runs, 0);
        unlockWithPin();
        ASSERT_FALSE(lock->isLocked());
        // Long enough for another half-second try: after an unlock at 2.2 s the next one is due at
        // about 2.5 s.
        advance(1.0);
        EXPECT_EQ(runs, row.runs);
    }
    VLNPasscodeStore::setShared(nullptr);
}

TEST_F(RootPresentationsTest, TheKeyboardComesBackAfterTheSafariViewOnlyWhenItWasUp) {
    root->openNewPageWithTextContent(ns::String(u"text"));
    settle();
    auto textPage = root->pCurrentTextDocumentViewController();
    ASSERT_NE(textPage, nullptr);
    struct Case {
        bool editing;
        bool keyboardBack;
    };
    for (const auto& row : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(row.editing);
        if (row.editing) textPage->beginEditing();
        settle();
        ASSERT_EQ(root->pIsEditing, row.editing);
        // The last argument is true in both rows, so only the editing state before the call can
        // make the difference.
        root->showSafariControllerWithURL_alternativeURL_reopenKeyboard(ns::URL::URLWithString(u"http://127.0.0.1:9/page"), nullptr, true);
        EXPECT_EQ(root->pSafariIsOpeningKeyboard, row.editing);
        // Editing is ended by hand while the Safari view is up, so editing seen later must come
        // from the controller's own return.
        if (row.editing) textPage->finishEditing();
        settle();
        ASSERT_FALSE(root->pIsEditing);
        root->safariViewControllerDidFinish();
        // Looks at 0.7 s and again at 0.8 s: the keyboard comes back between the two, not at once
        // when the view finishes.
        advance(0.7);
        EXPECT_FALSE(root->pIsEditing);
        advance(0.1);
        EXPECT_EQ(root->pIsEditing, row.keyboardBack);
        EXPECT_EQ(root->pSafariURL, nullptr);
        // The next row needs a page that is not being edited and a root that presents nothing.
        if (root->pIsEditing) textPage->finishEditing();
        root->dismissViewControllerAnimated_completion(false, nullptr);
        settle();
    }
}

TEST_F(RootPresentationsTest, OnlyWebAddressesOpenInTheSafariView) {
    // A file address leaves nothing presented and no stored address, and a null address below is
    // ignored in the same way.
    root->showSafariControllerWithURL_alternativeURL_reopenKeyboard(ns::URL::URLWithString(u"file:///etc/passwd"), nullptr, true);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(root->pSafariURL, nullptr);
    root->showSafariControllerWithURL_alternativeURL_reopenKeyboard(nullptr, nullptr, true);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
