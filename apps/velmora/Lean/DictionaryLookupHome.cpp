/*
 * Gives a dictionary lookup a throwaway home and sets up the shared dictionary in it. VolatileHome
 * redirects the process-wide sandbox and settings for as long as it lives, so it has to exist
 * before a language is activated and outlast the lookup. Activation then writes the language
 * switches to the settings, points the shared dictionary at its database folder and checks that
 * the language took hold.
 */
#include "apps/velmora/Lean/DictionaryLookupHome.hpp"

#include "apps/velmora/Host.hpp"

#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Services/TextChecker/TextChecker.hpp"
#include "Platform/UI/Device.hpp"

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace velmora {

namespace fs = std::filesystem;

// Switches the home only after each copy has succeeded. On failure the constructor still
// completes, with error_ set and the original home in place, so callers must check error() before
// going on.
VolatileHome::VolatileHome() : original_(ns::Sandbox::home()) {
    std::string pattern = (fs::temp_directory_path() / "velmora-dict-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        error_ = "cannot make a temporary folder";
        return;
    }
    folder_ = pattern;
    const fs::path from = fs::path(ns::Sandbox::libraryPath().UTF8String());
    const fs::path to = fs::path(folder_) / "Library";
    std::error_code failure;
    fs::create_directories(to, failure);
    for (const char* item : {"Preferences", "LearnedWords.txt", "cVLNDictionaryCorpusPersistenceID"}) {
        // A home that lacks one of these items is fine; the copy simply goes without it.
        if (!fs::exists(from / item)) continue;
        fs::copy(from / item, to / item, fs::copy_options::recursive, failure);
        if (failure) {
            error_ = "cannot copy the home's " + std::string(item) + ": " + failure.message();
            return;
        }
    }
    ns::Sandbox::setHome(ns::String(folder_));
    ns::Sandbox::createFolders();
    // The reset follows the change of home, so that settings read from here on come from the copy
    // and not from an object made for the real home.
    ns::UserDefaults::resetStandardUserDefaults();
    svc::TextChecker::setLearnedWordsPath("");
}

// Runs after a failed copy too, since the constructor returned normally. The process state is put
// back before the folder is removed, so nothing is directed at a folder that is already gone.
VolatileHome::~VolatileHome() {
    ns::Sandbox::setHome(original_);
    ns::UserDefaults::resetStandardUserDefaults();
    svc::TextChecker::setLearnedWordsPath("");
    VLNDictionaryCorpus::resetInstance();
    std::error_code ignored;
    // The folder name is empty when the temporary folder could not be made, and then there is
    // nothing to remove.
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

bool useDictionaryDevice(const std::string& name) {
    ui::DeviceProfile profile = ui::DeviceProfile::phone();
    if (name == "pad") {
        profile = ui::DeviceProfile::tablet();
        profile.modelIdentifier = u"iPad7,5";  // a tablet that is not one of the large ones
    } else if (name == "pad-pro") {
        profile = ui::DeviceProfile::tablet();
    } else if (name != "phone") {
        // An unknown name returns before setProfile, so the current device stays as it was.
        return false;
    }
    ui::Device::setProfile(profile);
    return true;
}

namespace {

// The copy's settings are thrown away with it, and every set rewrites and
// flushes their file (tens of ms each on a busy disk): a value nothing stored
// overrides is registered instead, and is seen the same way for the command.
void settle(ns::UserDefaults& defaults, const ns::Id& value, const ns::String& key) {
    // A stored value takes precedence over a registered default. If the copied settings already
    // store another current language, registering the new one would have no effect, so that case
    // needs a real set.
    if (defaults.persistentValues().objectForKey(key).isNil())
        defaults.registerDefaults(ns::Dictionary{{key, value}});
    else
        defaults.setObject_forKey(value, key);
}

ns::String wordDatabaseFolder(const std::string& databases) {
    return databases.empty() ? ns::Bundle::mainBundle()->resourcePath() : ns::String(databases);
}

}  // namespace

void loadSpellingDictionaryWhile(const std::string& language, const std::string& databases,
                                 const std::function<void()>& meanwhile) {
    // The folder set first, as activateDictionaryLanguage would set it (it
    // then leaves it): setting it waits for a dictionary being loaded and
    // would drop it.
    VLNDictionary::getInstance()->setWordDatabaseFolder(wordDatabaseFolder(databases));
    // The answer is dropped, as the call is made for the loading it causes. The jthread joins when
    // this function ends, also if `meanwhile` throws, so the captured reference to `language`
    // stays valid throughout.
    const std::jthread loading([&language] { svc::TextChecker::isLanguageAvailable(ns::String(language)); });
    meanwhile();
}

std::optional<std::string> activateDictionaryLanguage(const std::string& name, const std::string& databases) {
    const auto& supported = VLNDictionary::getListOfSupportedLanguages();
    const ns::String language(name);
    // Checked before any setting is touched, so an unknown name leaves settings and dictionary
    // unchanged.
    if (std::find(supported.begin(), supported.end(), language) == supported.end()) return "unknown language: " + name;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    settle(*defaults, ns::Id(true), VLNDictionary::standardSettingKey(language));
    const ns::String folder = wordDatabaseFolder(databases);
    const ns::String databaseFile =
        folder.stringByAppendingPathComponent(VLNExtendedDictionary::databaseFileNameForLanguage(language));
    const bool hasDatabase = ns::FileManager::defaultManager().fileExistsAtPath(databaseFile);
    // The extended switch follows the presence of the database file, so a language without one is
    // looked up with the standard sources alone. Some languages may have no such key, and then
    // nothing is set.
    if (auto key = VLNDictionary::extendedSettingKey(language)) settle(*defaults, ns::Id(hasDatabase), *key);
    settle(*defaults, ns::Id(language), VLNDictionary::currentLanguageSettingKey());

    auto dictionary = VLNDictionary::getInstance();
    if (dictionary->wordDatabaseFolder() != folder) dictionary->setWordDatabaseFolder(folder);
    dictionary->setLanguage(language);
    // Read back from the dictionary, because a refused language would otherwise go unnoticed and
    // lookups would run in the former one.
    if (dictionary->getCurrentLanguage() != language) return "cannot make " + name + " the current language";
    // A damaged database would leave the lookup with half its sources.
    if (hasDatabase && (!dictionary->pExtendedDictionary() || !dictionary->pExtendedDictionary()->isOpen()))
        return "damaged word database: " + std::string(databaseFile.UTF8String());
    return std::nullopt;
}

}  // namespace velmora
