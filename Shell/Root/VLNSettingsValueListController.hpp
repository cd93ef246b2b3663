// The app's value list: the choices of a font setting are drawn each in its
// own face; other value lists use the system font.
#pragma once

#include "Platform/UI/Settings/SettingsValueListController.hpp"

class VLNSettingsValueListController : public ui::SettingsValueListController {
public:
    using ui::SettingsValueListController::SettingsValueListController;

    // The point size of the platform's label font.
    static constexpr double cLabelPointSize = 17.0;

protected:
    void configureCell(ui::SettingsCell& cell, std::size_t index) override;
};
