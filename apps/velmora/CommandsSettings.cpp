// "velmora settings": the registered settings with their values, and
// changes made the way the settings screen makes them.
#include "App/AppStart.hpp"
#include "apps/velmora/Host.hpp"

#include "Platform/Foundation/Services/PropertyListJSON.hpp"
#include "Shell/Root/VLNSettingsEditing.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace velmora {

namespace {

// Lists, reads, changes and resets the app's settings from the command line. The parser fills one
// shared SettingsArgs record, and a subcommand's callback only stores an action in the
// HostContext. When that action runs, it calls startSettings() first and then the command's
// function with the record. The functions work through VLNSettingsEditing and return 0, or the
// result of fail() when a key is unknown or a change is refused.
struct SettingsArgs {
    std::string key;
    std::string value;
    bool json = false;
};

// A value without a JSON form becomes the word null, so the result can still be parsed by list and
// printed by get.
std::string jsonText(const ns::Id& value) { return ns::JSONTextFromPropertyList(value).value_or("null"); }

int list(const SettingsArgs& args) {
    auto entries = VLNSettingsEditing::registeredSettings();
    if (args.json) {
        auto array = nlohmann::json::array();
        for (const auto& entry : entries) {
            // The JSON text is parsed back before it is nested, so a number appears as 12 and not
            // as the string "12".
            array.push_back({{"key", entry.key.UTF8String()},
                             {"value", nlohmann::json::parse(jsonText(entry.value))},
                             {"type", VLNSettingsEditing::kindName(entry.kind)},
                             {"source", entry.isUserValue ? "user" : "default"}});
        }
        std::cout << array.dump() << "\n";
        return 0;
    }
    for (const auto& entry : entries)
        std::cout << entry.key.UTF8String() << " = " << jsonText(entry.value) << " (" << (entry.isUserValue ? "user" : "default") << ")\n";
    return 0;
}

int get(const SettingsArgs& args) {
    auto entry = VLNSettingsEditing::entryForKey(ns::String(args.key));
    if (!entry) return fail("settings: unknown key " + args.key);
    std::cout << jsonText(entry->value) << "\n";
    return 0;
}

void registerSettingsCommands(CLI::App& app, HostContext& context) {
    auto* settings = app.add_subcommand("settings", "The app's settings: list, read, change and reset them");
    settings->require_subcommand(1);
    // The options write into this record's fields and the stored action reads them later, after
    // this function has returned. The shared pointer in the lambdas keeps it alive until then.
    auto args = std::make_shared<SettingsArgs>();
    auto add = [&](const char* name, const char* help, std::function<int(const SettingsArgs&)> run) {
        auto* sub = settings->add_subcommand(name, help);
        sub->callback([&context, args, run] {
            context.action = [args, run] {
                startSettings();
                return run(*args);
            };
        });
        return sub;
    };
    add("list", "Every registered setting with its value and source (default or user), sorted by key", list)
        ->add_flag("--json", args->json, "Print a JSON array of {key, value, type, source}");
    add("get", "The setting's value as JSON", get)->add_option("KEY", args->key, "Setting key")->required();
    auto* set = add("set", "Change a setting as the settings screen does (dependent settings follow)", [](const SettingsArgs& a) {
        // A returned text is the reason for a refusal; no text means the change was made.
        if (auto problem = VLNSettingsEditing::setSetting(a.key, a.value)) return fail("settings: " + *problem);
        return 0;
    });
    set->add_option("KEY", args->key, "Setting key")->required();
    set->add_option("VALUE", args->value, "yes/no for switches, a number, or text")->required();
    add("reset", "Remove the user's value: the default applies again", [](const SettingsArgs& a) {
        if (auto problem = VLNSettingsEditing::resetSetting(a.key)) return fail("settings: " + *problem);
        return 0;
    })->add_option("KEY", args->key, "Setting key")->required();
}

CommandGroup settingsCommandsGroup("settings", registerSettingsCommands);

}  // namespace

}  // namespace velmora
