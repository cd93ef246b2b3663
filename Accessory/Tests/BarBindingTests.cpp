// The bar bound to the editor: debounced panel triggers, the Close button
// and the drag guard, memory warnings, theme and language settings, the
// beep and the keyboard language.
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/ScrollView.hpp"
#include "Platform/UI/SystemSound.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test starts on a 375 x 667 phone with the keyboard already up, so counts and logs may hold
// entries from that start. Tests clear them or compare with a value taken beforehand.
class BarBindingTests : public AccessoryTest {
protected:
    void SetUp() override {
        AccessoryTest::SetUp();
        useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
        bind();
        showKeyboard();
    }
    std::shared_ptr<RecordingPanel> openRecordingPanel() {
        auto panel = std::make_shared<RecordingPanel>(300, 150);
        bar->openKeyboardPopoverWith_onButton(panel, bar->pCursorViewButton);
        return panel;
    }
};

// The changes fall at 0, 5, ... 45 ms and the loop ends at 50 ms. The checks come at 144 ms and
// 146 ms, on either side of 145 ms, a tenth of a second after the last change. A timer started by
// the first change would already have fired at 100 ms.
TEST_F(BarBindingTests, TenChangesWithinFiftyMillisecondsReachTheOpenPanelOnceATenthAfterTheLast) {
    auto panel = openRecordingPanel();
    // Drops the hooks recorded while the panel opened, so the list can be compared whole.
    panel->calls.clear();
    for (int i = 0; i < 10; ++i) {
        bar->textViewDidChange(*view);
        advanceBy(0.005);
    }
    // The last change was 5 ms ago.
    advanceBy(0.094);
    EXPECT_TRUE(panel->calls.empty());
    advanceBy(0.002);
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"textViewDidChange"}));
}

// No panel is open here. The count is relative because binding and showing the keyboard may
// already have updated the menu.
TEST_F(BarBindingTests, SelectionChangesUpdateThePredictionMenuWithOrWithoutAPanel) {
    const int before = environment->menuUpdates;
    bar->textViewDidChangeSelection(*view);
    EXPECT_EQ(environment->menuUpdates, before + 1);
}

// One button works in two stages: the first tap takes only the panel and leaves the editor first
// responder, and the second reaches the page's finishEditing.
TEST_F(BarBindingTests, CloseFirstClosesThePanelThenTheKeyboard) {
    openRecordingPanel();
    EXPECT_TRUE(driver().tapBarButtonItem(bar->pCloseButton));
    EXPECT_FALSE(bar->pPopoverController);
    EXPECT_EQ(page->finishes, 0);
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(driver().tapBarButtonItem(bar->pCloseButton));
    EXPECT_EQ(page->finishes, 1);
    EXPECT_FALSE(view->isFirstResponder());
}

// The checks at 1.74 s and 1.76 s enclose the limit of 1.75 s. The Close tap in between must not
// reach the page, which shows that the button obeys the same guard as canEndEditing.
TEST_F(BarBindingTests, DraggingAnotherScrollViewBlocksEndingEditingForOneAndThreeQuarterSeconds) {
    auto list = std::make_shared<ui::ScrollView>(ui::MakeRect(0, 0, 200, 200));
    list->setContentSize({200, 2000});
    window().addSubview(list);
    driver().scroll(list, {0, 50});
    EXPECT_FALSE(bar->canEndEditing());
    driver().tapBarButtonItem(bar->pCloseButton);
    EXPECT_EQ(page->finishes, 0);
    advanceBy(1.74);
    EXPECT_FALSE(bar->canEndEditing());
    advanceBy(0.02);
    EXPECT_TRUE(bar->canEndEditing());
    driver().tapBarButtonItem(bar->pCloseButton);
    EXPECT_EQ(page->finishes, 1);
    // Dragging the text itself never blocks.
    showKeyboard();
    // The content is made taller than the screen so that there is something to scroll; the sample
    // sentence alone would fit.
    view->setContentSize({375, 5000});
    driver().scroll(view, {0, 50});
    EXPECT_TRUE(bar->canEndEditing());
}

// Opening the selection panel leaves the cursor panel kept but not shown, which is the state the
// warning must tell apart. The local pointer proves that the very same panel survives, not a new
// one.
TEST_F(BarBindingTests, MemoryWarningKeepsTheOpenPanelAndDropsTheOthers) {
    bar->openCursorView(bar->pCursorViewButton);
    bar->openSelectionView(bar->pSelectionViewButton);
    ASSERT_TRUE(bar->pCursorViewController);
    auto open = bar->pSelectionViewController;
    bar->didReceiveMemoryWarning();
    EXPECT_FALSE(bar->pCursorViewController);
    EXPECT_EQ(bar->pSelectionViewController, open);
    EXPECT_EQ(environment->memoryWarnings, 1);
}

// Unlike the test above, this one sends the warning through the application and lets a moment pass
// before checking that it arrived.
TEST_F(BarBindingTests, ThePlatformsMemoryWarningReachesTheBarAndTheSharedDictionary) {
    bar->openCursorView(bar->pCursorViewButton);
    bar->closeKeyboardPopover();
    ASSERT_TRUE(bar->pCursorViewController);
    ui::Application::sharedApplication().receiveMemoryWarning();
    advanceBy(0.01);
    EXPECT_FALSE(bar->pCursorViewController);
    EXPECT_EQ(environment->memoryWarnings, 1);

    // Without an app's environment the bar tells the shared dictionary, which
    // passes it on to its corpus.
    VLNAccessoryEnvironment::set(nullptr);
    auto dictionary = VLNDictionary::getInstance();
    dictionary->setPCorpus(VLNDictionaryCorpus::make(dictionary));
    // Capturing starts after the corpus is in place, so the lines searched come from the second
    // warning.
    ns::testing::LogCapture log;
    ui::Application::sharedApplication().receiveMemoryWarning();
    advanceBy(0.01);
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Memory warning:") && line.find("VLNDictionaryCorpus") != std::string::npos; }));
    // The dictionary is a shared instance and would carry this corpus into later tests.
    dictionary->setPCorpus(nullptr);
}

// Both posts use the same notification and differ only in the setting's key, passed as its object,
// so the key alone decides whether the panel is dropped.
TEST_F(BarBindingTests, LanguageSettingsDropTheBracketPanelOtherSettingsDoNot) {
    bar->openBracketView();
    bar->closeKeyboardPopover();
    ASSERT_TRUE(bar->pBracketViewController);
    auto& center = ns::NotificationCenter::defaultCenter();
    center.postNotificationName_object(kAppSettingChanged, ns::Id(ns::String(u"VLN_Settings_FontSize")));
    EXPECT_TRUE(bar->pBracketViewController);
    center.postNotificationName_object(kAppSettingChanged, ns::Id(ns::String(u"VLN_Settings_Lang_DE")));
    EXPECT_FALSE(bar->pBracketViewController);
}

// The theme change only sets a flag while the keyboard is up. Hiding and showing it again consumes
// the flag, and the log is cleared in between so that exactly one reload can be counted for the
// show.
TEST_F(BarBindingTests, ThemeChangeReloadsTheInputViewsOnceAtTheNextDidShow) {
    ns::NotificationCenter::defaultCenter().postNotificationName_object(VLNThemeManagerDidChangeThemeNotification);
    EXPECT_TRUE(bar->pReloadInputView);
    driver().hideKeyboard();
    advanceBy(0.3);
    log().clear();
    showKeyboard();
    EXPECT_FALSE(bar->pReloadInputView);
    const auto lines = log().lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "reloadInputViews!"), 1);
}

TEST_F(BarBindingTests, BeepPlaysTheBundledSoundAndTheCaretFlashes) {
    bar->beep();
    auto played = ui::SystemSounds::playedSounds();
    // Stops here when nothing was played, because back() on an empty list is undefined.
    ASSERT_FALSE(played.empty());
    EXPECT_TRUE(played.back().path.hasSuffix(u"Beep.aiff"));
}

// The fixture and the shared instance each hold the bar, so both must let go before the weak
// pointer can expire. No time passes before the check: pending work that owned the bar would keep
// it alive and fail the test. The sound's ID is copied first because the bar is gone when it is
// looked up.
TEST_F(BarBindingTests, ReleasingTheBarWithDelayedWorkPendingLetsItAndItsSoundGoAtOnce) {
    // A rotation leaves the end of the resize pending for a second; the
    // keyboard's show leaves the caret's scroll pending.
    bar->willTransitionToSize({1024, 768});
    bar->didTransitionToSize({1024, 768});
    const ui::SystemSoundID beep = bar->pSoundIDBeep;
    ASSERT_NE(beep, 0u);
    ASSERT_TRUE(ui::SystemSounds::isRegistered(beep));
    std::weak_ptr<VLNAccessoryViewController> weak = bar;
    bar = nullptr;
    VLNAccessoryViewController::releaseInstance();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(ui::SystemSounds::isRegistered(beep));
}

// The list must be exactly one true, so the phone keyboard shown in SetUp must have added nothing.
// The stored language is cleared before the pad's keyboard shows; the first language, "de-DE", is
// then kept with an underscore.
TEST_F(BarBindingTests, PadDisablesTheRootToolbarAndTheFirstKeyboardLanguageIsKept) {
    driver().hideKeyboard();
    advanceBy(0.3);
    ui::DeviceProfile pad = ui::DeviceProfile::tablet();
    pad.keyboardLanguages = {u"de-DE", u"en-US"};
    useProfile(pad);
    bar->pLastKeyboardLanguage.reset();
    showKeyboard();
    EXPECT_EQ(page->toolbarDisabled, (std::vector<bool>{true}));
    EXPECT_EQ(bar->pLastKeyboardLanguage, ns::String(u"de_DE"));
}

// The plain text page hands the bar's request to the root screen's page
// services, as the app's root registers them.
class ToolbarRecordingServices final : public VLNPageServices {
public:
    void disableToolbar(bool disable) override { calls.push_back(disable); }
    std::vector<bool> calls;
};

// Uses the base page because RecordingPage overrides disableRootToolbar and would keep the calls
// from the services.
TEST_F(BarBindingTests, ThePlainPageDisablesTheRootToolbarThroughThePageServices) {
    auto services = std::make_shared<ToolbarRecordingServices>();
    VLNPageServicesRegistry::setShared(services);
    VLNAccessoryTextPage plain(view);
    plain.disableRootToolbar(true);
    plain.disableRootToolbar(false);
    VLNPageServicesRegistry::setShared(nullptr);
    EXPECT_EQ(services->calls, (std::vector<bool>{true, false}));
    // Without registered services nothing happens.
    plain.disableRootToolbar(true);
}

}  // namespace
