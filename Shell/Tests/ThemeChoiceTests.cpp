// The theme the settings pick at start and on change: the light and dark
// choices against the system's appearance, the window's forced style, the
// re-entry guard and refused stored values.
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/Settings/SettingsListController.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Tests/ShellTestSupport.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

#include <gtest/gtest.h>

namespace {

// Drives an app delegate through the moments at which it picks a theme, and checks the result in
// the shared theme manager, the window's forced style and the log. The tests start the themes with
// initializeThemes(); where a new pick is wanted, they trigger it by a direct call, a settings
// notification or the return to the foreground. Storing a choice does nothing until such a trigger
// comes. SetUp supplies the registered defaults and the window first, because the start already
// reads the one and styles the other.
class ThemeChoice : public shell::testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        VLNAppDelegate::registerSettingsDefaults();
        delegate->setWindow(windowPtr());
        ui::Application::sharedApplication().setDelegate(delegate);
    }

    // The profile is copied, altered in one field and set back whole, so its other values stay as
    // they were.
    static void useSystemAppearance(ui::UserInterfaceStyle style) {
        auto profile = ui::Device::profile();
        profile.interfaceStyle = style;
        ui::Device::setProfile(profile);
    }
    // Takes ns::Id rather than integers so that a test can also store text or a number no theme
    // has. A dark choice of 0 means no separate dark theme.
    static void storeChoices(const ns::Id& light, const ns::Id& dark) {
        auto defaults = ns::UserDefaults::standardUserDefaults();
        defaults->setObject_forKey(light, VLN_Settings_ColorTheme);
        defaults->setObject_forKey(dark, VLN_Settings_DarkTheme);
    }
    // The optional is empty until a theme has been applied, so a comparison with an ID also fails
    // when no pick took place.
    static std::optional<ns::Integer> currentID() { return VLNThemeManager::sharedManager()->pCurrentThemeID(); }

    std::shared_ptr<VLNAppDelegate> delegate = std::make_shared<VLNAppDelegate>();
};

TEST_F(ThemeChoice, StartPicksTheRegisteredDefaultBlueberry) {
    delegate->initializeThemes();
    EXPECT_EQ(VLNThemeManager::sharedManager()->pRegisteredThemes().size(), 5u);
    EXPECT_EQ(currentID(), VLNThemeIDBlueberry);
    // The whole log is compared without clearing it first, so registering the five themes must add
    // no line.
    EXPECT_EQ(log().lines(), (std::vector<std::string>{
                                 "### ### ###",
                                 "### DARK MODE AUTOMATION | Dark Mode is off. Dark theme is 0. Light theme is 3.",
                                 "### CHANGING COLOR THEME TO 3",
                             }));
    EXPECT_EQ(window().overrideUserInterfaceStyle(), ui::UserInterfaceStyle::Light);
}

// The dark choice wins only when the system is dark and that choice is not 0; otherwise the light
// one is used. The window follows the theme picked, not the system: in this table theme 1 forces
// Dark and the others force Light. So a dark system with 2 and 0 gives theme 2 in a Light window,
// while a light system with 1 and 4 gives theme 1 in a Dark window.
TEST_F(ThemeChoice, ChoiceByAppearanceAndBothSettings) {
    using Style = ui::UserInterfaceStyle;
    struct Case {
        Style system;
        ns::Integer light, dark, chosen;
        Style window;
    };
    const Case cases[] = {
        {Style::Light, 2, 0, 2, Style::Light}, {Style::Light, 2, 1, 2, Style::Light},
        {Style::Dark, 2, 0, 2, Style::Light},  {Style::Dark, 2, 1, 1, Style::Dark},
        {Style::Dark, 1, 0, 1, Style::Dark},   {Style::Light, 1, 4, 1, Style::Dark},
        {Style::Dark, 0, 4, 4, Style::Light},  {Style::Light, 0, 1, 0, Style::Light},
    };
    delegate->initializeThemes();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.light) + "/" + std::to_string(c.dark) + (c.system == Style::Dark ? " dark" : " light"));
        useSystemAppearance(c.system);
        storeChoices(c.light, c.dark);
        delegate->useCurrentSettingsColorTheme();
        EXPECT_EQ(currentID(), c.chosen);
        EXPECT_EQ(window().overrideUserInterfaceStyle(), c.window);
    }
}

TEST_F(ThemeChoice, ForcedWindowStyleDoesNotCountAsTheSystemAppearance) {
    storeChoices(2, 1);
    delegate->initializeThemes();
    // Picking a theme forces a style on the window, so reading that style back would let one pick
    // sway the next. Here it would switch from 2 to the dark choice, 1.
    window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Dark);
    delegate->useCurrentSettingsColorTheme();
    EXPECT_EQ(currentID(), VLNThemeIDSepia) << "the system is light";
}

TEST_F(ThemeChoice, SameChoiceChangesNothing) {
    delegate->initializeThemes();
    int notifications = 0;
    // Observed only after the start, so the first switch is not counted.
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        VLNThemeManagerDidChangeThemeNotification, {}, [&](const ns::Notification&) { ++notifications; });
    log().clear();
    delegate->useCurrentSettingsColorTheme();
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(log().lines().back(), "### COLOR THEME ALREADY SET TO 3");
    ns::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ThemeChoice, NestedCallIsDefeated) {
    delegate->initializeThemes();
    storeChoices(2, 0);
    // The block runs while the outer call is still switching and calls back into it. The guard
    // comes before all other logging, so the inner call adds one line and does not repeat the
    // three opening ones.
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        VLNThemeManagerDidChangeThemeNotification, {}, [&](const ns::Notification&) { delegate->useCurrentSettingsColorTheme(); });
    log().clear();
    delegate->useCurrentSettingsColorTheme();
    EXPECT_EQ(log().lines(), (std::vector<std::string>{
                                 "### ### ###",
                                 "### DARK MODE AUTOMATION | Dark Mode is off. Dark theme is 0. Light theme is 2.",
                                 "### CHANGING COLOR THEME TO 2",
                                 "### DEFEATING ENDLESSLOOP",
                             }));
    // The flag must be down again, or later picks would be turned away as nested.
    EXPECT_FALSE(delegate->pUseCurrentSettingsColorThemeInProgress());
    ns::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ThemeChoice, SettingChangesOfTheThemeKeysOnlyPickAgain) {
    delegate->initializeThemes();
    auto post = [](const ns::String& key) {
        ns::NotificationCenter::defaultCenter().postNotificationName_object(ui::kAppSettingChanged, key);
    };
    storeChoices(4, 0);
    // The light choice is already stored as 4, so a pick caused by this key would show as theme 4
    // instead of 3.
    post(u"VLN_Settings_FontSize");
    EXPECT_EQ(currentID(), VLNThemeIDBlueberry) << "another key is ignored";
    post(VLN_Settings_ColorTheme);
    EXPECT_EQ(currentID(), VLNThemeIDGreenParrot);
    useSystemAppearance(ui::UserInterfaceStyle::Dark);
    storeChoices(4, 1);
    post(VLN_Settings_DarkTheme);
    EXPECT_EQ(currentID(), VLNThemeIDDark);
}

TEST_F(ThemeChoice, ReturnToTheForegroundPicksAgain) {
    delegate->initializeThemes();
    useSystemAppearance(ui::UserInterfaceStyle::Dark);
    // The light choice equals the current theme, so only a pick that sees the dark system can lead
    // to theme 1.
    storeChoices(3, 1);
    delegate->applicationWillEnterForeground(ui::Application::sharedApplication());
    EXPECT_EQ(currentID(), VLNThemeIDDark);
}

TEST_F(ThemeChoice, StoredValuesThatNameNoThemeAreRefusedAndTheThemeStays) {
    delegate->initializeThemes();
    // Moves off the registered default, so that keeping Sepia can be told from falling back to 3.
    storeChoices(2, 0);
    delegate->useCurrentSettingsColorTheme();
    const std::pair<ns::Id, std::string> cases[] = {
        {ns::Id(ns::Integer(7)), "Could not find theme with ID '7'"},
        {ns::Id(ns::Integer(-1)), "Could not find theme with ID '-1'"},
        {ns::Id(u"GreenParrot"), "Could not find theme with ID 'GreenParrot'"},
    };
    for (const auto& [stored, line] : cases) {
        SCOPED_TRACE(line);
        // Set to Dark by hand, so the Light found below can only come from the refused pick.
        window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Dark);
        storeChoices(stored, 0);
        log().clear();
        delegate->useCurrentSettingsColorTheme();
        EXPECT_EQ(currentID(), VLNThemeIDSepia);
        EXPECT_EQ(log().lines().back(), line);
        EXPECT_EQ(window().overrideUserInterfaceStyle(), ui::UserInterfaceStyle::Light) << "the style is forced all the same";
    }
}

}  // namespace
