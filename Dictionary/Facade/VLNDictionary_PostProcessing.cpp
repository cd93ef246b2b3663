// Result lists of a lookup made ready for the delegates: corrections
// filtered by length and fuzzy similarity and cut below the best one,
// completions grouped under their shortest stem, and "…" display forms.
#include "Dictionary/Facade/VLNDictionary.hpp"

#include "Toolkit/Text/NYXFuzzy.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>

namespace {

const ns::String cEllipsis = u"…";

// Every occurrence of the word gives way to the ellipsis, so for "play" the entry "playful" is
// shown as "…ful". An entry without a word yields an empty string.
ns::String abbreviated(const VLNDictionaryEntry& entry, const ns::String& word) {
    return entry.pWord().value_or(ns::String()).stringByReplacingOccurrencesOfString_withString(word, cEllipsis);
}

ns::Integer lengthOf(const VLNDictionaryEntry& entry) { return entry.pWord() ? entry.pWord()->length() : 0; }

// len × factor in single precision, rounded half away from zero.
ns::Integer scaledLength(ns::Integer length, float factor) {
    // A length of 5 gives 3 for the factor 0.66 (3.3) and 7 for 1.33 (6.65).
    return static_cast<ns::Integer>(std::lround(static_cast<float>(length) * factor));
}

}  // namespace

// The rating is only a starting score: postProcessSuggestions_forWord adds the fuzzy similarity to
// it. The pipeline passes -10 for the checker's guesses, so a guess needs 10 points more
// similarity than a database row starting at 0 to pass the same threshold.
VLNDictionaryEntries VLNDictionary::convertStringsToVLNDictionaryEntries_forWord_withRating(
    const std::vector<ns::String>& strings, const ns::String& word, double rating) {
    VLNDictionaryEntries entries;
    for (const auto& s : strings) {
        if (s == word) continue;
        auto entry = VLNDictionaryEntry::entryWithWord(s, VLNDictionaryEntrySource::Checker);
        entry->setPActualRating(rating);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The known similarities are matched to the entries by position, so nothing may be inserted
// before, removed from or reordered among those first entries ahead of this call. Run it once per
// list: the similarity is added to the stored rating, and a second run would count it twice.
void VLNDictionary::postProcessSuggestions_forWord(VLNDictionaryEntries& entries, const ns::String& word,
                                                   const KnownSimilarities& known) {
    // Both bounds are inclusive: a word of six letters admits candidates of 4 to 8, a word of one
    // letter only those of one.
    const ns::Integer shortest = scaledLength(word.length(), 0.66f), longest = scaledLength(word.length(), 1.33f);
    const ns::String lower = word.lowercaseString();
    const ns::CharacterSet oneLetterWords = knownOneCharacterWords();
    const ns::String language = getCurrentLanguage();
    NYXFuzzy fuzzy;  // one per run: a prepared matcher is never shared between threads
    fuzzy.fastFuzzyComparePrepare_languageFolding(word, language);
    // Similarities weighed for another language are dropped, since the matcher folds letters by
    // language; the empty span then has each candidate compared afresh.
    const std::span<const double> similarities = known.language == language ? known.ofFirstEntries : std::span<const double>();
    // One pass that keeps the survivors: a correction weighs thousands of
    // database rows, and erasing them one by one would move the rest each time.
    std::size_t kept = 0;
    for (std::size_t at = 0; at < entries.size(); ++at) {
        auto& entry = *entries[at];
        const ns::String candidate = entry.pWord().value_or(ns::String());
        if (candidate.length() < shortest || candidate.length() > longest || candidate.lowercaseString() == lower ||
            (candidate.length() == 1 && !oneLetterWords.characterIsMember(candidate.characterAtIndex(0))))
            continue;
        // The index is the original position, not the compacted one, or the similarities would
        // slip after the first rejected row.
        const double similarity = at < similarities.size() ? similarities[at] : fuzzy.fastFuzzyCompare(candidate);
        entry.setPActualRating(similarity + entry.pActualRating());
        if (entry.pActualRating() < cCorrectionThreshold) continue;
        // The write position never passes the read position, so a move only overwrites a slot
        // already judged.
        if (kept != at) entries[kept] = std::move(entries[at]);
        ++kept;
    }
    entries.resize(kept);
    std::stable_sort(entries.begin(), entries.end(), [](const VLNDictionaryEntryPtr& a, const VLNDictionaryEntryPtr& b) {
        if (a->pActualRating() != b->pActualRating()) return a->pActualRating() > b->pActualRating();
        return a->pWord().value_or(ns::String()).localizedStandardCompare(b->pWord().value_or(ns::String())) ==
               ns::OrderedAscending;
    });
    if (entries.size() > 1) {
        const double bar = std::max(entries.front()->pActualRating() - cCorrectionSpread, cCorrectionThreshold);
        // The best three stay however far they trail the first. The list is sorted downwards, so
        // what falls below the bar is its tail, and going from the back keeps the remaining
        // indices valid.
        for (auto i = static_cast<ns::Integer>(entries.size()) - 1; i >= 3; --i)
            if (entries[i]->pActualRating() < bar) entries.erase(entries.begin() + i);
    }
}

ns::Integer VLNDictionary::completionGroupLimit() {
    if (UIDevice_NYXAdditions::isPhoneInterface()) return 5;
    return UIDevice_NYXAdditions::isPadProBig() ? 20 : 10;
}

// Up to the group limit the list stays flat. Beyond it, a word that begins with another, shorter
// entry is folded into that entry: "walks" disappears when "walk" is listed.
void VLNDictionary::postProcessCompletions_forWord(VLNDictionaryEntries& entries, const ns::String& word) {
    const bool abbreviate = word.length() >= 4;
    if (static_cast<ns::Integer>(entries.size()) <= completionGroupLimit()) {
        if (abbreviate)
            for (auto& entry : entries) entry->setPDisplay(abbreviated(*entry, word));
        return;
    }
    // Going backwards, an erase shifts only entries already visited.
    for (auto i = static_cast<ns::Integer>(entries.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<ns::Integer>(entries.size())) continue;
        auto entry = entries[i];
        const ns::String longer = entry->pWord().value_or(ns::String());
        VLNDictionaryEntryPtr stem;
        // The first hit from the end wins, so among several shorter prefixes the one latest in the
        // list is taken. That stem may itself be folded into a shorter one on a later turn.
        for (auto j = static_cast<ns::Integer>(entries.size()) - 1; j >= 0 && !stem; --j) {
            const auto& s = entries[j];
            if (s->pWord() && s->pWord()->length() < longer.length() && longer.hasPrefix(*s->pWord())) stem = s;
        }
        if (stem) {
            entries.erase(entries.begin() + i);
            if (!stem->pDisplay()) stem->setPDisplay(stem->pWord()->stringByAppendingString(u"⁺"));
        } else if (abbreviate) {
            entry->setPDisplay(abbreviated(*entry, word));
        }
    }
}

// For "port", "airport" is shown as "air…"; words of up to three letters leave the entries without
// a shortened form.
void VLNDictionary::postProcessSuffixes_forWord(VLNDictionaryEntries& entries, const ns::String& word) {
    if (word.length() <= 3) return;
    for (auto& entry : entries) entry->setPDisplay(abbreviated(*entry, word));
}

void VLNDictionary::postProcessFragments_forWord(VLNDictionaryEntries& entries, const ns::String& word) {
    if (word.length() <= 3) return;
    // Only a fragment at least twice as long as the word is shortened: for "port", "important" (9
    // letters) becomes "im…ant", while "support" (7) stays whole.
    for (auto& entry : entries)
        if (lengthOf(*entry) >= 2 * word.length()) entry->setPDisplay(abbreviated(*entry, word));
}
