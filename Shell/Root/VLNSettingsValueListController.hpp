// The app's value list: the choices of a font setting are drawn each in its
// own face; other value lists use the system font. Rows and list take the
// current theme's colours, again on every theme change while visible.
#pragma once

#include "Platform/UI/Settings/SettingsValueListController.hpp"
#include "Shell/Themes/VLNVisibleThemeObserver.hpp"

class VLNSettingsValueListController : public ui::SettingsValueListController {
public:
    using ui::SettingsValueListController::SettingsValueListController;

    // The point size of the platform's label font.
    static constexpr double cLabelPointSize = 17.0;

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    void configureCell(ui::SettingsCell& cell, std::size_t index) override;

private:
    VLNVisibleThemeObserver themeObserver_;
};
