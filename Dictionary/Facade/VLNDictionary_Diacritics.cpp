// The spellings of a word that differ from it only in accents and special
// letters ("Muller" and "Mueller" give "Müller", "coeur" gives "cœur"): the
// checker's guesses in the user's languages and the word database's
// corrections, kept when their accent-free form equals the typed word's.
#include "Dictionary/Facade/VLNDictionary.hpp"

#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>
#include <exception>

namespace {

constexpr auto cFolding = static_cast<ns::StringCompareOptions>(
    ns::CaseInsensitiveSearch | ns::DiacriticInsensitiveSearch | ns::WidthInsensitiveSearch);

// The pairs run one after another over the whole string, so a later pair also sees what an earlier
// one wrote.
ns::String replaced(const ns::String& s, std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs) {
    ns::String out = s;
    for (const auto& [from, to] : pairs) out = out.stringByReplacingOccurrencesOfString_withString(from, to);
    return out;
}

// Folded case-, diacritic- and width-insensitively, then ø read as o.
ns::String folded(const ns::String& s) {
    // Folding only strips marks that can be split from their letter; ø is a letter of its own in
    // Unicode and needs the extra replacement.
    return replaced(s.stringByFoldingWithOptions_locale(cFolding, nullptr), {{u"ø", u"o"}});
}

// Each string at most once: the source's strings move to the end in their order.
void merge(std::vector<ns::String>& candidates, const std::vector<ns::String>& source) {
    // With candidates a, b and source a, c the result is b, a, c: a string found again loses its
    // earlier place.
    for (const auto& s : source) {
        candidates.erase(std::remove(candidates.begin(), candidates.end(), s), candidates.end());
        candidates.push_back(s);
    }
}

void logException(const ns::String& name, const ns::String& reason) {
    ns::Log(u"NSException caught in diacriticSuggestionsFor:withLanguage:mergeTo:");
    ns::Log(u"Name: %@", name);
    ns::Log(u"Reason: %@", reason);
}

}  // namespace

// The ligatures shrink to one letter here, so "cœur" becomes "cour" while a typed "coeur" stays as
// it is; diacriticMatch_flat_with therefore tries the two-letter reading separately.
ns::String VLNDictionary::diacriticFlatForm(const ns::String& word) {
    return replaced(folded(word.lowercaseString()), {{u"æ", u"a"}, {u"œ", u"o"}});
}

// Both lower and flat must come from the same typed word. The candidate is flattened in up to
// three ways, and one agreement with flat is enough.
bool VLNDictionary::diacriticMatch_flat_with(const ns::String& lower, const ns::String& flat, const ns::String& candidate) {
    const ns::String cl = candidate.lowercaseString();
    // A candidate that differs from the typed word only in case is no suggestion.
    if (cl == lower) return false;
    const ns::String c1 = folded(cl);
    const ns::String cf = replaced(c1, {{u"æ", u"a"}, {u"œ", u"o"}});
    if (cf == cl) return false;  // nothing accented or special in it
    // Typed "Muller" has the flat form "muller", which is also what "Müller" folds to.
    if (flat == cf) return true;
    // For "coeur" against "cœur" the one-letter form "cour" fails and the two-letter form "coeur"
    // fits. The first test skips this work when the candidate holds no ligature.
    if (cf != c1 && flat == replaced(c1, {{u"æ", u"ae"}, {u"œ", u"oe"}})) return true;
    // The umlauts must be spelled out from cl, because c1 has already lost them: "müller" becomes
    // "mueller" and equals the flat form of "Mueller".
    const ns::String u = replaced(cl, {{u"ä", u"ae"}, {u"ö", u"oe"}, {u"ü", u"ue"}});
    return flat == folded(u);
}

void VLNDictionary::diacriticSuggestionsFor_withLanguage_mergeTo(const ns::String& word, const ns::String& language,
                                                                 std::vector<ns::String>& candidates) {
    // An exception costs only this language's guesses. It is thrown before merge starts if the
    // checker fails, so the candidates gathered so far stay and the caller goes on with the next
    // language.
    try {
        merge(candidates,
              pAppleDictionary_->guessesForWordRange_inString_language({0, word.length()}, word, language));
    } catch (const ns::Exception& e) {
        logException(e.name(), e.reason());
    } catch (const std::exception& e) {
        logException(u"std::exception", ns::String(e.what()));
    }
}

std::vector<ns::String> VLNDictionary::diacriticSuggestionsFor_withLanguage(const ns::String& word,
                                                                            const std::optional<ns::String>& language) {
    std::vector<ns::String> result;
    if (word.length() == 0 || word.length() > cLongestDiacriticWord) return result;
    const ns::String lower = word.lowercaseString();
    const ns::String flat = diacriticFlatForm(word);

    std::vector<ns::String> languages;
    for (const auto& id : language ? std::vector<ns::String>{*language} : getListOfActivatedLanguages()) {
        // The id en_EN stands for English without a region and is not in the supported list, so
        // the checker is asked for the six regional variants instead.
        if (id == u"en_EN")
            languages.insert(languages.end(), {u"en_US", u"en_GB", u"en_AU", u"en_CA", u"en_IN", u"en_SG"});
        else
            languages.push_back(id);
    }
    if (languages.empty()) return result;

    std::vector<ns::String> candidates;
    for (const auto& id : languages) diacriticSuggestionsFor_withLanguage_mergeTo(word, id, candidates);
    // The local shared pointer keeps the database alive through the lookup even if setLanguage
    // replaces it meanwhile.
    if (auto database = pExtendedDictionary()) {
        auto corrections = database->lookUpSuggestions(word);
        postProcessSuggestions_forWord(corrections, word);
        std::vector<ns::String> words;
        for (const auto& entry : corrections)
            if (entry->pWord()) words.push_back(*entry->pWord());
        // Merging last puts the database's words behind the checker's guesses, including words
        // that both of them offer.
        merge(candidates, words);
    }
    // Captures by reference, so the second call works on the refilled candidates.
    auto collect = [&] {
        for (const auto& c : candidates)
            if (diacriticMatch_flat_with(lower, flat, c)) result.push_back(c);
    };
    collect();
    // Only when nothing matched are the other supported languages asked, even if the caller named
    // one language. Those already asked are left out, since their guesses have just failed the
    // match.
    if (result.empty()) {
        candidates.clear();
        for (const auto& id : getListOfSupportedLanguages())
            if (std::find(languages.begin(), languages.end(), id) == languages.end())
                diacriticSuggestionsFor_withLanguage_mergeTo(word, id, candidates);
        collect();
    }
    return result;
}
