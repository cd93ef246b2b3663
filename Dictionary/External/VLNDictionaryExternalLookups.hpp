// Looking a word up outside the app: the addresses of the sixteen reference
// services the dictionary panel offers, and opening them in the in-app
// browser. Hosts are settings ("VLN_Lookup_Host_<service>", a scheme and
// host such as "https://www.dwds.de"); paths, query keys and how the word
// and the languages go in are fixed here. The word is always percent-encoded
// as one value (see VLNDictionaryURLText.hpp), the folded Spanish word too.
//
// Example:
//   VLNLookupContext context;            // language "de_DE", phone
//   VLNDictionaryExternalLookups::addressFor(VLNLookupService::DWDS, u"Haus", context)
//       // "https://m.dwds.de/?qu=Haus"
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <functional>
#include <optional>
#include <vector>

enum class VLNLookupService {
    Autrefois, Duden, CNRTL, LexicoES, DWDS, Etymology, Oxford, RAE, UniCaen, UniLeipzig, Wiktionary, Wikipedia,
    WolframAlpha, Wordnik, Translate, Tatoeba
};

// What an address depends on besides the word.
struct VLNLookupContext {
    ns::String language = u"en_US";        // the dictionary's current language
    bool phone = true;                      // a phone-sized interface
    bool wordKnown = false;                 // the lookup rated it known, or Wiktionary did
    std::optional<ns::String> source, target;  // translation languages; nil: chosen by the rules
    ns::String bestLanguage = u"en_US";
    std::vector<ns::String> activated;      // activated languages, in order
    ns::String uiLanguage = u"en";          // "VLN_General_UILanguage"
    ns::String tatoebaUI = u"eng";          // "VLN_Dic_TatoebaUI"
};

class VLNDictionaryExternalLookups {
public:
    // The services as the command line names them, in declaration order.
    static const std::vector<std::pair<const char*, VLNLookupService>>& serviceNames();
    static std::optional<VLNLookupService> serviceNamed(const std::string& name);

    // "nb" becomes "no", "ars" "ar"; every other code stays.
    static ns::String convertLanguageIDForGoogleAndWikipedia(const ns::String& code);
    // The search engine's site for a converted two-letter code (scheme and host).
    static ns::String convertLanguageIDForGoogleDomain(const ns::String& code);
    // The host setting of a service, or its default.
    static ns::String hostFor(const ns::String& service, const ns::String& fallback);
    // Makes every search-engine site this one (find-similar against a test server).
    static void setSearchHostOverride(std::optional<ns::String> base);

    static ns::String addressFor(VLNLookupService service, const ns::String& word, const VLNLookupContext& context);
    // The translation languages the rules choose, converted (source, target).
    static std::pair<ns::String, ns::String> translationLanguages(const VLNLookupContext& context);
    // The context of the shared dictionary now (language, device, texts).
    static VLNLookupContext currentContext(bool wordKnown);

    // Opens the service's address for the word (webViewShouldLoadURL); a
    // translation first logs "TRANSLATE: 'WORD' from SOURCE to TARGET (ADDRESS)".
    static void lookUp(VLNLookupService service, const ns::String& word, const VLNLookupContext& context);
    // Logs "URL to open: %@" and hands the address to the browser.
    static void webViewShouldLoadURL(const ns::String& address);
    // Who opens addresses (the root controller's in-app browser); without
    // one they are only recorded. Main thread.
    static void setBrowser(std::function<void(const ns::String&)> browser);
    // Every address opened in this run, oldest first (headless record).
    static std::vector<ns::String> openedAddresses();
    static void clearOpenedAddresses();
};
