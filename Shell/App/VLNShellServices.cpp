// The registry of the shell's services and their stand-ins.
#include "Shell/App/VLNShellServices.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"

namespace {

// A language id of the dictionary from a preferred language ("de-DE", "de_DE", "de").
std::optional<ns::String> dictionaryLanguageFor(const ns::String& preferred) {
    ns::String wanted = preferred.stringByReplacingOccurrencesOfString_withString(u"-", u"_");
    for (const auto& language : cVLNSettingsLanguages)
        if (wanted == ns::String(language.languageId)) return ns::String(language.languageId);
    // Without an exact id, only the part before the first underscore counts: if the table has no
    // "de_AT", the prefix is "de", and the first entry that is "de" or starts with "de_" wins, so
    // table order decides between regional variants. The added underscore stops a longer code that
    // merely begins with the same letters from matching.
    ns::String prefix = wanted.componentsSeparatedByString(u"_").front();
    for (const auto& language : cVLNSettingsLanguages) {
        ns::String id(language.languageId);
        if (id == prefix || id.hasPrefix(prefix.stringByAppendingString(u"_"))) return id;
    }
    return std::nullopt;
}

// An empty result means the id is not in the table, and the callers below use it as their test for
// a known language. The id must already have the table's spelling, since hyphens are not replaced
// here.
std::optional<ns::String> keyForLanguage(const ns::String& languageId) {
    for (const auto& language : cVLNSettingsLanguages)
        if (languageId == ns::String(language.languageId)) return ns::String(language.key);
    return std::nullopt;
}

}  // namespace

ns::String VLNSettingsDictionaryServices::getBestSupportedLanguage() const {
    // The user's order outranks the quality of the match: a prefix match for the first preferred
    // language is taken before an exact match for the second.
    for (const auto& preferred : ns::Bundle::preferredLanguages())
        if (auto language = dictionaryLanguageFor(preferred)) return *language;
    // This id must stay in cVLNSettingsLanguages, because setLanguage dereferences the key it
    // looks up for the result without checking it.
    return u"en_US";
}

ns::String VLNSettingsDictionaryServices::retrieveCurrentLanguage() {
    auto stored = ns::UserDefaults::standardUserDefaults()->stringForKey(VLN_Settings_Dic_CurrentLanguage);
    // A stored id that the table does not know is treated like a missing one. Whether the language
    // is switched on is not checked here; setLanguage does that.
    return stored && keyForLanguage(*stored) ? *stored : getBestSupportedLanguage();
}

void VLNSettingsDictionaryServices::setLanguage(const std::optional<ns::String>& language) {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // An id outside the table counts as off, so it gets replaced below and is not stored.
    auto isOn = [&](const ns::String& id) {
        auto key = keyForLanguage(id);
        return key && defaults->boolForKey(*key);
    };
    ns::String chosen = language.value_or(retrieveCurrentLanguage());
    if (!isOn(chosen)) {
        std::optional<ns::String> firstOn;
        // The loop visits the whole table, but the check on firstOn lets only the first
        // switched-on entry stick.
        for (const auto& entry : cVLNSettingsLanguages)
            if (!firstOn && defaults->boolForKey(entry.key)) firstOn = ns::String(entry.languageId);
        if (firstOn) {
            chosen = *firstOn;
        } else {
            chosen = getBestSupportedLanguage();
            // Reached only when every language key is off. Switching this one on keeps the rule
            // that the language stored below is also an active one.
            defaults->setBool_forKey(true, *keyForLanguage(chosen));
        }
    }
    defaults->setObject_forKey(ns::Id(chosen), VLN_Settings_Dic_CurrentLanguage);
}

int VLNSettingsDictionaryServices::countActiveLanguages() const {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    int count = 0;
    for (const auto& entry : cVLNSettingsLanguages) count += defaults->boolForKey(entry.key) ? 1 : 0;
    return count;
}

void VLNSettingsLockServices::enterPasscodeForSettings_with(const std::shared_ptr<ui::ViewController>& pane,
                                                           const std::shared_ptr<ui::NavigationController>& navigation) {
    // Without a navigation controller the pane is not shown.
    if (navigation) navigation->pushViewController_animated(pane, true);
}

namespace VLNShellServices {

// Shared instances: the stand-in is made on first use, and the test
// fixture's reset drops what a test registered.
VLNSettingsDictionaryServices& dictionary() { return *ns::SharedInstance<VLNSettingsDictionaryServices>::get(); }
VLNSettingsLockServices& lock() { return *ns::SharedInstance<VLNSettingsLockServices>::get(); }
VLNSettingsSystemSearchServices& systemSearch() { return *ns::SharedInstance<VLNSettingsSystemSearchServices>::get(); }

void setDictionary(std::shared_ptr<VLNSettingsDictionaryServices> services) {
    ns::SharedInstance<VLNSettingsDictionaryServices>::set(std::move(services));
}
void setLock(std::shared_ptr<VLNSettingsLockServices> services) { ns::SharedInstance<VLNSettingsLockServices>::set(std::move(services)); }
void setSystemSearch(std::shared_ptr<VLNSettingsSystemSearchServices> services) {
    ns::SharedInstance<VLNSettingsSystemSearchServices>::set(std::move(services));
}

}  // namespace VLNShellServices
