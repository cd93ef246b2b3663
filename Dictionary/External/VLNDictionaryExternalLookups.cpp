// Addresses of the outside reference services and the hand-off to the browser.
#include "Dictionary/External/VLNDictionaryExternalLookups.hpp"

#include "Dictionary/External/VLNDictionaryURLText.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <mutex>

namespace {

using ns::String;

// Builds the web address of a reference service for a word and hands it to a browser function that
// the program installs. The context, gathered by currentContext or filled in by the caller,
// supplies languages and device type; addressFor combines it with the encoded word, and lookUp
// passes the result to webViewShouldLoadURL. Hosts have built-in defaults that user defaults can
// replace, and the search host also has an override for the whole process. This mutex guards that
// override, the browser function and the record of opened addresses.
std::mutex stateMutex;
std::optional<String> searchOverride;
// Empty until setBrowser is called; until then addresses are recorded but not opened.
std::function<void(const String&)> browser;
// Grows with each address until clearOpenedAddresses empties it.
std::vector<String> opened;

// Cuts a regional code to its first two units, "pt-BR" to "pt"; shorter codes pass unchanged.
String two(const String& language) { return language.length() > 2 ? language.substringToIndex(2) : language; }

String host(const char* service, const char* fallback) { return VLNDictionaryExternalLookups::hostFor(service, fallback); }

String wordPart(const String& word) { return VLNDictionaryURLComponent(word); }

String localized(const String& key, const String& fallback) {
    String text = ns::Bundle::mainBundle()->localizedStringForKey_value_table(key, fallback, u"Dictionary");
    // A lookup that echoes the key counts as missing, so a raw key does not end up in an address.
    return text.isEmpty() || text == key ? fallback : text;
}

}  // namespace

const std::vector<std::pair<const char*, VLNLookupService>>& VLNDictionaryExternalLookups::serviceNames() {
    using S = VLNLookupService;
    static const std::vector<std::pair<const char*, VLNLookupService>> names = {
        {"autrefois", S::Autrefois}, {"duden", S::Duden},          {"cnrtl", S::CNRTL},
        {"lexicoes", S::LexicoES},   {"dwds", S::DWDS},            {"etymology", S::Etymology},
        {"oxford", S::Oxford},       {"rae", S::RAE},              {"unicaen", S::UniCaen},
        {"unileipzig", S::UniLeipzig}, {"wiktionary", S::Wiktionary}, {"wikipedia", S::Wikipedia},
        {"wolframalpha", S::WolframAlpha}, {"wordnik", S::Wordnik}, {"translate", S::Translate},
        {"tatoeba", S::Tatoeba}};
    return names;
}

// The match is exact and case-sensitive: "duden" is found, "Duden" gives no service.
std::optional<VLNLookupService> VLNDictionaryExternalLookups::serviceNamed(const std::string& name) {
    for (const auto& [known, service] : serviceNames())
        if (name == known) return service;
    return std::nullopt;
}

ns::String VLNDictionaryExternalLookups::convertLanguageIDForGoogleAndWikipedia(const ns::String& code) {
    if (code == u"nb") return u"no";
    if (code == u"ars") return u"ar";
    return code;
}

// Returns a base address with its scheme, not a bare domain. The lock's scope closes before
// hostFor reads the user defaults, so the mutex is not held during that call.
ns::String VLNDictionaryExternalLookups::convertLanguageIDForGoogleDomain(const ns::String& code) {
    {
        std::lock_guard lock(stateMutex);
        if (searchOverride) return *searchOverride;
    }
    // These codes do not serve as domain endings here; without this case "en" would be appended as
    // if it were a country. They share the single setting "Search".
    if (code == u"en" || code == u"tr" || code == u"ar" || code == u"ars") return host("Search", "https://www.google.com");
    static const std::vector<std::pair<String, String>> countries = {
        {u"sv", u"se"}, {u"da", u"dk"}, {u"ko", u"co.kr"}, {u"vi", u"com.vn"}, {u"cs", u"cz"}, {u"el", u"gr"}, {u"hi", u"co.in"}};
    // The language code itself is the default ending, so "de" stays "de", while "sv" becomes "se"
    // and "ko" becomes "co.kr".
    String domain = code;
    for (const auto& [language, country] : countries)
        if (code == language) domain = country;
    // The setting is keyed by language, not by country: Swedish reads "Search_sv", although its
    // default ending is "se".
    return hostFor(u"Search_" + code.utf16(), u"https://www.google." + domain.utf16());
}

// An empty setting counts as none. A replacement needs its scheme and no trailing slash, because
// callers append paths that begin with "/".
ns::String VLNDictionaryExternalLookups::hostFor(const ns::String& service, const ns::String& fallback) {
    auto setting = ns::UserDefaults::standardUserDefaults()->stringForKey(u"VLN_Lookup_Host_" + service.utf16());
    return setting && !setting->isEmpty() ? *setting : fallback;
}

// Null removes the override. While set it applies to all languages and takes precedence over the
// user defaults.
void VLNDictionaryExternalLookups::setSearchHostOverride(std::optional<ns::String> base) {
    std::lock_guard lock(stateMutex);
    searchOverride = std::move(base);
}

std::pair<ns::String, ns::String> VLNDictionaryExternalLookups::translationLanguages(const VLNLookupContext& c) {
    // An explicit source is taken as it is. Otherwise a known word is assumed to be in the current
    // language, and an unknown one is left to the service to detect.
    String source = c.source ? *c.source : (c.wordKnown ? two(c.language) : String(u"auto"));
    String target;
    // An explicit target is kept even when it equals the source; the search for a different
    // language below applies only to a derived one.
    if (c.target) {
        target = *c.target;
    } else {
        target = two(c.language);
        // With a known word and "de-DE", source and target are both "de", so the best language is
        // tried, then the first activated one that differs. If none differs, the target stays
        // equal to the source. For an unknown word the source is "auto" and "de" remains the
        // target.
        if (target == source) target = two(c.bestLanguage);
        if (target == source)
            for (const auto& language : c.activated)
                if (two(language) != source) {
                    target = two(language);
                    break;
                }
    }
    // Converted last, so the comparisons above work on codes of the same form.
    return {convertLanguageIDForGoogleAndWikipedia(source), convertLanguageIDForGoogleAndWikipedia(target)};
}

ns::String VLNDictionaryExternalLookups::addressFor(VLNLookupService service, const ns::String& word,
                                                    const VLNLookupContext& c) {
    using S = VLNLookupService;
    const String w = wordPart(word);
    // Cut first, then converted: "nb-NO" becomes "nb" and then "no".
    const String code = convertLanguageIDForGoogleAndWikipedia(two(c.language));
    switch (service) {
    case S::Autrefois:
        return host("Autrefois", "https://artflsrv04.uchicago.edu").utf16() +
               u"/philologic4/publicdicos/query?report=bibliography&head=" + w.utf16();
    case S::Duden: return host("Duden", "https://www.duden.de").utf16() + u"/suchen/dudenonline/" + w.utf16();
    case S::CNRTL: return host("CNRTL", "https://www.cnrtl.fr").utf16() + u"/definition/" + w.utf16();
    // Case and accents are folded on the raw word, "Árbol" to "arbol", and only then encoded; in
    // `w` the accents are already percent sequences that folding could not reach.
    case S::LexicoES: {
        const String folded = word.stringByFoldingWithOptions_locale(
            static_cast<ns::StringCompareOptions>(ns::CaseInsensitiveSearch | ns::DiacriticInsensitiveSearch), nullptr);
        return host("LexicoES", "https://www.lexico.com").utf16() + u"/es/definicion/" + wordPart(folded).utf16();
    }
    // Phones use another host with its own setting and a different query, so replacing one host
    // leaves the other as it was.
    case S::DWDS:
        return c.phone ? host("DWDS_Mobile", "https://m.dwds.de").utf16() + u"/?qu=" + w.utf16()
                       : host("DWDS", "https://www.dwds.de").utf16() + u"/?view=1&qu=" + w.utf16();
    case S::Etymology:
        return host("Etymology", "https://www.etymonline.com").utf16() + u"/index.php?allowed_in_frame=0&search=" +
               w.utf16() + u"&searchmode=none";
    case S::Oxford: return host("Oxford", "https://www.lexico.com").utf16() + u"/definition/" + w.utf16();
    case S::RAE: return host("RAE", "https://dle.rae.es").utf16() + u"/drae/?type=3&val=" + w.utf16();
    case S::UniCaen: return host("UniCaen", "https://synonyms.reverso.net").utf16() + u"/french-synonyms/" + w.utf16();
    case S::UniLeipzig:
        return host("UniLeipzig", "https://corpora.uni-leipzig.de").utf16() +
               u"/de/res?corpusId=deu_newscrawl-public_2018&word=" + w.utf16();
    // The language is part of both the setting's name and the default host, so each language can
    // be redirected separately.
    case S::Wiktionary:
        return hostFor(u"Wiktionary_" + code.utf16(), u"https://" + code.utf16() + u".wiktionary.org").utf16() +
               u"/wiki/" + w.utf16();
    // Goes through the web search, limited to the encyclopedia's site for that language. The %22
    // on either side puts the word in quotation marks, so "Haus" is searched as an exact term. A
    // search host override therefore redirects this service too.
    case S::Wikipedia:
        return convertLanguageIDForGoogleDomain(code).utf16() + u"/search?rls=" + code.utf16() + u"&q=%22" + w.utf16() +
               u"%22+site:" + code.utf16() + u".wikipedia.org";
    case S::WolframAlpha: return host("WolframAlpha", "https://www.wolframalpha.com").utf16() + u"/input/?i=word+" + w.utf16();
    case S::Wordnik: return host("Wordnik", "https://www.wordnik.com").utf16() + u"/words/" + w.utf16();
    case S::Translate: {
        const auto [source, target] = translationLanguages(c);
        return host("Translate", "https://translate.google.com").utf16() + u"/?text=" + w.utf16() + u"&hl=" +
               wordPart(c.uiLanguage).utf16() + u"&sl=" + wordPart(source).utf16() + u"&tl=" + wordPart(target).utf16();
    }
    case S::Tatoeba: {
        static const std::vector<std::pair<String, String>> corpora = {{u"de", u"deu"}, {u"es", u"spa"}, {u"fr", u"fra"},
                                                                       {u"it", u"ita"}, {u"pt", u"pt_BR"}, {u"ru", u"rus"},
                                                                       {u"tr", u"tur"}};
        // Languages outside the table fall back to the English corpus.
        String corpus = u"eng";
        for (const auto& [language, name] : corpora)
            if (two(c.language) == language) corpus = name;
        // A known German word with the interface text "eng" gives from=deu and to=eng. An unknown
        // one gives from=und and to=deu, so its language is left open and the current language
        // becomes the target.
        const String from = c.wordKnown ? corpus : String(u"und");
        const String to = c.wordKnown ? c.tatoebaUI : corpus;
        return host("Tatoeba", "https://tatoeba.org").utf16() + u"/" + wordPart(c.tatoebaUI).utf16() +
               u"/sentences/search?query=" + w.utf16() + u"&from=" + from.utf16() + u"&to=" + to.utf16();
    }
    }
    // Reached when no case matches the value; the address is then empty.
    return {};
}

// Leaves source and target alone, so translationLanguages derives both unless the caller sets them
// afterwards.
VLNLookupContext VLNDictionaryExternalLookups::currentContext(bool wordKnown) {
    VLNLookupContext context;
    auto dictionary = VLNDictionary::getInstance();
    context.language = dictionary->getCurrentLanguage();
    // An empty language would produce addresses without a language part, so the best supported one
    // stands in.
    if (context.language.isEmpty()) context.language = dictionary->getBestSupportedLanguage();
    context.phone = UIDevice_NYXAdditions::isPhoneInterface();
    context.wordKnown = wordKnown;
    context.bestLanguage = dictionary->getBestSupportedLanguage();
    context.activated = dictionary->getListOfActivatedLanguages();
    context.uiLanguage = localized(u"VLN_General_UILanguage", u"en");
    context.tatoebaUI = localized(u"VLN_Dic_TatoebaUI", u"eng");
    return context;
}

void VLNDictionaryExternalLookups::lookUp(VLNLookupService service, const ns::String& word, const VLNLookupContext& context) {
    const ns::String address = addressFor(service, word, context);
    if (service == VLNLookupService::Translate) {
        // Worked out a second time only for the log; addressFor has already put the same pair into
        // the address.
        const auto [source, target] = translationLanguages(context);
        // The address is logged in decoded form for legibility, or as it stands when decoding
        // fails.
        ns::Log(u"TRANSLATE: '%@' from %@ to %@ (%@)", word, source, target, address.stringByRemovingPercentEncoding().value_or(address));
    }
    webViewShouldLoadURL(address);
}

void VLNDictionaryExternalLookups::webViewShouldLoadURL(const ns::String& address) {
    ns::Log(u"URL to open: %@", address);
    std::function<void(const String&)> open;
    {
        std::lock_guard lock(stateMutex);
        // Recorded before opening, and also when no browser is set.
        opened.push_back(address);
        open = browser;
    }
    // Called on a copy after the lock is released. The mutex is not recursive, so a browser
    // function that called openedAddresses or setBrowser under it would block itself.
    if (open) open(address);
}

// An empty function turns opening off. A call already under way finishes with the function it
// copied.
void VLNDictionaryExternalLookups::setBrowser(std::function<void(const ns::String&)> opener) {
    std::lock_guard lock(stateMutex);
    browser = std::move(opener);
}

// Returns a copy, so the caller can go through it while other threads add addresses.
std::vector<ns::String> VLNDictionaryExternalLookups::openedAddresses() {
    std::lock_guard lock(stateMutex);
    return opened;
}

void VLNDictionaryExternalLookups::clearOpenedAddresses() {
    std::lock_guard lock(stateMutex);
    opened.clear();
}
