// Maintenance routines of the German word database: removing compound nouns
// that have no related entries, checking a word list against the splitter,
// and a syllable statistic. They report through the log only.
#include "Dictionary/WordDatabase/VLNExtendedGermanDictionary.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Additions/NYXPerformance.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Hyphenation.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"

#include <algorithm>
#include <unordered_map>

namespace {

using ns::String;

// Boxes a count so that it can fill a %@ in the log formats.
ns::Id number(ns::Integer value) { return ns::Id(value); }

// The lowest id at or above `from` that has a row; the walks below visit
// the rows in id order this way instead of asking for every id in between.
std::optional<std::uint32_t> nextRowID(VLNExtendedDictionary& database, std::uint32_t from) {
    const auto found = database.executeSQLWithNumberResult(
        ns::stringWithFormat("SELECT wid FROM Words WHERE wid >= %u ORDER BY wid LIMIT 1", from));
    // A negative answer counts as no row; cast to unsigned it would become a huge id and send the
    // walk far past the real rows.
    if (!found || *found < 0) return std::nullopt;
    return static_cast<std::uint32_t>(*found);
}

}  // namespace

// Walks the rows by asking for the next id each time instead of holding a query open, so the
// current row can be deleted without disturbing the walk.
void VLNExtendedGermanDictionary::deleteAllTokenizableWOSynonyms() {
    for (const char16_t* word : {u"Mobilfunk", u"Anwaltschaft", u"Anwaltschaften"}) {
        VLNDictionaryEntry entry(String(word), VLNDictionaryEntrySource::Special);
        insertWord(entry);
    }
    auto watch = NYXPerformance::stopWatchStarted(String(u"deleteAllTokenizableWOSynonyms"));
    ns::Integer examined = 0, nouns = 0, compounds = 0, deleted = 0, candidates = 0, saving = 0;
    // Rows in id order, past missing ids, up to the first missing id from 213657 on.
    for (std::uint32_t from = 0;;) {
        const auto next = nextRowID(*this, from);
        // The end needs both a gap and an id above 213657. With from at 213700, a next id of
        // 213700 goes on, while 213702 ends the walk.
        if (!next || (*next > from && *next > 213657)) break;
        const std::uint32_t wordID = *next;
        // Moved on before any of the continues below, so a row that is skipped cannot be fetched
        // again forever.
        from = wordID + 1;
        const auto entry = queryWordIDExt(wordID);
        if (!entry) continue;
        ++examined;
        const String& word = *entry->pWord();
        // A noun here is a word without a space that equals its own capitalized form; the test
        // looks at spelling, not at grammar data.
        if (word.utf16().find(u' ') != std::u16string::npos || word != word.capitalizedString()) continue;
        ++nouns;
        if (nounTokenizer_log(word, false).empty()) continue;
        ++compounds;
        // Absent synonyms count the same as empty ones. Ids above 299999 and the two named ids are
        // kept even when they have none.
        if (!entry->pExtDBRawSynonyms().value_or(String()).isEmpty() || wordID > 299999 || wordID == 48511 ||
            wordID == 124428)
            continue;
        ++candidates;
        ns::Log("%@ (%@)", word, number(wordID));
        // Only a delete that ran counts; a refused one leaves the row in place.
        if (deleteWordID(wordID)) {
            ++deleted;
            // Adds the length of the word alone, so the KB figure below treats one character as
            // one byte: 2048 characters print as 2.0 KB.
            saving += word.length();
        }
    }
    watch->stop(String(u"deleteAllTokenizableWOSynonyms"));
    ns::Log("Wörter untersucht  : %@", number(examined));
    ns::Log("Hauptworte gefunden: %@", number(nouns));
    ns::Log("Sind Komposita     : %@", number(compounds));
    ns::Log("davon ohne Synonyme: %@", number(deleted));
    ns::Log("Einsparung netto   : %.1f KB", static_cast<double>(saving) / 1024.0);
    if (pReadOnly())
        ns::Log("dry run: the database is read-only; %@ compounds without synonyms were left in place",
                number(candidates));
}

// Takes the text before the first blank of each line as the word, which fits the "word (id)" lines
// logged by the deletion above, and logs those the splitter finds no parts for.
void VLNExtendedGermanDictionary::deleteAllTokenizableWOSynonyms_CheckDeleted() {
    auto watch = NYXPerformance::stopWatchStarted(String(u"deleteAllTokenizableWOSynonyms_CheckDeleted"));
    if (!pCheckListPath_) return;
    const auto data = ns::Data::dataWithContentsOfFile_error(*pCheckListPath_, nullptr);
    if (!data || data->length() == 0) return;
    const auto text = String::stringWithData_encoding(*data, ns::UTF8StringEncoding);
    if (!text) return;
    const auto blanks = ns::CharacterSet::characterSetWithCharactersInString(u" ");
    for (const String& line : text->componentsSeparatedByString(u"\n")) {
        const String word = NSString_NYXAdditions::substringToCharacterOfSet(line, blanks);
        // Skips empty lines, such as the one after a final line break, and lines that begin with a
        // blank.
        if (word.isEmpty()) continue;
        if (nounTokenizer_log(word, false).empty()) ns::Log("%@", word);
    }
    watch->stop(String(u"deleteAllTokenizableWOSynonyms_CheckDeleted"));
}

void VLNExtendedGermanDictionary::listAllSyllables() {
    auto watch = NYXPerformance::stopWatchStarted(String(u"listAllSyllables"));
    const auto allowed = ns::CharacterSet::characterSetWithCharactersInString(
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZöäüÖÄÜß");
    const ns::Locale locale(language());
    std::vector<std::pair<String, ns::Integer>> counts;  // in order of first appearance
    // Maps a syllable to its position in counts; a position stays valid when the vector grows and
    // moves its elements.
    std::unordered_map<String, std::size_t> index;
    // Starts at 1 so that the division in the log can never be by zero.
    ns::Integer largest = 1;
    for (std::uint32_t from = 0;;) {
        const auto next = nextRowID(*this, from);
        if (!next || *next > 300000) break;
        const std::uint32_t wordID = *next;
        from = wordID + 1;
        const auto entry = queryWordID(wordID);
        if (!entry) continue;
        const auto syllables = NSString_NYXAdditions::separatedByHyphenationWithLocale_withAllowedCharacters(
            *entry->pWord(), locale, &allowed);
        if (!syllables) {
            ns::Log("Hyphenation failed for '%@' (ID: %@)!", *entry->pWord(), number(wordID));
            continue;
        }
        for (const String& syllable : *syllables) {
            const String key = syllable.lowercaseStringWithLocale(&locale);
            // For a new syllable counts.size() is the slot the next line fills; for a known one
            // try_emplace keeps the old position.
            auto [it, added] = index.try_emplace(key, counts.size());
            if (added) counts.emplace_back(key, 0);
            auto& [text, count] = counts[it->second];
            ++count;
            // Counts only grow, so the running maximum is also the final one. If "ge" occurs 500
            // times (1000) and "schaft" 200 times (1200), they are logged with 0.8333 and 1.0000.
            largest = std::max(largest, count * text.length());
        }
    }
    // Stable, so syllables with equal counts stay in order of first appearance.
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [syllable, count] : counts)
        ns::Log("'%@' (%@) [%.4f]", syllable, number(count),
                static_cast<double>(count * syllable.length()) / static_cast<double>(largest));
    watch->stop(String(u"listAllSyllables"));
}
