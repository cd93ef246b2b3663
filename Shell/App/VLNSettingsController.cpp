// Hidden rows, dependent settings and passcode buttons of the settings screen.
#include "Shell/App/VLNSettingsController.hpp"

#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Font.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/App/VLNShellServices.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

namespace {

// Dictionary languages whose word lists need a newer system.
const char16_t* const kLanguagesNeedingNewerSystem[] = {
    u"VLN_Settings_Lang_VN", u"VLN_Settings_Lang_HU", u"VLN_Settings_Lang_CZ", u"VLN_Settings_Lang_GR",
    u"VLN_Settings_Lang_ar", u"VLN_Settings_Lang_ars", u"VLN_Settings_Lang_hi",
};

}  // namespace

// Only stores the two pointers. The delegate link and the observation are made in the factory
// below, because shared_from_this works only once a shared_ptr owns the object, which is not yet
// so inside a constructor.
VLNSettingsController::VLNSettingsController(ui::SettingsListControllerPtr settingsViewController,
                                             std::shared_ptr<ui::ViewController> modalViewController)
    : pSettingsViewController_(std::move(settingsViewController)), pModalViewController_(std::move(modalViewController)) {}

// Builds a controller that is ready to use: an object made through the constructor alone is
// neither the list's delegate nor told about changed settings.
std::shared_ptr<VLNSettingsController> VLNSettingsController::initWithSettingsViewController_andModalViewController(
    const ui::SettingsListControllerPtr& settingsViewController, const std::shared_ptr<ui::ViewController>& modalViewController) {
    auto controller = std::make_shared<VLNSettingsController>(settingsViewController, modalViewController);
    controller->configureSettingsViewController(settingsViewController);
    ns::NotificationCenter::defaultCenter().addObserver_selector_name_object(
        controller, &VLNSettingsController::settingDidChange, u"settingDidChange:", ui::kAppSettingChanged);
    return controller;
}

// Ends the observation begun in the factory. It passes the raw pointer because shared_from_this
// can no longer yield an owner during destruction.
VLNSettingsController::~VLNSettingsController() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// The list passed in must be the one stored at construction: the delegate and the privacy row are
// set on the parameter, while refreshHiddenObjects works on the stored list.
void VLNSettingsController::configureSettingsViewController(const ui::SettingsListControllerPtr& list) {
    list->setDelegate(std::static_pointer_cast<VLNSettingsController>(shared_from_this()));
    list->setShowPrivacySettings(false);
    refreshHiddenObjects(false);
}

// Starts from an empty set on each call, so a row comes back as soon as its reason to be hidden is
// gone. With the lock on and Touch ID present, for instance, the passcode part hides GroupOff,
// TurnOn and FaceID, and leaves GroupOn, TurnOff, ChangeCode, TouchID, AutoLock and Security.
std::set<ns::String> VLNSettingsController::hiddenKeys() {
    using namespace UIDevice_NYXAdditions;
    std::set<ns::String> hidden;
    if (!isIOS13OrNewer()) hidden.insert(VLN_Settings_DarkTheme);
    if (!isIOS11OrNewer()) hidden.insert(VLN_Settings_TextDrop);
    if (!VLNShellServices::systemSearch().isAvailable()) hidden.insert(VLN_Settings_Spotlight);
    if (!VLNShellServices::dictionary().supportsPredictionMenu()) hidden.insert(VLN_Settings_PredictionMenu);
    if (VLNShellServices::lock().isActivated()) {
        hidden.insert({VLN_Settings_Pass_GroupOff, VLN_Settings_Pass_TurnOn});
        // At most one biometric row stays, with Touch ID asked first; a device with neither loses
        // both.
        if (hasTouchID()) {
            hidden.insert(VLN_Settings_Pass_FaceID);
        } else if (hasFaceID()) {
            hidden.insert(VLN_Settings_Pass_TouchID);
        } else {
            hidden.insert({VLN_Settings_Pass_TouchID, VLN_Settings_Pass_FaceID});
        }
    } else {
        // Without a passcode only the group and button that turn it on remain, whatever biometrics
        // the device has.
        hidden.insert({VLN_Settings_Pass_GroupOn, VLN_Settings_Pass_TurnOff, VLN_Settings_Pass_ChangeCode, VLN_Settings_Pass_TouchID,
                       VLN_Settings_Pass_FaceID, VLN_Settings_Pass_AutoLock, VLN_Settings_Pass_Security});
    }
    if (!isIOS13OrNewer())
        for (const auto* key : kLanguagesNeedingNewerSystem) hidden.insert(key);
    // The extended list offers the dyslexia font, so it is shown only where that font is installed.
    if (ui::Font::fontWithName_size(cVLNExtendedFontProbeName, 10)) {
        // Exactly one of the two font rows is hidden, and the font's licence row comes and goes
        // with the extended one. The probe's size does not matter, as the result is only tested
        // for null.
        hidden.insert(VLN_Settings_FontFace);
    } else {
        hidden.insert({VLN_Settings_FontFaceExtended, cOpenDyslexicLicense});
    }
    return hidden;
}

void VLNSettingsController::refreshHiddenObjects(bool animated) {
    pSettingsViewController_->setHiddenKeys_animated(hiddenKeys(), animated);
}

// The notification's object is the key of the changed setting, and the new value is read from the
// defaults, so it must be stored before the notification is posted.
void VLNSettingsController::settingDidChange(const ns::Notification& notification) {
    auto key = notification.object().stringValue().value_or(ns::String());
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (key == VLN_Settings_PredictionMenu) {
        // The two typing aids exclude each other; the screen shows the switched row when it redraws.
        if (defaults->boolForKey(VLN_Settings_PredictionMenu)) defaults->setBool_forKey(false, VLN_Settings_AutoCorrect);
    } else if (key == VLN_Settings_AutoCorrect) {
        if (defaults->boolForKey(VLN_Settings_AutoCorrect)) defaults->setBool_forKey(false, VLN_Settings_PredictionMenu);
    } else if (key == VLN_Settings_Spotlight) {
        VLNShellServices::systemSearch().activationChanged();
    } else if (key == VLN_Settings_FontFaceExtended) {
        // Readers of the editor font watch only the basic key: hand the pick on under it.
        if (auto face = defaults->stringForKey(VLN_Settings_FontFaceExtended)) defaults->setObject_forKey(ns::Id(*face), VLN_Settings_FontFace);
        // The face is stored before the notification goes out, so observers that read the basic
        // key find the new one. This method receives that second notification too, but has no
        // branch for the basic key, so the hand-over ends after one round.
        defaults->synchronize();
        ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(ui::kAppSettingChanged, ns::Id(VLN_Settings_FontFace),
                                                                                     notification.userInfo());
    } else if (key.hasPrefix(cVLN_Settings_LangPrefix)) {
        // The prefix "VLN_Settings_Lang" takes in the dictionaries (VLN_Settings_Lang_DE) as well
        // as the word databases (VLN_Settings_LangExt_DE).
        languageDidChange(notification);
    }
}

void VLNSettingsController::languageDidChange(const ns::Notification& notification) {
    pSettingsViewController_->reloadData();
    auto key = notification.object().stringValue().value_or(ns::String());
    ns::Log(u"Setting '%@' to '%@' ", key, notification.userInfo().objectForKey(key));
    // No language is named, whichever switch was moved; the key and its value serve only the log
    // line above.
    VLNShellServices::dictionary().setLanguage(std::nullopt);
}

void VLNSettingsController::settingsViewControllerDidEnd(ui::SettingsListController&) {
    // A controller made without a modal screen is allowed; there is then nothing to close.
    if (pModalViewController_) pModalViewController_->dismissViewControllerAnimated_completion(true, nullptr);
}

void VLNSettingsController::settingsViewController_buttonTappedForSpecifier(ui::SettingsListController&,
                                                                            const ui::SettingsSpecifier& specifier) {
    bool flag = false;
    if (specifier.key == VLN_Settings_Pass_TurnOff) {
        flag = false;
    } else if (specifier.key == VLN_Settings_Pass_TurnOn || specifier.key == VLN_Settings_Pass_ChangeCode) {
        // Turning the passcode on and changing it take the same path, so the lock is asked to
        // activate even when it is already active.
        flag = true;
    } else {
        // Buttons with another key are left alone, without touching the lock or reloading the
        // list.
        return;
    }
    // The lock goes first, then the system search learns the same flag, then the list redraws. The
    // hidden rows are not recomputed in this method; that takes a call to refreshHiddenObjects on
    // the controller handed over here.
    VLNShellServices::lock().activate_withSettingsController(flag, std::static_pointer_cast<VLNSettingsController>(shared_from_this()));
    VLNShellServices::systemSearch().passcodeLockChanged(flag);
    pSettingsViewController_->reloadData();
}
