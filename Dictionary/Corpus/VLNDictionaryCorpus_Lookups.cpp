// Next words and completions, from the corpus or from a text the caller
// passes in. Candidates are gathered under the corpus lock; the spell
// checker's word check runs after the lock is released, because the checker
// runs on the main thread and the main thread must never wait for a lock a
// lookup holds while the lookup waits for the main thread.
#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"

#include "Toolkit/Additions/NSArray+NYXAdditions.hpp"
#include "Toolkit/Additions/NYXPerformance.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

#include <algorithm>
#include <limits>

namespace {

using NSString_NYXAdditions::wordRangeAt;

// Turns a word or a fragment into a list of dictionary entries by scanning running text, either
// the stored corpus or a string handed in. Next-word lookups search before and after a position,
// count the words that follow each hit, and rank them. Completion lookups gather the distinct
// longer words around each hit of the fragment. Both kinds end in checkedEntries, which filters
// without reordering, so the order the scans produce is the order of the result. The scans run
// against time budgets, so a long text may be covered only in part.
bool hasDigit(const ns::String& word) {
    return std::any_of(word.utf16().begin(), word.utf16().end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

// The cheap tests come first, so "a1" or a stray letter is refused without asking the checker. The
// empty test must also precede characterAtIndex(0). Without a facade no word passes.
bool VLNDictionaryCorpus::passesWordCheck(const ns::String& word, const ns::CharacterSet& oneCharacterWords) {
    if (word.length() == 0 || hasDigit(word)) return false;
    if (word.length() == 1 && !oneCharacterWords.characterIsMember(word.characterAtIndex(0))) return false;
    auto facade = dictionary();
    return facade && facade->appleDicLookupWordThreadSafe(word);
}

// The limit counts accepted entries, not candidates: with a limit of 3 and the first two
// candidates refused, the loop goes on to the third, fourth and fifth.
VLNDictionaryEntries VLNDictionaryCorpus::checkedEntries(const std::vector<ns::String>& candidates, bool check,
                                                         std::size_t limit, VLNDictionaryEntrySource source) {
    VLNDictionaryEntries entries;
    ns::CharacterSet oneCharacterWords;
    // Fetched once for the whole list rather than per candidate; without a check the set stays
    // empty and is not consulted.
    if (check)
        if (auto facade = dictionary()) oneCharacterWords = facade->knownOneCharacterWords();
    for (const auto& word : candidates) {
        // Tested before the word check, so a full list costs no further calls to the checker.
        if (entries.size() >= limit) break;
        if (check && !passesWordCheck(word, oneCharacterWords)) continue;
        entries.push_back(VLNDictionaryEntry::entryWithWord(word, source));
    }
    return entries;
}

// ---- next words -------------------------------------------------------------

VLNDictionaryEntries VLNDictionaryCorpus::lookUpAdjacentsInCorpusForWord(const ns::String& word) {
    // The range {0, 0} skips the backward scan and lets the forward scan start at the first unit,
    // so the whole corpus is read in one direction.
    return adjacents(std::nullopt, word, {0, 0}, true, VLNDictionaryEntrySource::Corpus);
}

// The text before the range is searched backward and the text after it forward; the range itself
// belongs to neither part, so a word being typed there is not counted.
VLNDictionaryEntries VLNDictionaryCorpus::lookUpAdjacentsInText_forWord_withPosition_andWordCheck(
    const ns::String& text, const ns::String& word, ns::Range range, bool check) {
    return adjacents(text, word, range, check, VLNDictionaryEntrySource::Text);
}

VLNDictionaryEntries VLNDictionaryCorpus::adjacents(const std::optional<ns::String>& givenText, const ns::String& word,
                                                    ns::Range range, bool check, VLNDictionaryEntrySource source) {
    const auto limit = static_cast<std::size_t>(VLNDictionary::listLimit());
    std::vector<ns::String> candidates;
    {
        // Raised before the lock is requested, so the clean-up already sees a waiting user.
        // Destruction runs in reverse order: the lock is released first, then the count drops.
        Protection protection(*this);
        std::lock_guard lock(pCorpusLock_);
        const ns::String text = givenText ? *givenText : ns::String(pCorpus_);
        ns::Array counted;
        // Milliseconds shared by both scans. If the backward scan takes 30 of the 200, the forward
        // scan gets 170. A scan can overrun its limit, hence the clamp to 0 below before the cast
        // to an unsigned type.
        double remaining = cAdjacentBudget;
        if (range.location > 0 && range.location <= text.length()) {
            remaining -= static_cast<double>(lookUpAdjacentsInText_forWord_mergeIn_searchBackward_limitTime(
                text.substringToIndex(range.location), word, counted, true, static_cast<ns::UInteger>(cBackwardBudget)));
        }
        if (range.max() < text.length()) {
            lookUpAdjacentsInText_forWord_mergeIn_searchBackward_limitTime(
                text.substringFromIndex(range.max()), word, counted, false,
                static_cast<ns::UInteger>(std::max(0.0, remaining)));
        }
        NSMutableArray_NYXAdditions::sortQuantifiedStrings(counted, false);
        // With a check the list stays whole, because the checker may refuse leading words and
        // later ones must be there to take their places. The cut has to follow the sort, or it
        // would drop words by order of discovery.
        if (!check && counted.size() > limit) counted.resize(limit);
        NSMutableArray_NYXAdditions::unquantify(counted);
        for (const auto& item : counted)
            if (auto s = item.stringValue()) candidates.push_back(*s);
    }
    return checkedEntries(candidates, check, limit, source);
}

// Adds to whatever `counted` already holds, so a word found both before and after the position
// gets one combined count. The elapsed time it returns is what the caller subtracts from its
// budget.
std::int64_t VLNDictionaryCorpus::lookUpAdjacentsInText_forWord_mergeIn_searchBackward_limitTime(
    const ns::String& text, const ns::String& word, ns::Array& counted, bool backward, ns::UInteger limit) {
    auto watch = NYXPerformance::stopWatchStarted(std::nullopt);
    if (word.length() == 0 || text.length() == 0) return 0;
    // A single word matches whole words only; a phrase or a word ending in
    // punctuation matches anywhere.
    const bool wholeWord = wordRangeAt(word, {word.length() - 1, 1}).length == word.length();
    const auto options = backward ? ns::CaseInsensitiveSearch | ns::BackwardsSearch : ns::CaseInsensitiveSearch;
    ns::Range within{0, text.length()};
    double total = 0;
    while (within.length > 0) {
        const ns::Range match = text.rangeOfString_options_range(word, options, within);
        // An empty match would leave the forward search range unchanged and the loop would not
        // end.
        if (match.isNotFound() || match.length == 0) break;
        // For "like", a hit inside "likely" is dropped, because the surrounding word has 6 units
        // and not 4.
        if (!wholeWord || wordRangeAt(text, match).length == word.length()) {
            const ns::Range next = NSString_NYXAdditions::wordNextToRightForRange_sameSentence(text, match, true);
            if (!next.isNotFound() && next.length > 0)
                NSMutableArray_NYXAdditions::quantifyString(counted, text.substringWithRange(next));
        }
        total = watch->timestamp_ReturnDelta(std::nullopt, false);
        // Tested after the match is handled, so even a limit of 0 lets one match through.
        if (total > static_cast<double>(limit)) break;
        within = backward ? ns::Range{0, match.location} : ns::Range{match.max(), text.length() - match.max()};
    }
    watch->stop(std::nullopt);
    return static_cast<std::int64_t>(watch->value());
}

// ---- completions ----------------------------------------------------------------

std::vector<ns::String> VLNDictionaryCorpus::completionCandidates(const ns::String& text, const ns::String& fragment,
                                                                  bool caseSensitive, std::int32_t mode) {
    std::vector<ns::String> found;
    if (fragment.length() == 0 || mode < 0 || mode > 2) return found;
    auto watch = NYXPerformance::stopWatchStarted(std::nullopt);
    // Without case sensitivity both needle and word are lowercased, since the prefix and suffix
    // tests below compare exactly.
    const ns::String needle = caseSensitive ? fragment : fragment.lowercaseString();
    const auto options = caseSensitive ? ns::LiteralSearch : ns::LiteralSearch | ns::CaseInsensitiveSearch;
    ns::Integer from = 0;
    while (from < text.length()) {
        const ns::Range occurrence = text.rangeOfString_options_range(needle, options, {from, text.length() - from});
        if (occurrence.isNotFound() || occurrence.length == 0) break;
        // Moves on before the word is examined, so the loop advances even when no word range is
        // found.
        from = occurrence.max();
        const ns::Range word = wordRangeAt(text, occurrence);
        // Strictly longer, so the fragment is not offered as its own completion.
        if (!word.isNotFound() && word.length > needle.length()) {
            const ns::String written = text.substringWithRange(word);
            const ns::String t = caseSensitive ? written : written.lowercaseString();
            bool passes = false;
            if (mode == 0) passes = t.hasPrefix(needle);
            if (mode == 1) passes = t.hasSuffix(needle);
            // For "off", "coffee" passes (location 1, end 4 of 6) and "office" does not, as its
            // hit starts at 0.
            if (mode == 2) {
                const ns::Range inside = t.rangeOfString_options(needle, ns::LiteralSearch);
                passes = !inside.isNotFound() && inside.location > 0 && inside.max() < t.length();
            }
            if (passes) {
                // A repeated word moves to the end: tea, team, tea gives team, tea. The comparison
                // uses the written form, so "Tea" and "tea" are both kept.
                found.erase(std::remove(found.begin(), found.end(), written), found.end());
                found.push_back(written);
            }
            // Skips the rest of the word, so "banana" is examined once for "an" although it holds
            // it twice.
            from = std::max(from, word.max());
        }
        if (watch->timestamp_ReturnDelta(std::nullopt, false) > cCompletionBudget) break;
    }
    watch->stop(std::nullopt);
    return found;
}

// Takes no lock, because the scan reads only its arguments and not the corpus. The number of
// entries is not capped.
VLNDictionaryEntries VLNDictionaryCorpus::lookUpCompletionsInText_forWord_caseSensitive_withMode_andWordCheck(
    const ns::String& text, const ns::String& fragment, bool caseSensitive, std::int32_t mode, bool check) {
    return checkedEntries(completionCandidates(text, fragment, caseSensitive, mode), check,
                          std::numeric_limits<std::size_t>::max(), VLNDictionaryEntrySource::Text);
}

VLNDictionaryEntries VLNDictionaryCorpus::lookUpCompletionsInCorpusForWord_caseSensitive_withMode(
    const ns::String& fragment, bool, std::int32_t mode) {
    std::vector<ns::String> candidates;
    {
        Protection protection(*this);
        std::lock_guard lock(pCorpusLock_);
        candidates = completionCandidates(pCorpus_, fragment, false, mode);
    }
    return checkedEntries(candidates, true, std::numeric_limits<std::size_t>::max(), VLNDictionaryEntrySource::Corpus);
}
