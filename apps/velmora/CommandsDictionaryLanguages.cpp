// "velmora dict languages|language set|accents": the dictionary's languages
// (supported, activated, best and current, with their display names), the
// choice of the current language, and the accented spellings of a word.
#include "apps/velmora/Host.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>

namespace velmora {

namespace {

using nlohmann::json;

// Reports on the dictionary's languages through the VLNDictionary facade and changes the current
// one. Registration only sets up parsing: each subcommand's callback stores an action in the host
// context, and the work is done when that action runs. A language id given by the user is checked
// against the supported list first. Then startedDictionary brings the facade to its started state,
// which has to happen before languages are read or set. Refused input ends in fail with a message.
constexpr ns::Integer cMaximumWordLength = 43;

// The facade as the app starts it: the best language switched on by default,
// then the stored current language.
std::shared_ptr<VLNDictionary> startedDictionary() {
    auto dictionary = VLNDictionary::getInstance();
    // Has to come before retrieveCurrentLanguage, so that the best language's switch has its
    // default when the stored choice is read. It is only a default: a value stored under the same
    // key takes precedence.
    ns::UserDefaults::standardUserDefaults()->registerDefaults(
        {{VLNDictionary::standardSettingKey(dictionary->getBestSupportedLanguage()), true}});
    dictionary->retrieveCurrentLanguage();
    VLNDictionary::registerServices();
    return dictionary;
}

// Compares whole ids, so the region counts: de does not match a list entry de_DE.
bool isSupported(const std::string& language) {
    const auto& supported = VLNDictionary::getListOfSupportedLanguages();
    return std::find(supported.begin(), supported.end(), ns::String(language)) != supported.end();
}

std::string named(const ns::String& id) {
    return id.UTF8String() + " (" + VLNDictionary::getRealNameOfLanguage(id).UTF8String() + ")";
}

int languages(bool asJson) {
    auto dictionary = startedDictionary();
    const auto activated = dictionary->getListOfActivatedLanguages();
    const ns::String best = dictionary->getBestSupportedLanguage(), current = dictionary->getCurrentLanguage();
    if (asJson) {
        json out{{"supported", json::array()}, {"activated", json::array()}, {"best", best.UTF8String()},
                 {"current", current.UTF8String()}, {"names", json::object()}};
        for (const auto& id : VLNDictionary::getListOfSupportedLanguages()) out["supported"].push_back(id.UTF8String());
        for (const auto& id : activated) out["activated"].push_back(id.UTF8String());
        // The two lists may overlap; since names is an object keyed by id, a language in both is
        // written twice with the same value and appears once.
        for (const auto& list : {VLNDictionary::getListOfSupportedLanguages(), activated})
            for (const auto& id : list) out["names"][id.UTF8String()] = VLNDictionary::getRealNameOfLanguage(id).UTF8String();
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    std::cout << "current: " << named(current) << "\n" << "best: " << named(best) << "\n" << "activated:";
    for (const auto& id : activated) std::cout << " " << id.UTF8String();
    std::cout << "\n";
    for (const auto& id : VLNDictionary::getListOfSupportedLanguages()) std::cout << named(id) << "\n";
    return 0;
}

// The switch is written before setLanguage is called, so the language is already on when it
// becomes current. The id printed is read back from the facade, not echoed from the argument.
int setLanguage(const std::string& language) {
    if (!isSupported(language)) return fail("unknown language: " + language);
    auto dictionary = startedDictionary();
    ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, VLNDictionary::standardSettingKey(ns::String(language)));
    dictionary->setLanguage(ns::String(language));
    std::cout << dictionary->getCurrentLanguage().UTF8String() << "\n";
    return 0;
}

struct AccentOptions {
    std::string word, language;
    bool json = false;
};

int accents(const AccentOptions& o) {
    if (!isSupported(o.language)) return fail("unknown language: " + o.language);
    const ns::String word(o.word);
    if (word.length() == 0) return fail("empty word");
    // The length is that of the ns::String, not of the UTF-8 bytes: Müller counts 6 although it
    // takes 7 bytes. A word of exactly 43 passes, one of 44 is refused.
    if (word.length() > cMaximumWordLength)
        return fail("word longer than " + std::to_string(cMaximumWordLength) + " characters");
    const auto found = startedDictionary()->diacriticSuggestionsFor_withLanguage(word, ns::String(o.language));
    if (o.json) {
        // With no spellings found this prints [] and the plain form prints nothing; both still
        // return 0.
        json out = json::array();
        for (const auto& w : found) out.push_back(w.UTF8String());
        std::cout << out.dump(2) << "\n";
    } else {
        for (const auto& w : found) std::cout << w.UTF8String() << "\n";
    }
    return 0;
}

void registerDictionaryLanguageCommands(CLI::App& app, HostContext& context) {
    CLI::App* dict = dictCommand(app);

    // The parser writes into these values after this function has returned, so they live in shared
    // pointers. The callback and the action each hold a copy, which keeps the values alive until
    // the command has run.
    auto asJson = std::make_shared<bool>(false);
    auto* list = dict->add_subcommand("languages", "Print the supported, activated, best and current languages");
    list->add_flag("--json", *asJson, "Print them as JSON (supported, activated, best, current, names)");
    list->callback([&context, asJson] { context.action = [asJson] { return languages(*asJson); }; });

    auto* language = dict->add_subcommand("language", "Choose the dictionary's current language");
    language->require_subcommand(1);
    auto chosen = std::make_shared<std::string>();
    auto* set = language->add_subcommand("set", "Make a language current, switching it on; prints its id");
    set->add_option("LANGUAGE", *chosen, "Language id (de_DE, en_GB, hi, …)")->required();
    set->callback([&context, chosen] { context.action = [chosen] { return setLanguage(*chosen); }; });

    auto o = std::make_shared<AccentOptions>();
    auto* accented = dict->add_subcommand("accents", "Print the accented spellings of a word, best first");
    accented->add_option("WORD", o->word, "The word as typed (Muller, coeur)")->required();
    accented->add_option("--language", o->language, "Language id")->required();
    accented->add_flag("--json", o->json, "Print them as a JSON array");
    accented->callback([&context, o] { context.action = [o] { return accents(*o); }; });
}

// Constructing this object hands the registration function over; nothing in the file calls it
// directly.
CommandGroup dictionaryLanguageCommandsGroup("dict-languages", registerDictionaryLanguageCommands);

}  // namespace

}  // namespace velmora
