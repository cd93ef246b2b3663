// The app's settings list: the ready-made list with the app's hooks: the
// Done button only when the settings fill the window, rows of the font
// settings drawn in the face they name, the passcode and language panes
// summarised in their rows, the passcode asked before the passcode pane
// opens, web pages named per language, and the current theme's colours
// (again on every theme change while the list is visible). Child panes are of this class too.
#pragma once

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/Settings/SettingsListController.hpp"
#include "Shell/Themes/VLNVisibleThemeObserver.hpp"

// Posted by the root controller when its size classes or interface style change.
inline const ns::String VLNTraitsCollectionDidChangeNotification = u"VLNTraitsCollectionDidChangeNotification";

class VLNSettingsListController : public ui::SettingsListController {
public:
    ns::String className() const override { return u"VLNSettingsListController"; }
    VLNSettingsListController(std::shared_ptr<const ui::SettingsSchema> schema, ns::String folder);
    ~VLNSettingsListController() override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // Stops following theme changes until the list shows again.
    void viewDidDisappear(bool animated) override;

    // Shows the Done button exactly when this list is as wide as the window.
    void updateDoneButton();

    // The point size of the platform's body text style, which the font rows use.
    static constexpr double cBodyPointSize = 17.0;

protected:
    void configureCell(ui::SettingsCell& cell, const ui::SettingsSpecifier& specifier) override;
    std::shared_ptr<ui::SettingsListController> makeChildListController(std::shared_ptr<const ui::SettingsSchema> schema) override;
    std::shared_ptr<ui::SettingsValueListController> makeValueListController(const ui::SettingsSpecifier& specifier) override;
    void openChildPane(const std::shared_ptr<ui::SettingsListController>& child, const ui::SettingsSpecifier& specifier) override;
    ns::String webPageFileName(const ui::SettingsSpecifier& specifier) override;

private:
    void dismissFromDoneButton(const ns::ObjectPtr& sender);

    ns::ObjectPtr traitsToken_;
    VLNVisibleThemeObserver themeObserver_;
};
