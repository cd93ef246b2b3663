// Guesses for a misspelled word without hunspell's slow suggestion search:
// candidates from the word index (within two edits, or the same sound once
// folded) and single edits of the word that hunspell accepts (affixed forms
// that are no stems), ranked by a weighted edit distance in which swapped
// letters, keyboard neighbours, accents and doubled letters cost less.
// In English, how a word sounds weighs a little among those near: a vowel
// left out and a letter that says nearly the same cost less, and sounding
// as typed takes something off. Where nothing lies that near, the
// words that sound like it (English) and hunspell's own wider guesses are
// ranked together, sounding alike taking more off the distance and a split
// of the word in two adding to it.
//
// Example:
//   auto guesses = svc::spellingGuesses(words, U"teh", "en_US", spell);   // "the", …
#pragma once

#include "Platform/Services/TextChecker/SpellingWords.hpp"

#include <functional>

namespace svc {

// The runs of three letters that the index's stems hold (the word's start
// and end count as a letter), for a first look at where a left-out letter
// may go. Letters beyond the language's alphabet match any run.
class LetterRuns {
public:
    explicit LetterRuns(const SpellingWords& words);
    bool holds(char32_t before, char32_t letter, char32_t after) const;
    // Stands for the place before the first letter and after the last one.
    static constexpr char32_t cEdge = 0;

private:
    size_t code(char32_t c) const;
    std::u32string alphabet_;
    std::vector<bool> held_;
};

// Answers several UTF-8 words at once, in their order (whether hunspell
// accepts each), so that they can be asked side by side.
using SpellMany = std::function<std::vector<bool>(const std::vector<std::string>&)>;

// Hunspell's own guesses for a UTF-8 word: slower than the index's, but
// wider (affixed forms far from any stem).
using FartherGuesses = std::function<std::vector<std::string>(const std::string&)>;

// `spell` tells whether hunspell accepts a UTF-8 word. Guesses carry the
// word's capitalisation (first letter or all capitals); at most `limit`, or
// as many as `farther` gave where it is asked. With `runs`, a left-out
// letter is first put only where it makes a run a stem holds, and everywhere
// only when that finds no word. With
// `spellMany`, the words the search will ask next are handed to it together
// (a few more than it would have asked, where one answer ends the search);
// the guesses are the same. `farther` is asked only when no word lies within
// two slips; without sound keys its guesses are taken in its order.
std::vector<std::string> spellingGuesses(const SpellingWords& words, const std::u32string& word,
                                         const std::string& language,
                                         const std::function<bool(const std::string&)>& spell, size_t limit = 10,
                                         const LetterRuns* runs = nullptr, const SpellMany& spellMany = {},
                                         const FartherGuesses& farther = {});

// The endings of the language's inflected forms of two letters or more
// ("ing", "ed", "ly" …; in small letters), longest first; none for a
// language without a list.
const std::vector<std::u32string>& inflectionEndings(const std::string& language);

// Whether `candidate` is `typed` with one letter more at its end that
// completes one of the language's inflection endings ("livin": "living";
// "hous": "house" is no such word). Such a word is as likely a correction
// with its last letter left out as a word still being typed. Letters are
// compared in small letters.
bool completesAnEnding(const std::u32string& typed, const std::u32string& candidate, const std::string& language);

// Whether two lower-case letters sit next to each other on the language's
// usual keyboard (the same row or the row above or below, one column apart).
bool areKeyboardNeighbours(char32_t a, char32_t b, const std::string& language);

// The weighted distance between two lower-cased words (2.5 and more: too far).
double spellingDistance(const std::u32string& a, const std::u32string& b, const std::string& language);

// What a guess costs as the guesses rank it: the distance between the words
// in small letters, and a quarter more for a name (a capital first letter)
// guessed for a word typed in small letters.
double guessCost(const std::u32string& typed, const std::u32string& guess, const std::string& language);

}  // namespace svc
