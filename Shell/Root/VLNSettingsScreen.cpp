// The settings screen from the settings bundle.
#include "Shell/Root/VLNSettingsScreen.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/UI/NavigationController.hpp"

namespace VLNSettingsScreen {

// Builds the settings screen in steps that each depend on the one before: find the bundle folder,
// read the root schema from it, make the list, then wrap the list in a navigation container and
// tie both to the settings controller. A failed step ends the run with nullopt, so a returned
// Presentation has all three members assigned.
std::optional<ns::String> settingsFolder() { return ns::Bundle::mainBundle()->pathForResource_ofType(u"Settings", u"bundle"); }

std::optional<Presentation> makePresentation(ns::ErrorPtr* error) {
    auto folder = settingsFolder();
    if (!folder) {
        // The error pointer is optional, so it is tested before being written.
        if (error) *error = ns::Error::errorWithDomain_code_message(ui::SettingsSchemaErrorDomain, ui::SettingsSchemaUnreadableError,
                                                                    u"the app's resources hold no Settings.bundle");
        return std::nullopt;
    }
    auto schema = ui::SettingsSchema::schemaNamed_inFolder(u"Root", *folder, error);
    // The error was already handed to the schema reader, which leaves nothing to add here.
    if (!schema) return std::nullopt;
    Presentation presentation;
    presentation.list = std::make_shared<VLNSettingsListController>(std::move(schema), *folder);
    presentation.navigationController = ui::NavigationController::initWithRootViewController(presentation.list);
    presentation.settingsController = VLNSettingsController::initWithSettingsViewController_andModalViewController(
        presentation.list, presentation.navigationController);
    return presentation;
}

}  // namespace VLNSettingsScreen
