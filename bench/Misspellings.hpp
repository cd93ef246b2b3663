// Misspellings for the dictionary benchmarks: made by rule from the
// installed word lists (a letter deleted, two neighbours swapped, a keyboard
// neighbour typed, a letter doubled; a vowel typed for another, a letter put
// in, a doubled letter typed once), or taken from codespell's list of common
// misspellings (Debian codespell). Each is kept only when the spell checker
// rejects the misspelling and accepts the intended word.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct Misspelling {
    std::string typed, intended;
};

struct Language {
    const char* id;
    const char* wordList;
    const char* keyboard[3];
    const char* vowels;
};

// English and German.
extern const Language cLanguages[2];

// The kinds of slips a set is made of.
enum class Slip { Deleted, Swapped, Neighbour, Doubled, Vowel, Inserted, DoubleDropped };

// Misspellings made by rule from the word list, each with one slip of a kind
// drawn evenly from `slips`, words and places drawn by `seed`.
std::vector<Misspelling> makeMisspellings(const Language& language, std::size_t wanted, const std::vector<Slip>& slips,
                                          unsigned seed);
// The seed a set made by rule is drawn with: `seed`, or that plus the number
// VELMORA_BENCH_SEED gives (to check a change on other words than the sets').
unsigned seedFor(unsigned seed);
// The timing set: the first four kinds of slips.
std::vector<Misspelling> makeMisspellings(const Language& language, std::size_t wanted);
// From the list of common misspellings, those of letters only with one
// correction, drawn at random.
std::vector<Misspelling> commonMisspellings(const Language& language, std::size_t wanted);
// Misspellings of inflected forms (English): words of the list ending in
// -ing, -ed, -ly, -ness, -ment, -ers, -ies or -ions, each with one slip
// within its last three letters (a letter dropped, a letter doubled, two
// neighbours swapped or a vowel typed for another, drawn evenly), words,
// slips and places drawn by `seed`.
std::vector<Misspelling> inflectedMisspellings(const Language& language, std::size_t wanted, unsigned seed);
// From the list of common misspellings, a sample drawn by `seed` of those
// `commonMisspellings` does not give (the first 500 it draws, which the
// corrections were tuned on), taken as those are.
std::vector<Misspelling> otherCommonMisspellings(const Language& language, std::size_t wanted, unsigned seed);
// The lines "typed intended" of a file, those the checker takes as the
// others are taken.
std::vector<Misspelling> misspellingsFromFile(const Language& language, const std::string& path);

}  // namespace bench
