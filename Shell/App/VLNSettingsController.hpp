// The app's delegate of the settings screen, one per presentation: it hides
// the rows that do not apply (system version, biometrics, system search,
// prediction support, passcode state, installed fonts), keeps dependent
// settings in step when one changes, starts the app lock's set-up or removal
// from the passcode buttons, and closes the screen when the user is done.
//
// Example (the root controller's settings button):
//   auto navigation = VLNSettingsScreen::makeNavigationController(&error);
//   pSettingsController = VLNSettingsController::initWithSettingsViewController_andModalViewController(
//       std::static_pointer_cast<ui::SettingsListController>(navigation->topViewController()), navigation);
#pragma once

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/Settings/SettingsListController.hpp"

#include <set>

class VLNSettingsController final : public ns::Object, public ui::SettingsListControllerDelegate {
public:
    // Stores both, configures the list and observes "kAppSettingChanged" from any sender.
    static std::shared_ptr<VLNSettingsController> initWithSettingsViewController_andModalViewController(
        const ui::SettingsListControllerPtr& settingsViewController, const std::shared_ptr<ui::ViewController>& modalViewController);
    ~VLNSettingsController() override;

    ui::SettingsListControllerPtr pSettingsViewController() const { return pSettingsViewController_; }
    std::shared_ptr<ui::ViewController> pModalViewController() const { return pModalViewController_; }

    // Makes itself the list's delegate, never shows the privacy row, hides rows (not animated).
    void configureSettingsViewController(const ui::SettingsListControllerPtr& list);
    // Recomputes the hidden rows and hands the whole set to the list.
    void refreshHiddenObjects(bool animated);
    // The rows to hide on this device now.
    static std::set<ns::String> hiddenKeys();

    void settingDidChange(const ns::Notification& notification);
    void languageDidChange(const ns::Notification& notification);

    void settingsViewControllerDidEnd(ui::SettingsListController& sender) override;
    void settingsViewController_buttonTappedForSpecifier(ui::SettingsListController& sender,
                                                         const ui::SettingsSpecifier& specifier) override;

    VLNSettingsController(ui::SettingsListControllerPtr settingsViewController, std::shared_ptr<ui::ViewController> modalViewController);

private:
    ui::SettingsListControllerPtr pSettingsViewController_;
    std::shared_ptr<ui::ViewController> pModalViewController_;
};
