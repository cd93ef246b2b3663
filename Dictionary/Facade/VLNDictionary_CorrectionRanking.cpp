// The order of the corrections after their filter: the spell checker's guesses
// that pass it lead, in the checker's own order, since its first guess is
// right far more often than the fuzzy score's; the word database's candidates
// follow. Only a plainly better candidate the checker did not guess goes
// before it: the typed word with two neighbouring letters swapped or one key
// off, or a word half a slip nearer than the checker's first guess. For a
// word typed in small letters, a name goes after every small-letter word
// that lies as near or nearer. A guess that goes on from the typed word by a
// letter that completes an inflection ending ("livin": living) is a
// correction as much as a completion.
#include "Dictionary/Facade/VLNDictionary.hpp"

#include "Platform/Services/TextChecker/SpellingGuesses.hpp"

#include <algorithm>
#include <functional>

namespace {

std::u16string lowerUnits(const ns::String& s) { return s.lowercaseString().utf16(); }

// Whether `candidate` is `typed` with one pair of neighbouring letters swapped
// or one letter replaced by a keyboard neighbour (letters compared lower-case).
bool isPlainSlip(const ns::String& candidate, const ns::String& typed, const std::string& language) {
    const std::u16string a = lowerUnits(candidate), b = lowerUnits(typed);
    if (a.size() != b.size() || a == b) return false;
    std::size_t first = 0;
    while (a[first] == b[first]) ++first;
    std::size_t last = a.size() - 1;
    while (a[last] == b[last]) --last;
    if (first == last) return svc::areKeyboardNeighbours(a[first], b[first], language);
    return last == first + 1 && a[first] == b[last] && a[last] == b[first];
}

ns::String wordOf(const VLNDictionaryEntryPtr& entry) { return entry->pWord().value_or(ns::String()); }

// Two costs closer than this are the same.
constexpr double cSameCost = 1e-9;

// The most one slip costs (a letter typed too many) by the guesses' distance.
constexpr double cOneSlip = 1.1 + cSameCost;
// How much nearer than the checker's first guess a word it did not guess
// must lie to go before it: half a slip (the checker weighs what the
// distance alone does not, an everyday word before a rarer one).
constexpr double cPlainlyNearer = 0.5;

bool startsWithCapital(const ns::String& text) {
    return text.length() > 0 && text.substringToIndex(1) != text.substringToIndex(1).lowercaseString();
}

// For a word typed in small letters, a name is the less likely meaning of
// two as near: each name goes after every small-letter word that costs no
// more than it does (`cost`), and otherwise keeps its place. Of two
// candidates the checker guessed, the checker's order stands: it has
// weighed the name already, with what the distance alone does not see.
void putNamesAfterWordsAsNear(VLNDictionaryEntries& ranked, const std::function<double(const ns::String&)>& cost,
                              const std::function<bool(const VLNDictionaryEntryPtr&)>& guessed) {
    VLNDictionaryEntries words;
    std::vector<std::pair<std::size_t, VLNDictionaryEntryPtr>> names;  // after how many words, and the name
    for (const auto& entry : ranked) {
        if (startsWithCapital(wordOf(entry)))
            names.emplace_back(words.size(), entry);
        else
            words.push_back(entry);
    }
    if (names.empty()) return;
    std::vector<double> wordCosts;
    for (const auto& w : words) wordCosts.push_back(cost(wordOf(w)));
    for (std::size_t n = 0; n < names.size(); ++n) {
        auto& [after, name] = names[n];
        const double own = cost(wordOf(name));
        const bool nameGuessed = guessed(name);
        for (std::size_t i = after; i < words.size(); ++i)
            if (!(nameGuessed && guessed(words[i])) && wordCosts[i] <= own + cSameCost) after = i + 1;
        // Names keep their order among themselves.
        if (n > 0) after = std::max(after, names[n - 1].first);
    }
    VLNDictionaryEntries placed;
    std::size_t next = 0;
    for (std::size_t i = 0; i <= words.size(); ++i) {
        while (next < names.size() && names[next].first == i) placed.push_back(names[next++].second);
        if (i < words.size()) placed.push_back(words[i]);
    }
    ranked = std::move(placed);
}

}  // namespace

bool VLNDictionary::isCorrectionAsMuchAsCompletion_forWord(const ns::String& candidate, const ns::String& word) {
    return svc::completesAnEnding(svc::utf32FromUTF8(word.UTF8String()), svc::utf32FromUTF8(candidate.UTF8String()),
                                  getCurrentLanguage().UTF8String());
}

void VLNDictionary::rankCorrections_withGuesses_forWord(VLNDictionaryEntries& corrections,
                                                        const VLNDictionaryEntries& guesses, const ns::String& word) {
    const ns::String lower = word.lowercaseString();
    const std::string language = getCurrentLanguage().UTF8String();
    VLNDictionaryEntries ranked;
    // A word that guesses go on from is most likely still being typed: its
    // completions speak for it, and the first guess keeps no place of its own
    // (but for one that completes an inflection ending: as likely a slip).
    const bool typingOn = std::any_of(guesses.begin(), guesses.end(), [&](const VLNDictionaryEntryPtr& guess) {
        const ns::String text = wordOf(guess).lowercaseString();
        return text.length() > lower.length() && text.hasPrefix(lower) &&
               !isCorrectionAsMuchAsCompletion_forWord(wordOf(guess), word);
    });
    auto cost = [&](const ns::String& candidate) {
        return svc::guessCost(svc::utf32FromUTF8(word.UTF8String()), svc::utf32FromUTF8(candidate.UTF8String()),
                              language);
    };
    for (const auto& guess : guesses) {
        const ns::String text = wordOf(guess);
        if (text.lowercaseString() == lower || VLNDictionaryEntriesContain(ranked, *guess)) continue;
        // The filtered entry keeps its score and source.
        auto kept = std::find_if(corrections.begin(), corrections.end(),
                                 [&](const VLNDictionaryEntryPtr& e) { return wordOf(e) == text; });
        if (kept != corrections.end()) {
            ranked.push_back(*kept);
        } else if (!typingOn && (ranked.empty() || cost(text) <= cOneSlip)) {
            // The checker's first guess is never lost to the fuzzy filter,
            // nor any guess one slip from the word: sound-alike folding can
            // score it low ("hosue" and "house", "waild" and "wailed").
            ranked.push_back(guess);
        }
    }
    for (const auto& entry : corrections)
        if (!VLNDictionaryEntriesContain(ranked, *entry)) ranked.push_back(entry);
    auto guessed = [&](const VLNDictionaryEntryPtr& e) {
        return std::any_of(guesses.begin(), guesses.end(),
                           [&](const VLNDictionaryEntryPtr& g) { return wordOf(g) == wordOf(e); });
    };
    if (!ranked.empty() && !isPlainSlip(wordOf(ranked.front()), word, language)) {
        // The checker already weighs slips: a slip beats its first guess only
        // when that guess lies farther from the word (a candidate the checker
        // did not know, from the word database), a name guessed for a word
        // typed in small letters counting farther as the checker counts it
        // ("doube": "Doubs" is one key off, but a name).
        const double first = cost(wordOf(ranked.front()));
        // A slip the checker guessed has its place already: the checker
        // ranks a form with the typed ending before its stem and an everyday
        // word before a rarer one, which the distance alone does not see.
        auto slip = std::find_if(ranked.begin() + 1, ranked.end(), [&](const VLNDictionaryEntryPtr& e) {
            return isPlainSlip(wordOf(e), word, language) && !guessed(e) && cost(wordOf(e)) < first;
        });
        // Nor does the checker's index of stems reach every word: a word
        // made with a prefix or an affixed form far from its stem
        // ("dissalow": disallow, "critized": criticized) comes from the word
        // database alone. The nearest such word goes first where it lies
        // plainly nearer than the checker's first guess.
        if (slip == ranked.end() && guessed(ranked.front())) {
            double nearest = first - cPlainlyNearer;
            for (auto it = ranked.begin() + 1; it != ranked.end(); ++it) {
                if (guessed(*it)) continue;
                const double own = cost(wordOf(*it));
                if (own < nearest) {
                    nearest = own;
                    slip = it;
                }
            }
        }
        if (slip != ranked.end()) std::rotate(ranked.begin(), slip, slip + 1);
    }
    if (!startsWithCapital(word)) putNamesAfterWordsAsNear(ranked, cost, guessed);
    corrections = std::move(ranked);
}
