// The settings screen's delegate: hidden rows on every kind of device,
// dependent settings, the font re-post, languages and the passcode buttons.
#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/NotificationRecorder.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Root/VLNSettingsScreen.hpp"
#include "Shell/Tests/ShellTestSupport.hpp"

namespace {

// Checks the settings screen's delegate by opening the screen in the shell fixture, changing
// values or tapping rows, and then reading what came out: the list's hidden keys, the stored
// defaults, the posted notifications, and what the lock and system search doubles recorded.
// Device, passcode state, fonts and preferred language are set before openSettingsScreen where a
// test depends on them, since the rows are worked out for the state found then. A change that is
// accepted makes setSettingValue_forKey return a false value, which is why successful changes
// stand inside ASSERT_FALSE.
class SettingsControllerTests : public shell::testing::ShellTest {
protected:
    ns::UserDefaultsPtr defaults() { return ns::UserDefaults::standardUserDefaults(); }
};

// One device and lock state with the keys it must show and hide. A key in neither list is not
// checked: PadPasscodeFaceID, for example, says nothing about kOn or the font rows.
struct HiddenRowsCase {
    const char* name;
    bool pad;
    bool passcode;
    ui::BiometryType biometry;
    bool extendedFont;
    std::vector<const char16_t*> shown;
    std::vector<const char16_t*> hidden;
};

// The group and switch keys come in pairs that depend on the passcode. With one set, kTurnOn and
// kOff are hidden; without one, kTurnOff and kOn are.
const char16_t* const kOn = u"VLN_Settings_Pass_GroupOn";
const char16_t* const kOff = u"VLN_Settings_Pass_GroupOff";
const char16_t* const kTurnOn = u"VLN_Settings_Pass_TurnOn";
const char16_t* const kTurnOff = u"VLN_Settings_Pass_TurnOff";
const char16_t* const kChange = u"VLN_Settings_Pass_ChangeCode";
const char16_t* const kTouch = u"VLN_Settings_Pass_TouchID";
const char16_t* const kFace = u"VLN_Settings_Pass_FaceID";
const char16_t* const kAutoLock = u"VLN_Settings_Pass_AutoLock";
const char16_t* const kSecurity = u"VLN_Settings_Pass_Security";
const char16_t* const kBasic = u"VLN_Settings_FontFace";
const char16_t* const kExtended = u"VLN_Settings_FontFaceExtended";
const char16_t* const kLicense = u"OpenDyslexicLicense";

// A biometry row needs both the passcode and the matching hardware: the first case has Touch ID
// but no passcode, so kTouch is hidden, while the second adds the passcode and shows it. An
// installed extended font swaps kBasic for kExtended and kLicense, as the first case shows, and
// the fourth shows the reverse.
const HiddenRowsCase kHiddenRows[] = {
    {"PhoneNoPasscodeTouchID", false, false, ui::BiometryType::TouchID, true,
     {kOff, kTurnOn, kExtended, kLicense}, {kOn, kTurnOff, kChange, kTouch, kFace, kAutoLock, kSecurity, kBasic}},
    {"PhonePasscodeTouchID", false, true, ui::BiometryType::TouchID, true,
     {kOn, kTurnOff, kChange, kTouch, kAutoLock, kSecurity}, {kOff, kTurnOn, kFace}},
    {"PadPasscodeFaceID", true, true, ui::BiometryType::FaceID, true,
     {kTurnOff, kChange, kFace, kAutoLock, kSecurity}, {kOff, kTurnOn, kTouch}},
    {"PadPasscodeNoBiometrics", true, true, ui::BiometryType::None, false,
     {kTurnOff, kChange, kAutoLock, kSecurity, kBasic}, {kOff, kTurnOn, kTouch, kFace, kExtended, kLicense}},
    {"PadNoPasscodeFaceIDNoExtendedFont", true, false, ui::BiometryType::FaceID, false,
     {kTurnOn, kBasic}, {kOn, kTurnOff, kFace, kTouch, kExtended, kLicense}},
    {"PhonePasscodeFaceIDNoExtendedFont", false, true, ui::BiometryType::FaceID, false,
     {kFace, kBasic}, {kTouch, kTurnOn, kExtended, kLicense}},
};

class HiddenRowsTest : public SettingsControllerTests, public testing::WithParamInterface<HiddenRowsCase> {};

TEST_P(HiddenRowsTest, HidesWhatDoesNotApply) {
    const auto& c = GetParam();
    // A copy of the stock profile, so that changing the biometry below stays within this case.
    auto profile = c.pad ? ui::DeviceProfile::tablet() : ui::DeviceProfile::phone();
    profile.biometryType = c.biometry;
    useProfile(profile);
    lock->activated = c.passcode;
    useExtendedFontInstalled(c.extendedFont);
    openSettingsScreen();
    // The set holds hidden keys only, so a shown key is one that is absent from it. A misspelt key
    // in a shown list would therefore pass unnoticed.
    const auto& hidden = screen.list->hiddenKeys();
    for (const auto* key : c.shown) EXPECT_EQ(hidden.count(key), 0u) << ns::String(key).UTF8String();
    for (const auto* key : c.hidden) EXPECT_EQ(hidden.count(key), 1u) << ns::String(key).UTF8String();
    // Rows hidden while the screen opens must not animate; animation is for refreshes that ask for
    // it.
    EXPECT_FALSE(screen.list->hiddenKeysWereAnimated());
    EXPECT_FALSE(screen.list->showPrivacySettings());
}

// The case name becomes the end of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(SettingsController, HiddenRowsTest, testing::ValuesIn(kHiddenRows),
                         [](const auto& row) { return std::string(row.param.name); });

// The old system version and the missing search service are set together, so the test proves the
// combined result and not which of the two hides a given row.
TEST_F(SettingsControllerTests, OldSystemsAndMissingServicesHideTheirRows) {
    auto profile = ui::DeviceProfile::phone();
    profile.systemVersion = u"12.4";
    useProfile(profile);
    systemSearch->available = false;
    openSettingsScreen();
    const auto& hidden = screen.list->hiddenKeys();
    for (const char16_t* key : {u"VLN_Settings_DarkTheme", u"VLN_Settings_Spotlight", u"VLN_Settings_Lang_hi", u"VLN_Settings_Lang_GR"})
        EXPECT_EQ(hidden.count(key), 1u) << ns::String(key).UTF8String();
    // Two rows that must survive, so that a delegate hiding too much fails as well.
    EXPECT_EQ(hidden.count(u"VLN_Settings_TextDrop"), 0u);
    EXPECT_EQ(hidden.count(u"VLN_Settings_Lang_DE"), 0u);
}

TEST_F(SettingsControllerTests, PredictionMenuAndAutocorrectionExcludeEachOther) {
    openSettingsScreen();
    // The starting value matters: if autocorrection were already off, the check after the next
    // change would prove nothing.
    ASSERT_TRUE(defaults()->boolForKey(VLN_Settings_AutoCorrect));
    ASSERT_FALSE(screen.list->setSettingValue_forKey(ns::Id(true), VLN_Settings_PredictionMenu));
    EXPECT_FALSE(defaults()->boolForKey(VLN_Settings_AutoCorrect));
    // The same rule the other way round: turning autocorrection on clears the prediction menu that
    // was switched on just above.
    ASSERT_FALSE(screen.list->setSettingValue_forKey(ns::Id(true), VLN_Settings_AutoCorrect));
    EXPECT_FALSE(defaults()->boolForKey(VLN_Settings_PredictionMenu));
    EXPECT_TRUE(defaults()->boolForKey(VLN_Settings_AutoCorrect));
    // Switching one off leaves the other alone.
    ASSERT_FALSE(screen.list->setSettingValue_forKey(ns::Id(false), VLN_Settings_AutoCorrect));
    EXPECT_FALSE(defaults()->boolForKey(VLN_Settings_PredictionMenu));
}

TEST_F(SettingsControllerTests, ExtendedFontPickIsPostedOnceMoreAsTheFontFace) {
    openSettingsScreen();
    // Created after the screen is open, so posts made while opening are not counted.
    ns::testing::NotificationRecorder changes({ui::kAppSettingChanged});
    ASSERT_FALSE(screen.list->setSettingValue_forKey(ns::Id(u"OpenDyslexic-Regular"), VLN_Settings_FontFaceExtended));
    // The screen's own post and exactly one more for the font face (delivered
    // while the first is still being handed out, so it is recorded first).
    ASSERT_EQ(changes.notifications().size(), 2u);
    // The two posts are told apart by their object, which is the key of the setting that changed.
    auto faces = std::count_if(changes.notifications().begin(), changes.notifications().end(),
                               [](const auto& note) { return note.object() == ns::Id(VLN_Settings_FontFace); });
    EXPECT_EQ(faces, 1);
    // Both posts carry the value under the extended key, including the one whose object is the
    // plain font face.
    for (const auto& note : changes.notifications())
        EXPECT_EQ(note.userInfo().objectForKey(VLN_Settings_FontFaceExtended), ns::Id(u"OpenDyslexic-Regular"));
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_FontFace), ns::String(u"OpenDyslexic-Regular"));
}

TEST_F(SettingsControllerTests, SwitchingOffTheOnlyLanguageBringsTheBestOneBack) {
    // Must come before the screen opens. It leaves German as the only language on, so switching it
    // off leaves none and the best match for de-DE is German again.
    usePreferredLanguage("de-DE");
    openSettingsScreen();
    const auto reloads = screen.list->reloadCount();
    ASSERT_FALSE(screen.list->setSettingValue_forKey(ns::Id(false), u"VLN_Settings_Lang_DE"));
    EXPECT_TRUE(defaults()->boolForKey(u"VLN_Settings_Lang_DE"));
    EXPECT_GT(screen.list->reloadCount(), reloads);
    // The log keeps the requested value '0', although the stored one has gone back to true.
    EXPECT_EQ(log().lines().back(), "Setting 'VLN_Settings_Lang_DE' to '0' ");

    // With a second language on, switching the current one off moves to it.
    ASSERT_FALSE(screen.list->setSettingValue_forKey(ns::Id(true), u"VLN_Settings_Lang_FR"));
    ASSERT_FALSE(screen.list->setSettingValue_forKey(ns::Id(false), u"VLN_Settings_Lang_DE"));
    EXPECT_FALSE(defaults()->boolForKey(u"VLN_Settings_Lang_DE"));
    // French is the only language left on, so it becomes the current one and German stays off this
    // time.
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_Dic_CurrentLanguage), ns::String(u"fr_FR"));
}

TEST_F(SettingsControllerTests, SpotlightChangeGoesToSystemSearch) {
    openSettingsScreen();
    ASSERT_FALSE(screen.list->setSettingValue_forKey(ns::Id(false), VLN_Settings_Spotlight));
    EXPECT_EQ(systemSearch->activationChanges, 1);
}

TEST_F(SettingsControllerTests, PasscodeButtonsGoToTheLockAndSystemSearch) {
    openSettingsScreen();
    ASSERT_TRUE(screen.list->selectRowWithKey(VLN_Settings_Passcode));
    // Lets the push finish; until then the pane may not be the top controller.
    advanceBy(ui::cTransitionDuration);
    auto pane = std::dynamic_pointer_cast<ui::SettingsListController>(screen.navigationController->topViewController());
    ASSERT_TRUE(pane);
    // Without a push the top controller would be the root list, which also passes the cast above.
    ASSERT_NE(pane, screen.list);
    ASSERT_TRUE(pane->selectRowWithKey(VLN_Settings_Pass_TurnOn));
    // The lock double only records the request and does not switch itself on, so the test sets
    // activated by hand below.
    EXPECT_EQ(lock->activations, std::vector<bool>{true});
    EXPECT_EQ(systemSearch->passcodeChanges, std::vector<bool>{true});

    // The lock stored a PIN and refreshes the rows: the pane follows the root list.
    lock->activated = true;
    // The refresh is asked of the root's settings controller, yet the checks read the pushed pane:
    // hidden rows and the animation flag must both reach it.
    screen.settingsController->refreshHiddenObjects(true);
    EXPECT_TRUE(pane->isRowShownForKey(VLN_Settings_Pass_TurnOff));
    EXPECT_FALSE(pane->isRowShownForKey(VLN_Settings_Pass_TurnOn));
    EXPECT_TRUE(pane->hiddenKeysWereAnimated());

    // Switching off without a passcode still asks the lock (which ignores it) and redraws.
    lock->activated = false;
    screen.settingsController->refreshHiddenObjects(false);
    // Read after the refresh, so that only a reload caused by the button can raise the count.
    const auto reloads = screen.list->reloadCount();
    // Calls the delegate directly because the row is hidden while the lock is off and cannot be
    // picked from the list.
    screen.settingsController->settingsViewController_buttonTappedForSpecifier(
        *pane, *pane->schema().specifierForKey(VLN_Settings_Pass_TurnOff));
    EXPECT_EQ(lock->activations, (std::vector<bool>{true, false}));
    EXPECT_GT(screen.list->reloadCount(), reloads);
}

TEST_F(SettingsControllerTests, DoneDismissesTheSettings) {
    openSettingsScreen();
    auto root = std::make_shared<ui::ViewController>();
    showRoot(root);
    // The settings need a presenter here, since dismissing acts on a presented controller.
    root->presentViewController_animated_completion(screen.navigationController, false, nullptr);
    advanceBy(ui::cTransitionDuration);
    // Makes sure the screen really was presented, so that the null at the end can only come from
    // the dismissal.
    ASSERT_EQ(root->presentedViewController(), screen.navigationController);
    screen.list->dismiss();
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
