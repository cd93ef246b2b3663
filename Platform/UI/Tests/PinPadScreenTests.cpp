/*
 * Drives the PIN pads through taps and direct entry, then the biometric sheet through a controlled
 * clock. The lock screen asks its delegate to validate each complete PIN and reports failures,
 * expiry, unlocking or cancelling back to it; the setup screen asks for the PIN twice before
 * reporting it. A recording delegate keeps these calls in order for comparison. The biometric
 * tests launch the application first, since they watch it turn inactive and active around the
 * sheet, and they advance time step by step to place the reply between the two.
 */
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Control.hpp"
#include "Platform/UI/LocalAuthentication.hpp"
#include "Platform/UI/PinPadScreen.hpp"
#include "Platform/UI/Testing/UITest.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records every callback; the right PIN is "2580".
class RecordingPinPadDelegate : public ui::PinPadDelegate {
public:
    // The view does not own its characters, so the PIN is copied into a string to be compared
    // later. Validation is logged apart from events, which shows whether the delegate was asked at
    // all.
    bool pinPad_validatePin(ui::PinPadLockScreen&, std::string_view pin) override {
        validated.emplace_back(pin);
        return pin == "2580";
    }
    void pinPadUnlockSucceeded(ui::PinPadLockScreen&) override { events.push_back("unlocked"); }
    void pinPad_unlockFailedAttempt(ui::PinPadLockScreen&, int attempt) override {
        events.push_back("failed " + std::to_string(attempt));
    }
    void pinPadAttemptsExpired(ui::PinPadLockScreen&) override { events.push_back("expired"); }
    void pinPadUnlockCancelled(ui::ViewController&) override { events.push_back("cancelled"); }
    void pinPadSetup_didSetPin(ui::PinPadSetupScreen&, std::string_view pin) override {
        events.push_back("set " + std::string(pin));
    }
    std::vector<std::string> validated;
    std::vector<std::string> events;
};

class PinPadScreenTests : public ui::testing::UITest {
protected:
    // The cancel title is left unset on purpose, so a pad with these texts has no cancel button.
    // The %d in the attempt messages takes the number left.
    ui::PinPadTexts texts() {
        ui::PinPadTexts t;
        t.title = u"Unlock";
        t.deleteTitle = u"Delete";
        t.lockedOutMessage = u"Locked out";
        t.attemptsLeftSingular = u"%d attempt left";
        t.attemptsLeftPlural = u"%d attempts left";
        t.mismatchMessage = u"The PINs differ";
        return t;
    }
    void tapDigits(const char* digits) {
        // A failed assertion in here returns from this helper only; the calling test goes on.
        for (const char* c = digits; *c; ++c) ASSERT_TRUE(driver().tap(driver().findViewByAccessibilityLabel(ns::String(std::string(1, *c)))));
    }
    std::shared_ptr<RecordingPinPadDelegate> delegate = std::make_shared<RecordingPinPadDelegate>();
};

TEST_F(PinPadScreenTests, DigitButtonsTappedByLabelUnlock) {
    auto screen = std::make_shared<ui::PinPadLockScreen>(delegate);
    screen->setTexts(texts());
    screen->setAllowedAttempts(3);
    showRoot(screen);
    // Delete takes the 5 back and leaves "2", so three more digits complete the PIN. The fourth
    // digit submits it; there is no confirm button to tap.
    tapDigits("25");
    ASSERT_TRUE(driver().tap(driver().findViewByAccessibilityIdentifier(u"pinpad.delete")));
    tapDigits("581");  // "2581"
    EXPECT_EQ(delegate->validated, std::vector<std::string>{"2581"});
    EXPECT_EQ(delegate->events, std::vector<std::string>{"failed 1"});
    // 3 allowed minus 1 failed leaves 2, so the plural text is used.
    EXPECT_EQ(screen->message(), u"2 attempts left");
    tapDigits("2580");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"failed 1", "unlocked"}));
    EXPECT_EQ(screen->enteredCount(), 0u);
}

TEST_F(PinPadScreenTests, ThirdFailureExpiresAndLocksThePad) {
    auto screen = std::make_shared<ui::PinPadLockScreen>(delegate);
    screen->setTexts(texts());
    screen->setAllowedAttempts(3);
    showRoot(screen);
    // True means the entry was taken, not that the PIN was right.
    EXPECT_TRUE(screen->enterPin("1111"));
    // Uses up an attempt without asking the delegate, so three failures are counted while only two
    // PINs are validated.
    screen->countFailedAttempt();  // as a failed biometric match would
    EXPECT_EQ(screen->message(), u"1 attempt left");
    EXPECT_TRUE(screen->enterPin("3333"));
    // The last failure is reported as a failure first and as expiry after it.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"failed 1", "failed 2", "failed 3", "expired"}));
    EXPECT_TRUE(screen->isLockedOut());
    EXPECT_EQ(screen->message(), u"Locked out");
    // Even the right PIN is refused, and the delegate is not asked about it.
    EXPECT_FALSE(screen->enterPin("2580"));  // no input while locked out
    auto digit = std::dynamic_pointer_cast<ui::Control>(driver().findViewByAccessibilityLabel(u"2"));
    ASSERT_TRUE(digit);
    EXPECT_FALSE(digit->isEnabled());
    EXPECT_EQ(delegate->validated.size(), 2u);
}

TEST_F(PinPadScreenTests, UnlimitedAttemptsNeverExpire) {
    // No limit is set here, and that means unlimited attempts: ten failures are counted without
    // expiry.
    auto screen = std::make_shared<ui::PinPadLockScreen>(delegate);
    screen->setTexts(texts());
    showRoot(screen);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(screen->enterPin("0000"));
    EXPECT_FALSE(screen->isLockedOut());
    EXPECT_EQ(delegate->events.back(), "failed 10");
}

TEST_F(PinPadScreenTests, OnlyFourAsciiDigitsAreTakenAndNothingIsCountedOtherwise) {
    auto screen = std::make_shared<ui::PinPadLockScreen>(delegate);
    screen->setAllowedAttempts(3);
    showRoot(screen);
    // A longer entry is refused whole, not cut to its first four digits. The last string is eight
    // bytes long with no ASCII among them.
    for (const char* bad : {"", "123", "12345", "12a4", "\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4"}) EXPECT_FALSE(screen->enterPin(bad)) << bad;
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_TRUE(delegate->validated.empty());
}

TEST_F(PinPadScreenTests, CancelShowsOnlyWithATitle) {
    auto screen = std::make_shared<ui::PinPadLockScreen>(delegate);
    screen->setTexts(texts());
    showRoot(screen);
    // With no cancel button there is nothing to find, and the tap reports false.
    EXPECT_FALSE(driver().tap(driver().findViewByAccessibilityIdentifier(u"pinpad.cancel")));
    auto withCancel = texts();
    withCancel.cancelTitle = u"Cancel";
    // New texts take effect on a pad that is already on screen.
    screen->setTexts(withCancel);
    EXPECT_TRUE(driver().tap(driver().findViewByAccessibilityIdentifier(u"pinpad.cancel")));
    EXPECT_EQ(delegate->events, std::vector<std::string>{"cancelled"});
}

TEST_F(PinPadScreenTests, SetupAsksTwiceAndStartsOverOnAMismatch) {
    auto screen = std::make_shared<ui::PinPadSetupScreen>(delegate);
    screen->setTexts(texts());
    showRoot(screen);
    // The first entry is only kept for comparison; the pad now waits for the second.
    EXPECT_TRUE(screen->enterPin("1234"));
    EXPECT_TRUE(screen->isConfirming());
    EXPECT_TRUE(screen->enterPin("1235"));
    EXPECT_EQ(screen->message(), u"The PINs differ");
    // The mismatch discards the first entry as well, so 9876 has to be entered twice before
    // anything is reported.
    EXPECT_FALSE(screen->isConfirming());
    EXPECT_TRUE(delegate->events.empty());
    tapDigits("9876");
    tapDigits("9876");
    EXPECT_EQ(delegate->events, std::vector<std::string>{"set 9876"});
}

TEST_F(PinPadScreenTests, BiometricSheetResignsAndReactivatesTheAppThenAnswers) {
    // Launched before the observers are added, so the activation that belongs to the launch stays
    // out of order.
    ui::Application::sharedApplication().launchWithOptions();
    runUntilIdle();
    std::vector<std::string> order;
    // The label is copied into the observer because the parameter is gone once this lambda
    // returns; order is held by reference and must outlive the observer.
    auto observe = [&](const ns::String& name, std::string label) {
        return ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            name, ns::Id(), [&order, label](const ns::Notification&) { order.push_back(label); });
    };
    auto resign = observe(ui::UIApplicationWillResignActiveNotification, "resign");
    auto active = observe(ui::UIApplicationDidBecomeActiveNotification, "active");

    auto profile = ui::DeviceProfile::phone();
    profile.biometryType = ui::BiometryType::FaceID;
    useProfile(profile);
    // Code 0 stands for success, where the reply carries no error.
    const std::pair<ui::LocalAuthenticationOutcome, ns::Integer> outcomes[] = {
        {ui::LocalAuthenticationOutcome::Success, 0},
        {ui::LocalAuthenticationOutcome::Failure, ui::LAErrorAuthenticationFailed},
        {ui::LocalAuthenticationOutcome::Cancel, ui::LAErrorUserCancel}};
    for (const auto& [outcome, code] : outcomes) {
        order.clear();
        // Queued before the evaluation starts, so the sheet has its answer ready when its time
        // runs out.
        ui::LocalAuthentication::queueOutcome(outcome);
        ui::LAContext context;
        ASSERT_TRUE(context.canEvaluatePolicy_error(ui::LAPolicyDeviceOwnerAuthenticationWithBiometrics, nullptr));
        EXPECT_EQ(context.biometryType(), ui::BiometryType::FaceID);
        // The reply copies code with an initialiser because lambdas could not capture structured
        // bindings by name before C++20.
        context.evaluatePolicy_localizedReason_reply(ui::LAPolicyDeviceOwnerAuthenticationWithBiometrics, u"Unlock",
                                                     [&order, code = code](bool ok, ns::ErrorPtr error) {
                                                         EXPECT_EQ(ok, code == 0);
                                                         EXPECT_EQ(error ? error->code() : 0, code);
                                                         order.push_back("reply");
                                                     });
        // The first step ends the sheet, running until idle delivers the reply, and the second
        // step lets the application become active again. The reply therefore comes while it is
        // still inactive.
        advanceBy(ui::LocalAuthentication::cSheetDuration);
        runUntilIdle();
        advanceBy(ui::LocalAuthentication::cDefaultActivationDelay);
        EXPECT_EQ(order, (std::vector<std::string>{"resign", "reply", "active"}));
    }
    // The observers write to a local vector by reference, so they must be gone before the test
    // returns.
    ns::NotificationCenter::defaultCenter().removeObserver(resign);
    ns::NotificationCenter::defaultCenter().removeObserver(active);

    useProfile(ui::DeviceProfile::phone());
    profile.biometryType = ui::BiometryType::None;
    useProfile(profile);
    ns::ErrorPtr error;
    ui::LAContext none;
    EXPECT_FALSE(none.canEvaluatePolicy_error(ui::LAPolicyDeviceOwnerAuthenticationWithBiometrics, &error));
    // The refused call fills in the error, which is why it can be read here.
    EXPECT_EQ(error->code(), ui::LAErrorBiometryNotAvailable);
}

TEST_F(PinPadScreenTests, ASheetAnsweredEarlyOrInvalidatedRepliesOnceAndGoes) {
    ui::Application::sharedApplication().launchWithOptions();
    runUntilIdle();
    auto profile = ui::DeviceProfile::phone();
    profile.biometryType = ui::BiometryType::TouchID;
    useProfile(profile);
    // How the sheet goes before its second is over: answered by the user, or dismissed by the app.
    struct Case { const char* name; std::function<void(ui::LAContext&)> end; ns::Integer code; };
    const Case cases[] = {
        {"answered", [](ui::LAContext&) { EXPECT_TRUE(ui::LocalAuthentication::answerSheet(ui::LocalAuthenticationOutcome::Success)); }, 0},
        {"invalidated", [](ui::LAContext& context) { context.invalidate(); }, ui::LAErrorAppCancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ns::Integer> replies;
        ui::LAContext context;
        ASSERT_TRUE(context.canEvaluatePolicy_error(ui::LAPolicyDeviceOwnerAuthenticationWithBiometrics, nullptr));
        context.evaluatePolicy_localizedReason_reply(ui::LAPolicyDeviceOwnerAuthenticationWithBiometrics, u"Unlock",
                                                     [&replies](bool ok, ns::ErrorPtr error) {
                                                         replies.push_back(ok ? 0 : error->code());
                                                     });
        // Shorter than the sheet's duration, so the sheet is still up and the application
        // inactive.
        advanceBy(0.3);
        EXPECT_TRUE(ui::LocalAuthentication::isSheetUp());
        EXPECT_EQ(ui::Application::sharedApplication().applicationState(), ui::ApplicationState::Inactive);
        // Either way of ending brings one reply: 0 when answered with success, the app-cancel code
        // when the context is invalidated.
        c.end(context);
        runUntilIdle();
        EXPECT_FALSE(ui::LocalAuthentication::isSheetUp());
        EXPECT_EQ(replies, std::vector<ns::Integer>{c.code});
        advanceBy(ui::LocalAuthentication::cDefaultActivationDelay);
        EXPECT_EQ(ui::Application::sharedApplication().applicationState(), ui::ApplicationState::Active);
        // Its second runs out with nothing left to answer.
        advanceBy(ui::LocalAuthentication::cSheetDuration);
        runUntilIdle();
        // The sheet's own timeout must not reply a second time, and with no sheet up a late answer
        // is turned down.
        EXPECT_EQ(replies.size(), 1u);
        EXPECT_FALSE(ui::LocalAuthentication::answerSheet(ui::LocalAuthenticationOutcome::Cancel));
    }
}

}  // namespace
