// The language half of the facade: supported and activated languages, the
// best language for a new installation, setting and cycling the current
// language with its word database, display names and one-letter words.
#include "Dictionary/Facade/VLNDictionary.hpp"

#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Device.hpp"
#include "Toolkit/Additions/NSThread+NYXAdditions.hpp"

#include <algorithm>

namespace {

const ns::String cCurrentLanguageKey = VLNDictionary::currentLanguageSettingKey();

std::shared_ptr<ns::UserDefaults> defaults() { return ns::UserDefaults::standardUserDefaults(); }

bool contains(const std::vector<ns::String>& list, const ns::String& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A string no longer than n comes back whole, so substringToIndex is not asked to cut past the
// end: "hi" cut to 2 stays "hi".
ns::String prefix(const ns::String& s, ns::Integer n) { return s.length() <= n ? s : s.substringToIndex(n); }

// Rows of the one-letter words: a language fragment and its letters.
const std::pair<const char16_t*, const char16_t*> cOneCharacterWords[] = {
    {u"es", u"yeaoYEAO"},
    {u"en", u"aAI"},
    {u"fr", u"áàÁÀ"},
    {u"da", u"åiøÅIØ"},
    {u"it", u"aeéioAEÉIO"},
    {u"nl", u"uU"},
    {u"nb", u"åiÅI"},
    {u"pt", u"aáeéoôOÔ"},
    {u"ru", u"аиоуявксАИОУЯВКС"},
    {u"sv", u"áåioöÁÅIOÖ"},
    {u"tr", u"aäioöAÄIOÖ"},
    {u"pl", u"aiouwzAIOUWZ"},
    {u"fi", u"o"},
    {u"hu", u"aeősAEŐÓS"},
    {u"cs", u"aikosuvzCAIKOSUVZ"},
    {u"el", u"ηήοΗΉΟ"},
    {u"vi", u"áêýôởổÁÊÝÔỞỔ"},
    {u"hi", u"दइ"},
};

// Every word's first letter in upper case, as the locale writes it; a word
// starts after any character that is not a letter, so "(méxico)" reads
// "(México)". The other letters stay as the locale data has them.
ns::String capitalized(const ns::String& name, const ns::Locale& locale) {
    // Built once and shared by later calls.
    static const ns::CharacterSet letters = ns::CharacterSet::letterCharacterSet();
    ns::String out;
    bool wordStart = true;
    for (ns::Integer i = 0; i < name.length(); ++i) {
        const ns::String c = name.substringWithRange({i, 1});
        const bool letter = letters.characterIsMember(name.characterAtIndex(i));
        // A letter is raised only right after a non-letter, so "español (méxico)" becomes "Español
        // (México)": the space and the bracket both reset wordStart.
        out = out.stringByAppendingString(letter && wordStart ? c.uppercaseStringWithLocale(&locale) : c);
        wordStart = !letter;
    }
    return out;
}

}  // namespace

const std::vector<ns::String>& VLNDictionary::getListOfSupportedLanguages() {
    // The order carries meaning. Searches by fragment or prefix take the first hit, so "en" leads
    // to en_US, "es" to es_ES and "pt" to pt_PT, and the activated list that setLanguage and the
    // cycling use follows the same order.
    static const std::vector<ns::String> supported = {
        u"cs_CZ", u"da_DK", u"de_DE", u"en_US", u"en_GB", u"en_AU", u"en_CA", u"en_IN", u"en_SG", u"es_ES",
        u"es_MX", u"fr_FR", u"it_IT", u"hu_HU", u"nl_NL", u"nb_NO", u"pl_PL", u"pt_PT", u"pt_BR", u"ru_RU",
        u"fi_FI", u"sv_SE", u"tr_TR", u"el_GR", u"hi",    u"ko_KR", u"vi_VN", u"ar",    u"ars"};
    return supported;
}

// Five-character ids are keyed by their region alone: en_GB gives VLN_Settings_Lang_GB, while "hi"
// is used whole. Two supported languages with the same region would share one switch, so regions
// in the list must stay distinct.
ns::String VLNDictionary::standardSettingKey(const ns::String& language) {
    return ns::String(u"VLN_Settings_Lang_").stringByAppendingString(language.length() == 5 ? language.substringFromIndex(3) : language);
}

// The word database switch belongs to the language, not the region: en_US and en_GB both give
// VLN_Settings_LangExt_EN. Ids of another length, such as "hi" or "ars", have no such switch.
std::optional<ns::String> VLNDictionary::extendedSettingKey(const ns::String& language) {
    if (language.length() != 5) return std::nullopt;
    return ns::String(u"VLN_Settings_LangExt_").stringByAppendingString(language.substringToIndex(2).uppercaseString());
}

// A language is active through its own switch or, outside English and Spanish, through its word
// database switch alone. The returned ids can include en_EN, which getListOfSupportedLanguages
// does not hold.
std::vector<ns::String> VLNDictionary::getListOfActivatedLanguages() const {
    auto settings = defaults();
    std::vector<ns::String> activated;
    bool english = false, spanish = false;
    for (const auto& id : getListOfSupportedLanguages()) {
        // English and Spanish are kept apart because their regions share one database switch,
        // which would otherwise activate every region at once.
        const bool isEnglish = id.hasPrefix(u"en_"), isSpanish = id.hasPrefix(u"es_");
        if (settings->boolForKey(standardSettingKey(id))) {
            activated.push_back(id);
            english = english || isEnglish;
            spanish = spanish || isSpanish;
        } else if (!isEnglish && !isSpanish && isExtendedDictionaryAvailable(id)) {
            activated.push_back(id);
        }
    }
    // With the English database on but no English region chosen, a single en_EN entry represents
    // the language. Spanish takes es_ES in the same case; neither can be a duplicate, since the
    // flags show that no region was added.
    if (!english && settings->boolForKey(u"VLN_Settings_LangExt_EN")) activated.push_back(u"en_EN");
    if (!spanish && settings->boolForKey(u"VLN_Settings_LangExt_ES")) activated.push_back(u"es_ES");
    return activated;
}

// The fragment may sit anywhere in the id and case counts, so "GB" finds en_GB just as "en" finds
// en_US.
std::optional<ns::String> VLNDictionary::getBestSupportedByFragment(const ns::String& fragment) {
    for (const auto& id : getListOfSupportedLanguages())
        if (id.containsString(fragment)) return id;
    return std::nullopt;
}

// The device's locale wins if it is supported as it stands. Otherwise the keyboards and then the
// preferred languages are searched, and en_US remains when none of them fits.
ns::String VLNDictionary::getBestSupportedLanguage() const {
    const auto& supported = getListOfSupportedLanguages();
    const ns::Locale locale = ns::Locale::currentLocale();
    ns::Log(u"User region: %@ - %@", locale.localeIdentifier(),
            locale.localizedStringForLocaleIdentifier(locale.localeIdentifier()).value_or(ns::String()));
    ns::String best = u"en_US";
    if (contains(supported, locale.localeIdentifier())) {
        best = locale.localeIdentifier();
    } else {
        // The keyboards in use come first, the first keyboard foremost.
        std::vector<ns::String> candidates = ns::Locale::preferredLanguages();
        const auto& keyboards = ui::Device::profile().keyboardLanguages;
        // Going backwards while inserting at the front restores the keyboard order: keyboards a, b
        // before preferred b, c first give b, c and then a, b, c. The erase keeps a language from
        // appearing twice, and the emoji keyboard is taken out without being put back.
        for (auto k = keyboards.rbegin(); k != keyboards.rend(); ++k) {
            candidates.erase(std::remove(candidates.begin(), candidates.end(), *k), candidates.end());
            if (*k != u"emoji") candidates.insert(candidates.begin(), *k);
        }
        // Runs from the end so that an erase moves only entries that were already handled.
        for (auto i = static_cast<ns::Integer>(candidates.size()) - 1; i >= 0; --i) {
            ns::String entry = candidates[i];
            if (entry == u"zh-Hans") entry = u"zh_CN";
            else if (entry == u"zh-Hant") entry = u"zh_TW";
            entry = entry.stringByReplacingOccurrencesOfString_withString(u"-", u"_");
            // "de-DE" is kept as de_DE. "de-CH" turns into de_CH, which is not supported, and is
            // cut to "de" so that the prefix search below can still find de_DE. Unsupported
            // entries of another length drop out.
            if (contains(supported, entry)) candidates[i] = entry;
            else if (entry.length() == 5) candidates[i] = entry.substringToIndex(2);
            else candidates.erase(candidates.begin() + i);
        }
        // Both record the earliest position: exact that of a fully supported id, byPrefix that of
        // an entry whose first two characters begin some supported id, with prefixId holding that
        // id.
        std::optional<std::size_t> exact, byPrefix;
        std::optional<ns::String> prefixId;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (!exact && contains(supported, candidates[i])) exact = i;
            if (!byPrefix) {
                const ns::String two = prefix(candidates[i], 2);
                for (const auto& id : supported)
                    if (id.hasPrefix(two)) {
                        byPrefix = i;
                        prefixId = id;
                        break;
                    }
            }
        }
        // A supported entry also matches by prefix, so byPrefix never lies behind exact, and a tie
        // goes to the exact id. For "de", fr_FR the positions are 0 and 1 and de_DE wins; for
        // en_GB alone both are 0 and en_GB is kept rather than en_US.
        if (byPrefix && (!exact || *byPrefix < *exact)) best = *prefixId;
        else if (exact) best = candidates[*exact];
    }
    ns::Log(u"getBestSupportedLanguage: %@", best);
    return best;
}

ns::String VLNDictionary::getCurrentLanguage() const {
    std::lock_guard lock(languageMutex_);
    return pCurrentLanguage_;
}

// Callers get their own reference and can finish their work on a database that setLanguage has
// since replaced. The result is null while no database is open.
std::shared_ptr<VLNExtendedDictionary> VLNDictionary::pExtendedDictionary() const {
    std::lock_guard lock(languageMutex_);
    return pExtendedDictionary_;
}

// The stored language is only a wish: setLanguage replaces it if it is no longer activated.
void VLNDictionary::retrieveCurrentLanguage() {
    auto stored = defaults()->stringForKey(cCurrentLanguageKey);
    setLanguage(stored && stored->length() > 0 ? *stored : getBestSupportedLanguage());
}

// Passing no language checks the current one again against the settings. The mutex is held only
// around the assignments, because getCurrentLanguage, pExtendedDictionary and wordDatabaseFolder
// lock it themselves.
void VLNDictionary::setLanguage(const std::optional<ns::String>& requested) {
    ns::String language = requested ? *requested : getCurrentLanguage();
    const auto activated = getListOfActivatedLanguages();
    if (activated.empty()) {
        language = getBestSupportedLanguage();
        // Turning the switch on puts the chosen language into the activated list from now on.
        defaults()->setBool_forKey(true, standardSettingKey(language));
    } else if (!contains(activated, language)) {
        language = activated.front();
    }
    ns::Log(u"Setting dic language to '%@' (%@)", language, NSThread_NYXAdditions::getCaller());
    if (language != getCurrentLanguage()) {
        {
            std::lock_guard lock(languageMutex_);
            pCurrentLanguage_ = language;
            // Makes the next knownOneCharacterWords call build its set again from the languages
            // active by then.
            pKnownOneCharacterWords_.reset();
        }
        // Called after the lock is released, so the callback may ask for the current language.
        if (clearLookupCache_) clearLookupCache_();
        // Every set rewrites and flushes the settings file: a language the
        // settings already name (the one stored at the last run) is not
        // written again.
        if (defaults()->stringForKey(cCurrentLanguageKey) != language) {
            defaults()->setObject_forKey(ns::Id(language), cCurrentLanguageKey);
            defaults()->synchronize();
        }
    }
    // This part also runs when the language did not change, because the database switch or the
    // folder may have.
    const ns::String current = getCurrentLanguage();
    const bool wanted = isExtendedDictionaryAvailable(current);
    auto database = pExtendedDictionary();
    if (database && (!database->isLanguage(current) || !wanted)) {
        std::lock_guard lock(languageMutex_);
        // Both references have to go: the member so that others stop getting the old database, the
        // local one so that the next branch sees that a new one is needed.
        pExtendedDictionary_.reset();
        database.reset();
    }
    if (!database && wanted) {
        // The dictionary must be owned by a shared pointer here, so this cannot run from its
        // constructor.
        auto self = std::static_pointer_cast<VLNDictionary>(shared_from_this());
        if (auto folder = wordDatabaseFolder())
            database = std::make_shared<VLNExtendedDictionary>(
                current, self, folder->stringByAppendingPathComponent(VLNExtendedDictionary::databaseFileNameForLanguage(current)),
                true);
        else
            database = std::make_shared<VLNExtendedDictionary>(current, self);
        ns::Log(u"Set extended dic to: %@", database->language());
        // The database is built before the lock is taken, so other threads see either none or a
        // fully constructed one and do not wait for the opening.
        std::lock_guard lock(languageMutex_);
        pExtendedDictionary_ = database;
    }
}

bool VLNDictionary::setNextActivatedLanguage() {
    const auto activated = getListOfActivatedLanguages();
    if (activated.empty()) return false;
    auto at = std::find(activated.begin(), activated.end(), getCurrentLanguage());
    // Wraps around: with de_DE, en_US, fr_FR the language after fr_FR is de_DE. A current language
    // that is not in the list also leads to the first entry, and the test order keeps the end
    // iterator from being advanced.
    if (at == activated.end() || ++at == activated.end()) at = activated.begin();
    setLanguage(*at);
    // True only if there was another language to change to.
    return activated.size() > 1;
}

// The search starts at the current language, so one that already contains the fragment is kept
// rather than passed over.
void VLNDictionary::setNextActivatedLanguageWith(const ns::String& fragment) {
    const auto activated = getListOfActivatedLanguages();
    if (activated.empty()) return;
    const auto current = std::find(activated.begin(), activated.end(), getCurrentLanguage());
    if (current == activated.end()) {
        setLanguage(activated.front());
        return;
    }
    const std::size_t start = static_cast<std::size_t>(current - activated.begin());
    std::size_t at = start;
    // "ar" must not stop at "ars", which contains it.
    auto misses = [&](const ns::String& id) {
        return !id.containsString(fragment) || (id == u"ars" && fragment == u"ar");
    };
    // With en_US, de_DE, ar active, de_DE current and the fragment "en", the index goes 1, 2, 0
    // and stops at en_US. When nothing fits, it comes back to start and the current language
    // stays.
    while (misses(activated[at])) {
        at = (at + 1) % activated.size();
        if (at == start) break;
    }
    setLanguage(activated[at]);
}

// The current language's own switch goes off as well. The final setLanguage then picks from
// whatever is still active, or switches the best supported language on if nothing is.
void VLNDictionary::switchOfLanguagesBesideCurrentStandard() {
    auto settings = defaults();
    for (const auto& id : getListOfActivatedLanguages()) settings->setBool_forKey(false, standardSettingKey(id));
    for (const char16_t* code : {u"DE", u"EN", u"FR", u"ES"})
        settings->setBool_forKey(false, ns::String(u"VLN_Settings_LangExt_").stringByAppendingString(code));
    setLanguage(std::nullopt);
}

// The plus sign keeps a fragment from matching across the border of two neighbouring ids. A region
// such as "US" works as well as a language code.
bool VLNDictionary::hasActiveLanguage(const ns::String& fragment) const {
    return ns::String::componentsJoinedByString(getListOfActivatedLanguages(), u"+").containsString(fragment);
}

bool VLNDictionary::hasLanguage(const ns::String& fragment) {
    return ns::String::componentsJoinedByString(getListOfSupportedLanguages(), u"+").containsString(fragment);
}

bool VLNDictionary::isAllActivatedLanguages(const ns::String& prefix) const {
    const auto activated = getListOfActivatedLanguages();
    // An empty list also gives true.
    return std::all_of(activated.begin(), activated.end(), [&](const ns::String& id) { return id.hasPrefix(prefix); });
}

ns::String VLNDictionary::getRealNameOfLanguage(const ns::String& language) {
    ns::String id = language == u"en_EN" ? ns::String(u"en") : language;
    // English, Portuguese and Spanish keep their region because several of them are offered;
    // others are cut, as de_DE to "de". "ars" is exempt since cutting it would turn it into "ar".
    if (!id.hasPrefix(u"en") && !id.hasPrefix(u"pt") && !id.hasPrefix(u"es") && id != u"ars") id = prefix(id, 2);
    const ns::Locale locale(id);
    ns::String name = capitalized(locale.localizedStringForLocaleIdentifier(id).value_or(id), locale);
    static const std::pair<const char16_t*, const char16_t*> shortened[] = {
        {u"United States", u"US"}, {u"United Kingdom", u"UK"}, {u"Australia", u"AUS"}, {u"Canada", u"CAN"},
        {u"India", u"IN"},         {u"Singapore", u"SG"},      {u"Brasil", u"BR"},     {u"Portugal", u"PT"},
        {u"México", u"MX"},        {u"España", u"ES"},
    };
    // Has to follow the capitalizing, because the table holds capitalized names: "español
    // (méxico)" becomes "Español (México)" and then "Español (MX)".
    for (const auto& [from, to] : shortened) name = name.stringByReplacingOccurrencesOfString_withString(from, to);
    return name;
}

// The set is built between two short locks. Two threads may both build it, in which case the later
// one's set is the one kept.
ns::CharacterSet VLNDictionary::knownOneCharacterWords() {
    {
        std::lock_guard lock(languageMutex_);
        if (pKnownOneCharacterWords_) return *pKnownOneCharacterWords_;
    }
    ns::CharacterSet known;
    for (const auto& [fragment, letters] : cOneCharacterWords)
        if (hasActiveLanguage(fragment)) known.addCharactersInString(letters);
    std::lock_guard lock(languageMutex_);
    pKnownOneCharacterWords_ = known;
    return known;
}

bool VLNDictionary::isStandardDictionaryAvailable(const std::optional<ns::String>& language) const {
    const ns::String id = language ? *language : getCurrentLanguage();
    // The switch alone is not enough; the checker must serve the language too.
    return defaults()->boolForKey(standardSettingKey(id)) && pAppleDictionary_->servesLanguage(id);
}

// Expects a two-character code: en_GB answers to "en", whereas a full id can never equal the
// shortened one.
bool VLNDictionary::isStandardDictionaryActive(const ns::String& code) const {
    return prefix(getCurrentLanguage(), 2) == code;
}

// Tells what the settings ask for, not whether a database is open; isExtendedDictionaryActive
// answers that.
bool VLNDictionary::isExtendedDictionaryAvailable(const std::optional<ns::String>& language) const {
    auto key = extendedSettingKey(language ? *language : getCurrentLanguage());
    return key && defaults()->boolForKey(*key);
}

bool VLNDictionary::isExtendedDictionaryActive() const { return pExtendedDictionary() != nullptr; }

// Regions are ignored: with an English database open under en_GB, asking for en_US gives true.
bool VLNDictionary::isExtendedDictionaryActive(const ns::String& language) const {
    return language.length() == 5 && isExtendedDictionaryActive() &&
           prefix(getCurrentLanguage(), 2) == language.substringToIndex(2);
}

void VLNDictionary::setWordDatabaseFolder(std::optional<ns::String> folder) {
    // The spell checker's word indexes are kept beside the word databases.
    svc::TextChecker::setIndexDirectory(folder ? folder->UTF8String() : std::string());
    // The folder changes and the old database goes under one lock, so pExtendedDictionary cannot
    // hand out the old one once the new folder is visible.
    std::lock_guard lock(languageMutex_);
    wordDatabaseFolder_ = std::move(folder);
    pExtendedDictionary_.reset();  // reopened from the new folder by the next setLanguage
}

std::optional<ns::String> VLNDictionary::wordDatabaseFolder() const {
    std::lock_guard lock(languageMutex_);
    return wordDatabaseFolder_;
}
