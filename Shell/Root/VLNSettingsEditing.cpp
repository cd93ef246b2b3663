// Listing and changing the registered settings outside the screen's rows.
#include "Shell/Root/VLNSettingsEditing.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Root/VLNSettingsScreen.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace VLNSettingsEditing {

namespace {

// The app lock's settings change only together with the passcode.
const ns::String cPasscodePrefix = u"VLN_Settings_Pass_";

// The kind follows the type of the registered default, not of a value the user stored, so text for
// a key is parsed the same way whatever is stored under it. Signed and unsigned integers share one
// kind, and every type not listed here is handled as a string.
Kind kindOf(const ns::Id& registered) {
    switch (registered.kind()) {
    case ns::Id::Kind::Bool: return Kind::Bool;
    case ns::Id::Kind::Int64:
    case ns::Id::Kind::UInt64: return Kind::Integer;
    case ns::Id::Kind::Double: return Kind::Number;
    default: return Kind::String;
    }
}

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Bool: return "bool";
    case Kind::Integer: return "integer";
    case Kind::Number: return "number";
    case Kind::String: return "string";
    }
    // Reached only by a value outside the four enumerators; it gives every path a result.
    return "string";
}

std::vector<Entry> registeredSettings() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    const auto stored = defaults->persistentValues();
    std::vector<Entry> entries;
    // Only registered keys are walked, so a stored key that was never registered is not listed.
    // The effective value comes from the defaults, while the stored values only decide
    // isUserValue: a user value equal to the default still counts as the user's.
    for (const auto& [key, registered] : defaults->registeredValues())
        entries.push_back({key, defaults->objectForKey(key), kindOf(registered), !stored.objectForKey(key).isNil()});
    return entries;  // the dictionary is sorted by key
}

std::optional<Entry> entryForKey(const ns::String& key) {
    for (auto& entry : registeredSettings())
        if (entry.key == key) return entry;
    return std::nullopt;
}

// The reason is written only on failure and must not be null, since it is assigned without a
// check.
std::optional<ns::Id> valueForText(const Entry& entry, const std::string& text, std::string* reason) {
    switch (entry.kind) {
    case Kind::Bool: {
        const std::string word = lowercased(text);
        if (word == "yes" || word == "true" || word == "1") return ns::Id(true);
        if (word == "no" || word == "false" || word == "0") return ns::Id(false);
        *reason = "takes yes or no";
        return std::nullopt;
    }
    case Kind::Integer:
    case Kind::Number: {
        ns::Integer number = 0;
        // The end pointer must reach the end of the text, so "12" gives 12 but "12px" stops at the
        // "p" and is refused. Leading spaces and a plus sign are refused too, and a number too
        // large for the type reports a problem instead of wrapping.
        auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (problem != std::errc() || end != text.data() + text.size() || text.empty()) {
            *reason = "takes an integer";
            return std::nullopt;
        }
        return ns::Id(number);
    }
    case Kind::String: break;
    }
    return ns::Id(ns::String(text));
}

// The checks run from key to lock to value, and each returns before anything is changed. The value
// then goes through the settings screen's list rather than straight to the defaults, and the
// defaults are synchronized only once the list has accepted it.
std::optional<std::string> setSetting(const std::string& key, const std::string& text) {
    auto entry = entryForKey(ns::String(key));
    if (!entry) return "unknown key " + key;
    if (entry->key.hasPrefix(cPasscodePrefix)) return key + " belongs to the app lock: use velmora lock";
    std::string reason;
    auto value = valueForText(*entry, text, &reason);
    if (!value) return key + " " + reason;
    ns::ErrorPtr error;
    auto screen = VLNSettingsScreen::makePresentation(&error);
    if (!screen) return error->localizedDescription().UTF8String();
    if (auto refused = screen->list->setSettingValue_forKey(*value, entry->key)) return refused->localizedDescription().UTF8String();
    ns::UserDefaults::standardUserDefaults()->synchronize();
    return std::nullopt;
}

// Succeeds for every registered key, also one without a user value. It works on the defaults
// directly and needs no settings screen.
std::optional<std::string> resetSetting(const std::string& key) {
    auto entry = entryForKey(ns::String(key));
    if (!entry) return "unknown key " + key;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(entry->key);
    defaults->synchronize();
    return std::nullopt;
}

void registerSettingStep() {
    ui::testing::StepVerb verb;
    verb.check = [](const ns::String& argument) -> std::optional<ns::String> {
        if (argument.componentsSeparatedByString(u" ").size() < 2) return ns::String(u"setting needs a key and a value");
        return std::nullopt;
    };
    verb.run = [](ui::testing::StepSession&, const ns::String& argument) -> std::optional<ns::String> {
        const std::string text = argument.UTF8String();
        // Only the first space separates key from value, so "Name two words" sets Name to "two
        // words". This relies on the check above: without a space, npos + 1 wraps to 0 and the
        // whole argument would serve as both key and value.
        const auto space = text.find(' ');
        if (auto problem = setSetting(text.substr(0, space), text.substr(space + 1))) return ns::String(*problem);
        return std::nullopt;
    };
    ui::testing::StepScript::registerVerb(u"setting", std::move(verb));
}

}  // namespace VLNSettingsEditing
