// Making the settings screen: the navigation container
// ("VLNSettingsNavigationViewController") with the app's list of the root
// schema on top, from the settings bundle among the app's resources
// ("Settings.bundle": the schema files and their string tables).
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Shell/App/VLNSettingsController.hpp"
#include "Shell/Root/VLNSettingsListController.hpp"

namespace ui {
class NavigationController;
}

namespace VLNSettingsScreen {

// The folder of the settings bundle; nil when the app has none.
std::optional<ns::String> settingsFolder();

struct Presentation {
    std::shared_ptr<ui::NavigationController> navigationController;
    std::shared_ptr<VLNSettingsListController> list;
    std::shared_ptr<VLNSettingsController> settingsController;  // keep it for as long as the screen is shown
};

// The container with its list and the app's delegate; nil and why when the
// settings bundle or its root schema cannot be read.
std::optional<Presentation> makePresentation(ns::ErrorPtr* error);

}  // namespace VLNSettingsScreen
