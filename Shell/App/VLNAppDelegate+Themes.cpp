// The colour themes at start and the rule that picks one from the two
// settings and the system's light or dark appearance.
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/Lock/VLNLockActivation.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Settings/SettingsListController.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Themes/VLNBlueberryTheme.hpp"
#include "Shell/Themes/VLNDarkTheme.hpp"
#include "Shell/Themes/VLNDefaultTheme.hpp"
#include "Shell/Themes/VLNGreenParrotTheme.hpp"
#include "Shell/Themes/VLNSepiaTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

// The observer's block holds a bare this pointer, so it must be removed before the delegate is
// gone, or a later setting change would call into a destroyed object.
VLNAppDelegate::~VLNAppDelegate() {
    if (pThemeSettingsObserver_) ns::NotificationCenter::defaultCenter().removeObserver(pThemeSettingsObserver_);
}

// The themes are registered before the first pick, because the pick asks the manager for a theme
// by its ID.
void VLNAppDelegate::initializeThemes() {
    auto manager = VLNThemeManager::sharedManager();
    manager->registerTheme_withID(VLNDefaultTheme::theme(), VLNThemeIDDefault);
    manager->registerTheme_withID(VLNDarkTheme::theme(), VLNThemeIDDark);
    manager->registerTheme_withID(VLNSepiaTheme::theme(), VLNThemeIDSepia);
    manager->registerTheme_withID(VLNBlueberryTheme::theme(), VLNThemeIDBlueberry);
    manager->registerTheme_withID(VLNGreenParrotTheme::theme(), VLNThemeIDGreenParrot);
    useCurrentSettingsColorTheme();

    // A second call registers the themes and picks again, but must not add a second observer: the
    // destructor can remove only the one kept in the member.
    if (pThemeSettingsObserver_) return;
    pThemeSettingsObserver_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        ui::kAppSettingChanged, {}, [this](const ns::Notification& notification) {
            // The notification's object carries the key of the changed setting; one that is no
            // text is ignored.
            auto key = notification.object().stringValue();
            if (!key) return;
            if (key->hasPrefix(VLN_Settings_ColorTheme) || key->hasPrefix(VLN_Settings_DarkTheme)) useCurrentSettingsColorTheme();
        });
}

namespace {

// A stored choice that is no number (a text, a date) names no theme.
bool isThemeNumber(const ns::Id& choice) { return choice.isNil() || choice.isNumber(); }

}  // namespace

// Works in three steps: read both settings and the system appearance, choose one value, then
// switch the theme and the window style if the choice differs from the current theme.
void VLNAppDelegate::useCurrentSettingsColorTheme() {
    // Switching the theme or forcing the window style can lead back here, for instance through the
    // root controller's change of interface style. The flag makes such a nested call return at
    // once instead of recursing.
    if (pUseCurrentSettingsColorThemeInProgress_) {
        ns::Log(u"### DEFEATING ENDLESSLOOP");
        return;
    }
    pUseCurrentSettingsColorThemeInProgress_ = true;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    ns::Id light = defaults->objectForKey(VLN_Settings_ColorTheme);
    ns::Log(u"### ### ###");
    bool darkMode = UIScreen_NYXAdditions::isDarkModeOnViewController(nullptr);
    ns::Id dark = defaults->objectForKey(VLN_Settings_DarkTheme);
    ns::Log(u"### DARK MODE AUTOMATION | Dark Mode is %@. Dark theme is %@. Light theme is %@.",
            ns::Id(darkMode ? u"on" : u"off"), dark, light);

    // A value that is no number counts as set, so in dark mode it is chosen and then refused below
    // rather than quietly replaced by the light theme.
    bool darkThemeSet = isThemeNumber(dark) ? dark.integerValue() != 0 : true;
    // With dark mode on, a dark setting of 0 and a light setting of 3, darkThemeSet is false and 3
    // is chosen. With a dark setting of 2 instead, 2 is chosen. With dark mode off the dark
    // setting plays no part.
    ns::Id chosen = darkMode && darkThemeSet ? dark : light;
    auto manager = VLNThemeManager::sharedManager();
    auto current = manager->pCurrentThemeID();
    // The number test comes before integerValue, so a text is never taken for the current theme by
    // its converted value. When the theme is already current, the window style is left alone too.
    if (current && isThemeNumber(chosen) && *current == chosen.integerValue()) {
        ns::Log(u"### COLOR THEME ALREADY SET TO %@", chosen);
    } else {
        ns::Log(u"### CHANGING COLOR THEME TO %@", chosen);
        if (isThemeNumber(chosen)) {
            manager->useThemeWithID(chosen.integerValue());
        } else {
            // The manager's own refusal, for a choice it cannot even be asked about.
            ns::Log(u"Could not find theme with ID '%@'", chosen);
        }
        // There may be no window yet, in which case the theme is still switched and just the style
        // is skipped. The style override exists from iOS 13 on.
        auto window = UIView_NYXAdditions::applicationWindow();
        if (window && UIDevice_NYXAdditions::isIOS13OrNewer()) {
            // A refused choice gives the light style, as does each theme other than the dark one.
            bool darkTheme = isThemeNumber(chosen) && chosen.integerValue() == VLNThemeIDDark;
            window->setOverrideUserInterfaceStyle(darkTheme ? ui::UserInterfaceStyle::Dark : ui::UserInterfaceStyle::Light);
        }
    }
    pUseCurrentSettingsColorThemeInProgress_ = false;
}

void VLNAppDelegate::applicationWillEnterForeground(ui::Application& application) {
    (void)application;
    // The theme is settled before the lock's own foreground step is called.
    useCurrentSettingsColorTheme();
    VLNLockActivation::shared().applicationWillEnterForeground();
}
