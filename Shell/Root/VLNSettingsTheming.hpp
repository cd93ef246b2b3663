// The current theme on the settings screens: their rows take the theme's cell
// colours (group titles its section header colour) and the lists the grouped
// table background; without a theme the platform's defaults stay.
#pragma once

#include "Platform/UI/Settings/SettingsListController.hpp"

namespace VLNSettingsTheming {

void colourCell(ui::SettingsCell& cell);
void colourList(ui::ViewController& list);

}  // namespace VLNSettingsTheming
