// Locales by identifier ("de_DE", "en_US_POSIX"), the current locale and the
// user's preferred languages. The current locale and the preferred languages
// come from the app's settings when set there, else from the environment
// (LC_ALL, LC_MESSAGES, LANG, LANGUAGE).
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ns {

class Locale {
public:
    // Accepts "de_DE", "de-DE" and "de"; the identifier is kept in the
    // underscore form.
    explicit Locale(const String& identifier);
    static Locale localeWithLocaleIdentifier(const String& identifier) { return Locale(identifier); }
    // The settings' locale, else the environment's; "C" and "POSIX" read as "en_US_POSIX".
    static Locale currentLocale();
    // The locale of fixed, machine-read formats.
    static Locale POSIXLocale() { return Locale(u"en_US_POSIX"); }
    // BCP 47 tags ("de-DE"), most preferred first; never empty ("en" at least).
    static std::vector<String> preferredLanguages();
    // Every locale the locale data describes ("de", "de_AT", "sr_Latn_RS"), in
    // the data's order.
    static std::vector<String> availableLocaleIdentifiers();

    // Settings hooks; nullopt goes back to the environment.
    static void setCurrentLocaleIdentifier(const std::optional<String>& identifier);
    static void setPreferredLanguages(const std::optional<std::vector<String>>& languages);

    const String& localeIdentifier() const { return identifier_; }
    String languageCode() const;
    String countryCode() const;  // empty when the identifier has no region
    String scriptCode() const;
    // The name of a language code in this locale's language ("de" reads
    // "German" in en, "Deutsch" in de); nil when the data knows no such language.
    std::optional<String> localizedStringForLanguageCode(const String& languageCode) const;
    // The name of a locale identifier, region included, in this locale's
    // language ("en_GB" reads "English (United Kingdom)" in en); nil when the
    // data knows no such language.
    std::optional<String> localizedStringForLocaleIdentifier(const String& identifier) const;
    // The identifier as ICU names it.
    const std::string& icuName() const { return icuName_; }

    friend bool operator==(const Locale& a, const Locale& b) { return a.identifier_ == b.identifier_; }

private:
    String identifier_;
    std::string icuName_;
};

}  // namespace ns
