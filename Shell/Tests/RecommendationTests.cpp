// The review prompt: when it asks, how postponements space it out, the
// system request with its fallback, and the feedback mail's record.
#include "Shell/Tests/ShellTestSupport.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Services/MailOutbox.hpp"
#include "Platform/Services/ReviewRequest.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Tests/LockTestSupport.hpp"
#include "Shell/Services/VLNRecommendationController.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Pickers/NYXMailComposeViewController.hpp"

namespace {

namespace Defaults = NSUserDefaults_NYXAdditions;
// In seconds, the unit that advanceBy and the date functions take.
constexpr double cDay = 86400.0;

// Runs the review prompt against stored defaults and a clock moved by hand. A test prepares the
// defaults, hands over the main view controller to start the checks, answers alerts by button
// index and then reads the recorded answers and the next date. Network and mail account are
// answered by the fields online and canMail.
class RecommendationTest : public shell::testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        NYXAlertView::getShownAlertViewsList().clear();  // alerts of earlier tests are not ours
        VLNAppDelegate::registerSettingsDefaults();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
        prompt = VLNRecommendationController::getInstance();
        // Both closures read the fixture's fields at the time of the call, so a test can change
        // the answer between two checks.
        prompt->pInternetAvailable = [this] { return online; };
        prompt->pCanSendMail = [this] { return canMail; };
    }
    void TearDown() override {
        // Delayed calls still waiting on the prompt are cancelled before the pointer is released,
        // so that none of them fires during a later test.
        ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget(prompt);
        prompt.reset();
        NYXAlertView::getShownAlertViewsList().clear();
        ShellTest::TearDown();
    }
    ns::UserDefaults& defaults() { return *ns::UserDefaults::standardUserDefaults(); }
    // The build has been used long enough: 15 days, 5 launches.
    void buildIsWellUsed() {
        // 15 days lie just past the 14-day limit, and 5 launches meet the launch limit exactly.
        Defaults::setDate_forKey(defaults(), ns::Date::dateWithTimeIntervalSinceNow(-15 * cDay), VLN_Settings_ActualBuildTime);
        defaults().setInteger_forKey(5, VLN_Settings_ActualBuildRetention);
    }
    // The last visible alert counts as the top one. The result is null when none is up or when the
    // last one is of another type.
    std::shared_ptr<NYXAlertView> topAlert() {
        auto alerts = NYXAlertView::visibleAlertViews();
        return alerts.empty() ? nullptr : std::dynamic_pointer_cast<NYXAlertView>(alerts.back());
    }
    // Gives an empty string both without an alert and for an alert without a title.
    std::string topAlertTitle() {
        auto alert = topAlert();
        return alert ? alert->title().value_or(u"").UTF8String() : std::string();
    }
    // Running until idle afterwards lets a follow-up alert appear, so the next tap can answer it.
    // A failed ASSERT_TRUE leaves only this helper, not the calling test.
    void tap(ns::Integer index) {
        auto alert = topAlert();
        ASSERT_TRUE(alert);
        alert->dismissWithClickedButtonIndex_animated(index, false);
        runUntilIdle();
    }
    // Rounds to whole hours so that seconds already elapsed do not matter: 604,790 seconds are
    // 167.997 hours, rounded to 168, which gives exactly 7 days. Without a stored date the result
    // is -1.
    double daysUntilNextTime() {
        auto next = Defaults::dateForKey(defaults(), VLN_Recommendation_NextTime);
        return next ? std::round(next->timeIntervalSinceNow() / 3600.0) / 24.0 : -1;
    }
    // Handing over the main view controller starts the checks, and the second lets the first one
    // run.
    void startAsking() {
        prompt->setMainViewContoller(root);
        advanceBy(1.0);
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<VLNRecommendationController> prompt;
    bool online = true;
    bool canMail = true;
};

TEST_F(RecommendationTest, FirstInstallIsAskedOnlyAfterFourteenDaysAndFiveLaunches) {
    startAsking();
    // The bookkeeping counts the launches after the build's first one: six starts make five.
    for (int launch = 0; launch < 6; ++launch) {
        // A temporary delegate stands in for one app start, and a day passes after each.
        VLNAppDelegate().initializeNSUserDefaults();
        advanceBy(cDay);
    }
    EXPECT_EQ(topAlert(), nullptr);
    // Five launches are already counted at this point, yet the build is only about six days old,
    // so its age is the condition reported.
    EXPECT_EQ(prompt->currentInputs().failedCondition, std::optional<std::string>("build-age"));
    EXPECT_EQ(defaults().integerForKey(VLN_Settings_ActualBuildRetention), 5);
    // One second, six days and now eight days and ten seconds put the clock 14 days and 11 seconds
    // after the start.
    advanceBy(8 * cDay + 10);  // the daily check on day 14 finds the build old enough
    ASSERT_EQ(topAlertTitle(), "😊");
    // rfind with position 0 tests for a prefix: the result is 0 only if the message begins with
    // these words.
    EXPECT_EQ(topAlert()->message().value_or(u"").UTF8String().rfind("Do you like ", 0), 0u);
    EXPECT_TRUE(prompt->isRecommendationInProgress());
}

TEST_F(RecommendationTest, PostponementsWaitSevenThenThreeDaysAndTheHateAlertFourteen) {
    // soon is the argument of one postponement and days the wait expected after it. The rows build
    // on each other, because the counter carries over from one to the next.
    struct Case {
        bool soon;
        double days;
    };
    // The counter before each postponement: 0, 1, 2, 3 wait 7 days; from 4 on, 3 days.
    const Case cases[] = {{true, 7}, {true, 7}, {true, 7}, {true, 7}, {true, 3}, {true, 3}, {false, 14}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(round++);
        prompt->postponeRecommendation(c.soon);
        // Comparing doubles exactly works because the helper has rounded to whole hours: 72 / 24
        // is exactly 3.
        EXPECT_EQ(daysUntilNextTime(), c.days);
    }
    // The last call, with soon set to false, is counted too: seven rows give 7.
    EXPECT_EQ(defaults().integerForKey(VLN_Recommendation_PostponeCounter), 7);
}

TEST_F(RecommendationTest, LaterOnTheFirstAlertPostponesAndAnActionIsNotAskedAgainInTheSameBuild) {
    buildIsWellUsed();
    startAsking();
    ASSERT_EQ(topAlertTitle(), "😊");
    // Button 0 is the one that postpones. This is the first postponement, so the wait is 7 days.
    tap(0);
    EXPECT_EQ(daysUntilNextTime(), 7);
    EXPECT_FALSE(prompt->isRecommendationInProgress());

    // Eight days go past the stored date, so a daily check asks again.
    advanceBy(8 * cDay);
    ASSERT_EQ(topAlertTitle(), "😊");
    tap(1);
    ASSERT_EQ(topAlertTitle(), "😄");
    tap(2);  // don't show again
    EXPECT_FALSE(defaults().boolForKey(VLN_LikeTheApp_UserReviews));
    EXPECT_TRUE(defaults().boolForKey(VLN_LikeTheApp_UserLikes));
    EXPECT_EQ(defaults().stringForKey(VLN_Recommendation_LastBuild), std::optional<ns::String>(u"240"));
    // Acting on the prompt removes the counter instead of setting it to zero.
    EXPECT_TRUE(defaults().objectForKey(VLN_Recommendation_PostponeCounter).isNil());
    // 30 days exceed even the longest wait of 14, so it is the unchanged build that keeps the
    // prompt away, not the date.
    advanceBy(30 * cDay);
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_EQ(prompt->currentInputs().failedCondition, std::optional<std::string>("acted-in-build"));
}

TEST_F(RecommendationTest, AfterTwoPostponementsTheSystemRequestComesFirstWithTheOwnAlertAsFallback) {
    buildIsWellUsed();
    // Writing the counter directly gives the state after two postponements without a next date
    // that would hold the prompt back.
    defaults().setInteger_forKey(2, VLN_Recommendation_PostponeCounter);
    startAsking();
    EXPECT_EQ(svc::ReviewRequest::shared().requestCount(), 1);
    EXPECT_EQ(topAlert(), nullptr);
    // The system request went out during startAsking. If no prompt window is seen, the own alert
    // follows about five seconds later: not yet after 4.9, but there after 5.1.
    advanceBy(4.9);
    EXPECT_EQ(topAlert(), nullptr);
    advanceBy(0.2);
    EXPECT_EQ(topAlertTitle(), "😊");
}

TEST_F(RecommendationTest, SystemPromptSeenCountsAsTheAnswer) {
    buildIsWellUsed();
    defaults().setInteger_forKey(3, VLN_Recommendation_PostponeCounter);
    startAsking();
    ASSERT_EQ(svc::ReviewRequest::shared().requestCount(), 1);
    // This has to come before the fallback is due, or the own alert would appear as well.
    svc::ReviewRequest::shared().simulatePromptWindowShown();
    // Ten seconds go well past the five-second fallback, so a missing alert means that it was
    // called off.
    advanceBy(10.0);
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_FALSE(prompt->isRecommendationInProgress());
    EXPECT_EQ(defaults().stringForKey(VLN_Recommendation_LastBuild), std::optional<ns::String>(u"240"));
    // The ten seconds already spent vanish in the rounding: 335.997 hours become 336, which is 14
    // days.
    EXPECT_EQ(daysUntilNextTime(), 14);
}

TEST_F(RecommendationTest, OfflineOrLockedAppIsNotAskedAndTheCheckComesBackADayLater) {
    buildIsWellUsed();
    online = false;
    startAsking();
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_FALSE(prompt->isRecommendationInProgress());
    // The connection is restored before the next check, so that the lock alone has to stop that
    // one.
    online = true;

    auto appLock = lockAppWithPin(root, "1234");
    runUntilIdle();
    ASSERT_TRUE(appLock->isLocked());
    // A check that fails leaves no alert and is repeated a day later, so a whole day has to pass
    // before the lock is put to the test.
    advanceBy(cDay);
    EXPECT_EQ(topAlert(), nullptr);

    auto pinPad = appLock->pLockScreenController();
    ASSERT_TRUE(pinPad && pinPad->enterPin("1234"));
    // The unlock may need some time after the PIN, so the test waits up to 3 seconds for it before
    // moving on to the next daily check.
    runUntil([&] { return !appLock->isLocked(); }, 3.0);
    advanceBy(cDay);
    EXPECT_EQ(topAlertTitle(), "😊");
}

TEST_F(RecommendationTest, CancelledFeedbackMailRecordsThatTheUserDidNotWrite) {
    buildIsWellUsed();
    startAsking();
    tap(2);  // No
    ASSERT_EQ(topAlertTitle(), "😔");
    tap(2);  // write feedback
    // The composer is presented after a short delay, not directly on the tap.
    advanceBy(0.6);
    auto composer = std::dynamic_pointer_cast<NYXMailComposeViewController>(root->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->composition().toRecipients.size(), 1u);
    EXPECT_NE(composer->composition().body.UTF8String().find("App version: "), std::string::npos);
    // The recommendation counts as in progress while the composer is open and ends after the
    // composer has finished.
    EXPECT_TRUE(prompt->isRecommendationInProgress());
    ASSERT_TRUE(composer->finishWithResult_error(svc::MFMailComposeResultCancelled));
    runUntil([&] { return !prompt->isRecommendationInProgress(); }, 2.0);
    EXPECT_FALSE(prompt->isRecommendationInProgress());
    // The object check shows that an answer was stored, and the next line that it is no. The
    // boolean alone could not tell this from a missing entry.
    ASSERT_FALSE(defaults().objectForKey(VLN_LikeTheApp_UserWrites).isNil());
    EXPECT_FALSE(defaults().boolForKey(VLN_LikeTheApp_UserWrites));
    EXPECT_FALSE(defaults().boolForKey(VLN_LikeTheApp_UserLikes));
}

TEST_F(RecommendationTest, WithoutAMailAccountTheFeedbackEndsWithTheNotReadyAlert) {
    canMail = false;
    buildIsWellUsed();
    startAsking();
    // The same two answers as for writing feedback, but without a mail account they lead to an
    // alert instead of the composer.
    tap(2);
    tap(2);
    advanceBy(0.6);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message().value_or(u"").UTF8String(), "No mail account set up");
    // The recommendation has already ended while this alert is still on screen.
    EXPECT_FALSE(prompt->isRecommendationInProgress());
    EXPECT_FALSE(defaults().boolForKey(VLN_LikeTheApp_UserWrites));
}

// Without an answer of its own the prompt asks the platform's outbox: no
// outbox gives the not-ready alert, an outbox the feedback mail.
TEST_F(RecommendationTest, ThePlatformsOutboxDecidesWhetherFeedbackCanBeWritten) {
    // Removes the fixture's answer so that the prompt has to ask the outbox.
    prompt->pCanSendMail = nullptr;
    // Set directly instead of through startAsking, so that writeEmail can be called without going
    // through the alerts first.
    prompt->pMainViewController = root;
    ASSERT_FALSE(svc::MailOutbox::canSendMail());
    prompt->writeEmail();
    runUntilIdle();
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message().value_or(u"").UTF8String(), "No mail account set up");
    EXPECT_FALSE(root->presentedViewController());
    // Closes the not-ready alert before the second attempt.
    tap(0);

    // Setting up the outbox is the only change between the two attempts: the same writeEmail call
    // now presents the composer.
    ASSERT_TRUE(svc::MailOutbox::setUp());
    prompt->writeEmail();
    runUntilIdle();
    auto composer = std::dynamic_pointer_cast<NYXMailComposeViewController>(root->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->composition().toRecipients.size(), 1u);
}

}  // namespace
