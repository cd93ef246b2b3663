// "velmora themes": the five colour themes, the one the settings pick for a
// light or dark appearance, and each theme's 52 values.
#include "App/AppStart.hpp"
#include "apps/velmora/Host.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Themes/VLNThemeDescription.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace velmora {

namespace {

// Shared by `themes` and `themes show`: list reads appearance, show reads themeID, and both read
// json.
struct ThemesArgs {
    std::string appearance;
    ns::Integer themeID = 0;
    bool json = false;
};

// Leaving the option out gives Unspecified. Other words do not get this far from the command line,
// as the parser accepts only light and dark.
ui::UserInterfaceStyle appearanceStyle(const std::string& name) {
    if (name == "light") return ui::UserInterfaceStyle::Light;
    if (name == "dark") return ui::UserInterfaceStyle::Dark;
    return ui::UserInterfaceStyle::Unspecified;
}

// Shows a setting as it is stored: a number stays a number, an unset one becomes null, and a value
// of another kind is given as its description text.
nlohmann::json settingJSON(const ns::String& key) {
    auto value = ns::UserDefaults::standardUserDefaults()->objectForKey(key);
    if (value.isNumber()) return value.integerValue();
    if (value.isNil()) return nullptr;
    return value.description().UTF8String();
}

int list(const ThemesArgs& args) {
    // Comes before the manager is asked, so that the current theme read below is the pick for this
    // appearance.
    startThemes(appearanceStyle(args.appearance));
    auto manager = VLNThemeManager::sharedManager();
    // May hold no value. The comparisons below are then false for each theme, so none is marked as
    // current, and the chosen id is null.
    auto current = manager->pCurrentThemeID();
    if (args.json) {
        auto themes = nlohmann::json::array();
        for (const auto& [themeID, theme] : manager->pRegisteredThemes())
            themes.push_back({{"id", themeID}, {"name", VLNThemeDescription::themeName(themeID)}, {"current", current == themeID}});
        // Puts the result next to what it can be checked against: the theme picked, the appearance
        // in force and the two stored settings. Both branches of the id are wrapped as JSON
        // because a conditional needs one common type.
        nlohmann::json chosen = {{"id", current ? nlohmann::json(*current) : nlohmann::json(nullptr)},
                                 {"appearance", UIScreen_NYXAdditions::isDarkModeOnViewController(nullptr) ? "dark" : "light"},
                                 {"colorTheme", settingJSON(VLN_Settings_ColorTheme)},
                                 {"darkTheme", settingJSON(VLN_Settings_DarkTheme)}};
        std::cout << nlohmann::json{{"themes", themes}, {"chosen", chosen}}.dump() << "\n";
        return 0;
    }
    // The mark and the blanks are both two characters wide, so the IDs line up: with theme 1
    // current, its line starts with "* 1" and that of theme 0 with "  0".
    for (const auto& [themeID, theme] : manager->pRegisteredThemes())
        std::cout << (current == themeID ? "* " : "  ") << themeID << " " << VLNThemeDescription::themeName(themeID) << "\n";
    return 0;
}

// Prints one theme by its ID, whether or not it is the current one, so the appearance is left
// unspecified and --appearance is not read.
int show(const ThemesArgs& args) {
    startThemes(ui::UserInterfaceStyle::Unspecified);
    const auto& themes = VLNThemeManager::sharedManager()->pRegisteredThemes();
    auto found = themes.find(args.themeID);
    // The parser checks only that the ID is a whole number. One that is not registered, such as
    // -1, ends here before anything is printed.
    if (found == themes.end()) return fail("themes: no theme with ID " + std::to_string(args.themeID));
    auto properties = found->second->properties();
    if (args.json) {
        // An array and not an object keyed by name: nlohmann::json would sort an object's keys,
        // and the order of properties() would be lost.
        auto object = nlohmann::json::array();
        for (const auto& property : properties)
            object.push_back({{"name", property.name}, {"value", VLNThemeDescription::valueText(property.value)}});
        std::cout << nlohmann::json{{"id", args.themeID}, {"name", VLNThemeDescription::themeName(args.themeID)},
                                    {"properties", object}}.dump()
                  << "\n";
        return 0;
    }
    for (const auto& property : properties) std::cout << property.name << " " << VLNThemeDescription::valueText(property.value) << "\n";
    return 0;
}

void registerThemesCommands(CLI::App& app, HostContext& context) {
    auto* themes = app.add_subcommand("themes", "The colour themes: the one the settings pick, and each theme's values");
    // Owned jointly by the callbacks, because the parser and the later action use it after this
    // function has returned.
    auto args = std::make_shared<ThemesArgs>();
    themes->add_option("--appearance", args->appearance, "The system appearance to pick for (default: the device's)")
        ->check(CLI::IsMember({"light", "dark"}));
    themes->add_flag("--json", args->json, "Print {themes: [{id, name, current}], chosen: {id, appearance, colorTheme, darkTheme}}");
    // Also called when `show` is given, so the list is chosen only if no subcommand was parsed.
    // Otherwise it could replace the action that show sets.
    themes->callback([&context, args, themes] {
        if (themes->get_subcommands().empty()) context.action = [args] { return list(*args); };
    });
    auto* showCommand = themes->add_subcommand("show", "A theme's 52 values in declaration order (colours as #RRGGBBAA or nil)");
    showCommand->add_option("ID", args->themeID, "Theme ID (0 Default, 1 Dark, 2 Sepia, 3 Blueberry, 4 GreenParrot)")->required();
    showCommand->add_flag("--json", args->json, "Print {id, name, properties: [{name, value}]}");
    showCommand->callback([&context, args] { context.action = [args] { return show(*args); }; });
}

// Constructing this object passes on the group's name and its register function, which nothing
// else here calls.
CommandGroup themesCommandsGroup("themes", registerThemesCommands);

}  // namespace

}  // namespace velmora
