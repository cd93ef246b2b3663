// Locales over ICU's locale names, and where the current one comes from.
#include "Platform/Foundation/Text/Locale.hpp"

#include <unicode/locid.h>
#include <unicode/uloc.h>

#include <cstdlib>
#include <mutex>

namespace ns {

namespace {

// Settles the current locale and preferred languages from overrides set by the program or, without
// them, from environment variables, and takes names and codes from ICU. The two overrides are
// function-local statics, built on first use; since their accessors hand out references,
// settingsMutex must be held for as long as such a reference is used. Readers copy an override
// under the lock and leave it before they read the environment.
std::mutex& settingsMutex() {
    static std::mutex m;
    return m;
}
std::optional<String>& currentOverride() {
    static std::optional<String> value;
    return value;
}
std::optional<std::vector<String>>& languagesOverride() {
    static std::optional<std::vector<String>> value;
    return value;
}

// "de_DE.UTF-8@euro" → "de_DE"; "C" and "POSIX" → "en_US_POSIX".
std::string fromEnvironmentName(std::string name) {
    // The cut comes before the comparison, so "C.UTF-8" is seen as "C" and ".UTF-8" as empty; both
    // give "en_US_POSIX".
    if (auto at = name.find_first_of(".@"); at != std::string::npos) name.resize(at);
    if (name.empty() || name == "C" || name == "POSIX") return "en_US_POSIX";
    return name;
}

std::string environmentLocale(std::initializer_list<const char*> variables) {
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        // The list's order is the precedence, and a variable set to nothing counts as unset: an
        // empty LC_ALL with LANG=de_DE.UTF-8 gives "de_DE".
        if (value && *value) return fromEnvironmentName(value);
    }
    return "en_US_POSIX";
}

String languageTag(const std::string& icuName) {
    char tag[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    // Non-strict conversion lets ICU drop parts a tag cannot express instead of failing; "de_DE"
    // becomes "de-DE".
    uloc_toLanguageTag(icuName.c_str(), tag, sizeof tag, false, &status);
    return U_SUCCESS(status) ? String(std::string(tag)) : String(icuName);
}

}  // namespace

Locale::Locale(const String& identifier) {
    std::string name = identifier.UTF8String();
    for (char& c : name) {
        // Language tags are taken too: "pt-BR" is read as "pt_BR".
        if (c == '-') c = '_';
    }
    icu::Locale icu(name.c_str());
    // ICU's normalized name is kept, not the caller's spelling; a name ICU rejects leaves both
    // fields empty.
    icuName_ = icu.isBogus() ? std::string() : std::string(icu.getName());
    identifier_ = String(icuName_);
}

Locale Locale::currentLocale() {
    {
        std::lock_guard lock(settingsMutex());
        if (currentOverride()) return Locale(*currentOverride());
    }
    return Locale(String(environmentLocale({"LC_ALL", "LC_MESSAGES", "LANG"})));
}

std::vector<String> Locale::preferredLanguages() {
    {
        std::lock_guard lock(settingsMutex());
        // An empty list counts as no override, so the result holds at least one language.
        if (languagesOverride() && !languagesOverride()->empty()) return *languagesOverride();
    }
    std::vector<String> languages;
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string all(list);
        size_t start = 0;
        // "de:en_GB" gives "de" and "en-GB". After a trailing colon start equals the size, which
        // substr still accepts; the empty part is skipped.
        while (start <= all.size()) {
            size_t colon = all.find(':', start);
            std::string part = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!part.empty()) languages.push_back(languageTag(fromEnvironmentName(part)));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    if (languages.empty()) {
        std::string name = environmentLocale({"LC_ALL", "LC_MESSAGES", "LANG"});
        // The POSIX locale's own tag would carry a variant extension, so plain "en" stands in for
        // it.
        languages.push_back(name == "en_US_POSIX" ? String(u"en") : languageTag(name));
    }
    return languages;
}

// Nil removes the override and the environment decides again; Locale objects already made keep
// their names.
void Locale::setCurrentLocaleIdentifier(const std::optional<String>& identifier) {
    std::lock_guard lock(settingsMutex());
    currentOverride() = identifier;
}

void Locale::setPreferredLanguages(const std::optional<std::vector<String>>& languages) {
    std::lock_guard lock(settingsMutex());
    languagesOverride() = languages;
}

std::vector<String> Locale::availableLocaleIdentifiers() {
    std::vector<String> identifiers;
    const int32_t count = uloc_countAvailable();
    identifiers.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) identifiers.push_back(String(std::string(uloc_getAvailable(i))));
    return identifiers;
}

std::optional<String> Locale::localizedStringForLanguageCode(const String& languageCode) const {
    const std::string code = languageCode.UTF8String();
    // ICU would name just the language of "de_DE" and ignore the rest, so anything beyond a bare
    // code is refused.
    if (code.empty() || code.find_first_of("_-@") != std::string::npos) return std::nullopt;
    UChar name[256] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayLanguage(code.c_str(), icuName_.c_str(), name, 256, &status);
    // A name of exactly 256 units fills the buffer without a terminator, which ICU reports as a
    // warning; the string is therefore built from the length.
    if (U_FAILURE(status) || length <= 0 || length > 256) return std::nullopt;
    String result(std::u16string(reinterpret_cast<const char16_t*>(name), static_cast<size_t>(length)));
    // Without data ICU answers the code itself (lower-cased) and says it fell back to the default.
    if (status == U_USING_DEFAULT_WARNING) return std::nullopt;
    return result;
}

// Region and script are welcome here: "de_AT" read in English gives "German (Austria)".
std::optional<String> Locale::localizedStringForLocaleIdentifier(const String& identifier) const {
    const std::string id = identifier.UTF8String();
    if (id.empty()) return std::nullopt;
    UChar name[256] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayName(id.c_str(), icuName_.c_str(), name, 256, &status);
    if (U_FAILURE(status) || length <= 0 || length > 256 || status == U_USING_DEFAULT_WARNING) return std::nullopt;
    return String(std::u16string(reinterpret_cast<const char16_t*>(name), static_cast<size_t>(length)));
}

// These three parse the stored name on each call and give an empty string for an absent part:
// "zh_Hant_TW" has script "Hant", "de_DE" has none.
String Locale::languageCode() const { return String(std::string(icu::Locale(icuName_.c_str()).getLanguage())); }
String Locale::countryCode() const { return String(std::string(icu::Locale(icuName_.c_str()).getCountry())); }
String Locale::scriptCode() const { return String(std::string(icu::Locale(icuName_.c_str()).getScript())); }

}  // namespace ns
