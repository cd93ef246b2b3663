// The word database's lookups over its queries: words and their case
// variants, completions, next words from stored phrases, corrections and
// related entries.
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

using ns::String;

String transformed(const String& word, VLNWordVariation variation) {
    switch (variation) {
    case VLNWordVariation::lowercaseString: return word.lowercaseString();
    case VLNWordVariation::capitalizedString: return word.capitalizedString();
    case VLNWordVariation::uppercaseString: return word.uppercaseString();
    }
    return word;
}

bool containsBlank(const String& word) { return word.utf16().find(u' ') != std::u16string::npos; }

// Letters as the database's LIKE compares them without case: A to Z folded,
// every other character exactly.
bool likeEqual(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// Where each character (code point) of UTF-16 text starts, as the LIKE's "_"
// counts characters, and the text's end.
std::vector<std::size_t> characterStarts(std::u16string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        starts.push_back(i);
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    }
    starts.push_back(text.size());
    return starts;
}

// Whether `word` matches the LIKE of completions that end with (mode 1) or
// contain (mode 2) the fragment: "%_f" and "%_f_%", or with a fragment of one
// character "_f" and "_f_".
bool matchesFragment(std::u16string_view word, std::u16string_view f, std::int32_t mode) {
    if (word.size() <= f.size()) return false;
    if (f.size() == 1) {
        const auto starts = characterStarts(word);
        const std::size_t characters = starts.size() - 1;
        if (characters != (mode == 1 ? 2u : 3u)) return false;
        return likeEqual(word.substr(starts[1], starts[2] - starts[1]), f);
    }
    if (mode == 1) return likeEqual(word.substr(word.size() - f.size()), f);
    for (std::size_t at = 1; at + f.size() < word.size(); ++at)
        if (likeEqual(word.substr(at, f.size()), f)) return true;
    return false;
}

}  // namespace

VLNDictionaryEntryPtr VLNExtendedDictionary::lookUpWordStrict(const ns::String& word) {
    auto rows = queryWord_caseSensitive(escapeLikePattern(word), true);
    return rows.empty() ? nullptr : rows.front();
}

VLNDictionaryEntryPtr VLNExtendedDictionary::lookUpWord(const ns::String& word) {
    if (auto exact = lookUpWordStrict(word)) return exact;
    for (VLNWordVariation variation : {VLNWordVariation::lowercaseString, VLNWordVariation::capitalizedString,
                                       VLNWordVariation::uppercaseString}) {
        auto rows = lookUpWordVariation_withSelector(word, variation);
        if (!rows.empty()) return rows.front();
    }
    return nullptr;
}

VLNDictionaryEntries VLNExtendedDictionary::lookUpWordVariation_withSelector(const ns::String& word,
                                                                            VLNWordVariation variation) {
    const String variant = transformed(word, variation);
    if (variant != word) {
        auto rows = queryWord_caseSensitive(escapeLikePattern(variant), true);
        if (!rows.empty()) return rows;
    }
    // English plurals fall back to their singular: "cities" -> "city", "dogs" -> "dog".
    const bool upper = variation == VLNWordVariation::uppercaseString;
    if (pLanguage_.hasPrefix(u"en") && variant.length() > 3 && variant.hasSuffix(upper ? u"S" : u"s")) {
        const String stem = variant.hasSuffix(upper ? u"IES" : u"ies")
                                ? variant.substringToIndex(variant.length() - 3).stringByAppendingString(upper ? u"Y" : u"y")
                                : variant.substringToIndex(variant.length() - 1);
        return queryWord_caseSensitive(escapeLikePattern(stem), true);
    }
    return {};
}

VLNDictionaryEntries VLNExtendedDictionary::lookUpCompletions_withMode(const ns::String& fragment, std::int32_t mode) {
    const String f = escapeLikePattern(fragment);
    const bool single = fragment.length() == 1;
    VLNDictionaryEntries rows;
    switch (mode) {
    case 0: {
        const String pattern = single ? f.stringByAppendingString(u"_") : f.stringByAppendingString(u"_%");
        rows = queryWord_caseSensitive(pattern, true);
        if (rows.size() < 5) rows = queryWord_caseSensitive(pattern, false);
        break;
    }
    case 1:
    case 2:
        // Both patterns begin with a wildcard and would read the whole table:
        // a read-only file's index holds its words in the table's order.
        if (const auto index = correctionIndex();
            index && !fragment.isEmpty() && (fragment.length() < 2 || index->searchesFragments())) {
            auto add = [&](std::uint32_t r) {
                if (auto entry = queryWordIDExt(static_cast<std::uint32_t>(index->row(r).wordID))) rows.push_back(std::move(entry));
            };
            if (fragment.length() >= 2) {
                for (std::uint32_t r : index->rowsWithFragment(fragment.utf16(), mode == 1)) add(r);
                break;
            }
            for (std::uint32_t r : index->scanOrder())
                if (matchesFragment(index->row(r).word, fragment.utf16(), mode)) add(r);
            break;
        }
        if (mode == 1) {
            rows = queryWord_caseSensitive(String(single ? u"_" : u"%_").stringByAppendingString(f), false);
            break;
        }
        rows = queryWord_caseSensitive(
            String(single ? u"_" : u"%_").stringByAppendingString(f).stringByAppendingString(single ? u"_" : u"_%"),
            false);
        break;
    default: return {};
    }
    std::erase_if(rows, [&](const VLNDictionaryEntryPtr& entry) {
        const String& word = *entry->pWord();
        return containsBlank(word) || word == fragment;
    });
    return rows;
}

VLNDictionaryEntries VLNExtendedDictionary::lookUpShortestCompletions_withMode(
    const ns::String& fragment, std::int32_t mode, std::size_t most, const std::function<bool(const ns::String&)>& wanted) {
    auto keeps = [&](const VLNDictionaryEntryPtr& entry) {
        const String& word = *entry->pWord();
        return !containsBlank(word) && word != fragment && (!wanted || wanted(word));
    };
    VLNDictionaryEntries rows;
    if (most == 0) return rows;
    // A German part of a compound ends hundreds of words: only those the
    // list keeps are read from the file, shortest first.
    if (const auto index = correctionIndex();
        index && (mode == 1 || mode == 2) && fragment.length() >= 2 && index->searchesFragments()) {
        index->shortestRowsWithFragment(fragment.utf16(), mode == 1, [&](std::uint32_t r) {
            auto entry = queryWordIDExt(static_cast<std::uint32_t>(index->row(r).wordID));
            if (entry && keeps(entry)) rows.push_back(std::move(entry));
            return rows.size() < most;
        });
        return rows;
    }
    rows = lookUpCompletions_withMode(fragment, mode);
    std::erase_if(rows, [&](const VLNDictionaryEntryPtr& entry) { return !keeps(entry); });
    std::stable_sort(rows.begin(), rows.end(), [](const VLNDictionaryEntryPtr& a, const VLNDictionaryEntryPtr& b) {
        return a->pWord()->length() < b->pWord()->length();
    });
    if (rows.size() > most) rows.resize(most);
    return rows;
}

void VLNExtendedDictionary::modifyEntry_forAdjacentTo(VLNDictionaryEntry& entry, const ns::String& word) {
    const String text = entry.pWord().value_or(String());
    const ns::Range found = text.rangeOfString_options(word, ns::CaseInsensitiveSearch);
    if (found.isNotFound()) return;
    entry.setPWord(text.substringFromIndex(found.location + found.length)
                       .stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet()));
}

namespace {

// The rows from the last to the first, each cut after the word; a repeated
// following word keeps the place of its earliest row.
VLNDictionaryEntries followingWords(VLNDictionaryEntries rows, const String& word) {
    VLNDictionaryEntries result;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        VLNExtendedDictionary::modifyEntry_forAdjacentTo(**it, word);
        VLNDictionaryEntriesRemove(result, **it);
        result.push_back(*it);
    }
    return result;
}

}  // namespace

VLNDictionaryEntries VLNExtendedDictionary::lookUpAdjacents1(const ns::String& word) {
    const String pattern = escapeLikePattern(word).stringByAppendingString(u" _%");
    return followingWords(queryWord_caseSensitive(pattern, false), word);
}

VLNDictionaryEntries VLNExtendedDictionary::lookUpAdjacents2(const ns::String& word) {
    // The pattern starts with a wildcard and would read the whole table.
    if (VLNWordDatabaseIndex::isIndexableWord(word)) return followingWords(phrasesWithInnerWord(word), word);
    const String pattern = String(u"%_ ").stringByAppendingString(escapeLikePattern(word)).stringByAppendingString(u" _%");
    return followingWords(queryWord_caseSensitive(pattern, false), word);
}

VLNDictionaryEntries VLNExtendedDictionary::lookUpSuggestions(const ns::String& word) {
    if (word.length() <= 1) return {};
    VLNDictionaryEntries result = querySoundex(getSoundex_debug(word, false));
    const auto length = static_cast<std::int32_t>(word.length());
    VLNDictionaryEntries byLength = queryWordLengthFrom_to(length - 1, length + 1);
    // Both lists run into thousands of rows: compare through a set of words.
    std::unordered_set<String> bySound;
    for (const auto& entry : result) bySound.insert(*entry->pWord());
    std::erase_if(byLength, [&](const VLNDictionaryEntryPtr& entry) { return bySound.contains(*entry->pWord()); });
    result.insert(result.end(), byLength.begin(), byLength.end());
    return result;
}

VLNDictionaryEntries VLNExtendedDictionary::lookUpSuggestions_reachingFuzzy_language(const ns::String& word,
                                                                                   double atLeast,
                                                                                   const ns::String& language,
                                                                                   std::vector<double>* similarities) {
    if (similarities) similarities->clear();
    if (word.length() <= 1) return {};
    const auto index = correctionIndex();
    const auto length = static_cast<std::int32_t>(word.length());
    std::span<const std::uint32_t> byLength;
    if (!index || index->foldingFamily() != NYXFuzzy::foldingFamilyOf(language) ||
        !index->window(length - 1, length + 1, byLength))
        return lookUpSuggestions(word);
    byLength = byLength.first(std::min<std::size_t>(byLength.size(), static_cast<std::size_t>(lengthQueryRowCap())));
    const auto bySound = index->soundex(getSoundex_debug(word, false));
    NYXFuzzy fuzzy;
    fuzzy.fastFuzzyComparePrepare_languageFolding(word, language);
    VLNDictionaryEntries result;
    auto reaches = [&](const VLNCorrectionIndex::Row& row) {
        return fuzzy.fastFuzzyCompareBound(row.compare, row.folded) >= atLeast;
    };
    auto add = [&](const VLNCorrectionIndex::Row& row) {
        auto entry = VLNDictionaryEntry::entryWithWord(ns::String(std::u16string(row.word)), VLNDictionaryEntrySource::Database);
        entry->setPExtDBIndex(row.wordID);
        // The forms are at hand here; the filter would look them up again.
        if (similarities) similarities->push_back(fuzzy.fastFuzzyCompareWithForms(*entry->pWord(), row.compare, row.folded));
        result.push_back(std::move(entry));
    };
    // A row's forms are made from its word alone, so a word the bound turns
    // away among the sound matches it turns away among the lengths too: only
    // the sound matches it keeps are remembered (hashing every one, a node
    // allocated for each, took much of the step's time).
    std::unordered_set<std::u16string_view> soundWords;
    for (std::uint32_t r : bySound)
        if (const auto row = index->row(r); reaches(row)) {
            soundWords.insert(row.word);
            add(row);
        }
    // The bound turns most rows away; only those it keeps are looked up
    // among the sound matches (hashing every row of three lengths cost half
    // as much again as the bound itself).
    for (std::uint32_t r : byLength)
        if (const auto row = index->row(r); reaches(row) && !soundWords.contains(row.word)) add(row);
    return result;
}

VLNDictionaryEntries VLNExtendedDictionary::lookUpRawWordIDList_extendedResult_displayAppendix(
    const ns::String& ids, bool extended, const std::optional<ns::String>& appendix) {
    if (ids.length() <= 2) return {};
    VLNDictionaryEntries result;
    for (const String& piece : ids.substringWithRange({1, ids.length() - 2}).componentsSeparatedByString(u";")) {
        const ns::Integer wordID = piece.integerValue();
        if (wordID < 0 || wordID > static_cast<ns::Integer>(UINT32_MAX)) continue;  // names no row
        const auto id = static_cast<std::uint32_t>(wordID);
        auto entry = extended ? queryWordIDExt(id) : queryWordID(id);
        if (!entry) continue;
        if (appendix) entry->setPDisplay(entry->pWord()->stringByAppendingString(*appendix));
        result.push_back(std::move(entry));
    }
    return result;
}
