// Settings edited from outside the screen: listing, typed values, refusals,
// dependent rules and resets.
#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/NotificationRecorder.hpp"
#include "Platform/UI/Settings/SettingsListController.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Root/VLNSettingsEditing.hpp"
#include "Shell/Tests/ShellTestSupport.hpp"

namespace {

// Exercises VLNSettingsEditing, which changes settings by key and text without a visible screen. A
// key is looked up among the registered settings, its text is parsed by the kind of that entry,
// and the change then runs through the same rules and notifications as the screen. Success is an
// empty optional and a refusal is a message. The set-up registers the app's defaults first,
// because the listing and the value kinds rest on them.
class SettingsEditingTests : public shell::testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        VLNAppDelegate().initializeNSUserDefaults();
    }
};

TEST_F(SettingsEditingTests, ListsEveryRegisteredKeyWithItsKindAndSource) {
    // One value is stored before listing, so that the entries cover both sources: the theme set by
    // the user and the font face still at its default.
    ns::UserDefaults::standardUserDefaults()->setInteger_forKey(2, VLN_Settings_ColorTheme);
    auto entries = VLNSettingsEditing::registeredSettings();
    // The total is 57. Registering or removing a setting changes it, and this sum must be changed
    // along with it.
    EXPECT_EQ(entries.size(), 24u + 29u + 4u);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.key < b.key; }));
    auto theme = VLNSettingsEditing::entryForKey(VLN_Settings_ColorTheme);
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->value, ns::Id(ns::Integer(2)));
    EXPECT_TRUE(theme->isUserValue);
    EXPECT_EQ(theme->kind, VLNSettingsEditing::Kind::Integer);
    auto face = VLNSettingsEditing::entryForKey(VLN_Settings_FontFace);
    EXPECT_FALSE(face->isUserValue);
    EXPECT_EQ(face->kind, VLNSettingsEditing::Kind::String);
    EXPECT_FALSE(VLNSettingsEditing::entryForKey(VLN_Settings_InitialBuild));  // bookkeeping is not registered
}

TEST_F(SettingsEditingTests, ValuesAreParsedByTheKindOfTheKey) {
    struct Case {
        const char16_t* key;
        const char* text;
        // Nil stands for a refusal, so it cannot also be used for a value that is accepted.
        ns::Id expected;  // nil: refused
    };
    // Yes and no words are read in any case, and a number must use the whole text: "4x" and "" are
    // refused. "-1" passes because this step checks the kind, not whether such a theme exists.
    const Case cases[] = {
        {u"VLN_Settings_Spotlight", "No", ns::Id(false)},     {u"VLN_Settings_Spotlight", "TRUE", ns::Id(true)},
        {u"VLN_Settings_Spotlight", "1", ns::Id(true)},       {u"VLN_Settings_Spotlight", "maybe", ns::Id()},
        {u"VLN_Settings_ColorTheme", "4", ns::Id(4)},         {u"VLN_Settings_ColorTheme", "-1", ns::Id(-1)},
        {u"VLN_Settings_ColorTheme", "4x", ns::Id()},         {u"VLN_Settings_ColorTheme", "", ns::Id()},
        {u"VLN_Settings_FontFace", "Georgia", ns::Id(u"Georgia")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ns::String(c.key).UTF8String()) + " " + c.text);
        // Fresh for each case, so a reason left by an earlier refusal cannot satisfy the check.
        std::string reason;
        // The entry is dereferenced unchecked, so the table may hold registered keys only.
        auto value = VLNSettingsEditing::valueForText(*VLNSettingsEditing::entryForKey(c.key), c.text, &reason);
        if (c.expected.isNil()) {
            EXPECT_FALSE(value);
            EXPECT_FALSE(reason.empty());
        } else {
            ASSERT_TRUE(value);
            EXPECT_EQ(*value, c.expected);
        }
    }
}

TEST_F(SettingsEditingTests, ChangesGoThroughTheScreenAndItsRules) {
    ns::testing::NotificationRecorder changes({ui::kAppSettingChanged});
    EXPECT_EQ(VLNSettingsEditing::setSetting("VLN_Settings_PredictionMenu", "yes"), std::nullopt);
    // The dependent rule ran too: turning the prediction menu on switched autocorrection off.
    EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->boolForKey(VLN_Settings_AutoCorrect));
    // Just one post, for the setting asked for; the dependent change to autocorrection adds none.
    EXPECT_EQ(changes.names(), std::vector<std::string>{"kAppSettingChanged"});

    EXPECT_EQ(VLNSettingsEditing::setSetting("VLN_Settings_Nope", "1"), "unknown key VLN_Settings_Nope");
    EXPECT_EQ(VLNSettingsEditing::setSetting("VLN_Settings_Pass_AutoLock", "1"),
              "VLN_Settings_Pass_AutoLock belongs to the app lock: use velmora lock");
    EXPECT_EQ(VLNSettingsEditing::setSetting("VLN_Settings_FontSize", "big"), "VLN_Settings_FontSize takes an integer");
    // 70 * 1024 is 71680 bytes, over the limit of 65536, so the text is refused although any
    // string suits this key's kind.
    EXPECT_EQ(VLNSettingsEditing::setSetting("VLN_Settings_FontFace", std::string(70 * 1024, 'a')),
              "a setting's value may not be larger than 64 KiB");
    // Still the single post from the accepted change: the refusals above announced nothing. It is
    // checked before the reset, whose own posts are not the subject here.
    EXPECT_EQ(changes.notifications().size(), 1u);

    EXPECT_EQ(VLNSettingsEditing::resetSetting("VLN_Settings_PredictionMenu"), std::nullopt);
    // A reset removes the stored value, so the entry falls back to its registered default instead
    // of holding a copy of it.
    EXPECT_FALSE(VLNSettingsEditing::entryForKey(VLN_Settings_PredictionMenu)->isUserValue);
    EXPECT_EQ(VLNSettingsEditing::resetSetting("VLN_Settings_Nope"), "unknown key VLN_Settings_Nope");
}

TEST_F(SettingsEditingTests, ScriptedSessionsChangeSettingsByStep) {
    // The step is registered before any script that uses it is read or run.
    VLNSettingsEditing::registerSettingStep();
    ns::ErrorPtr error;
    auto script = ui::testing::StepScript::read("setting VLN_Settings_ShowNBSP yes\n", &error);
    ASSERT_TRUE(script);
    ui::testing::StepSession session(driver());
    ASSERT_TRUE(script->runInSession(session, &error));
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->boolForKey(VLN_Settings_ShowNBSP));
    auto failing = ui::testing::StepScript::read("setting VLN_Settings_ShowNBSP perhaps\n", &error);
    // Reading succeeds because the value is not judged until the step runs, which is where the
    // failure must appear.
    ASSERT_TRUE(failing);
    EXPECT_FALSE(failing->runInSession(session, &error));
    // The refusal text comes from the settings editing, and the script runner puts the line of the
    // failing step in front.
    EXPECT_EQ(error->localizedDescription().UTF8String(), "line 1: VLN_Settings_ShowNBSP takes yes or no");
}

}  // namespace
