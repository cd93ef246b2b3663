/*
 * Builds lists of typed/intended word pairs by two routes: damaging words read from a dictionary
 * file, or reading ready-made pairs from a list or a given file. Both routes end at the same
 * filter, a Misspelt object built per call, which keeps a pair only if the checker flags the typed
 * form and passes the intended one. The random draws come from seeded generators, so a set repeats
 * as long as seed, word files and checker stay the same. A source file that can't be opened reads
 * as empty and gives an empty set, without an error. Sets may come out shorter than wanted.
 */
#include "bench/Misspellings.hpp"

#include "Platform/Services/TextChecker/TextChecker.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>

namespace bench {

// The header's extern declaration gives this const array external linkage; without that include it
// would be private to this file. The strings are converted to UTF-16 before they are searched, so
// that ü or ö counts as one position. The vowels need at least two different letters, or the loops
// that draw a different vowel would not end.
const Language cLanguages[2] = {
    {"en_US", "/usr/share/dict/american-english", {"qwertyuiop", "asdfghjkl", "zxcvbnm"}, "aeiou"},
    {"de_DE", "/usr/share/dict/ngerman", {"qwertzuiopü", "asdfghjklöä", "yxcvbnm"}, "aeiouäöü"},
};

namespace {

// Codespell's list of common misspellings ("typo->correction" a line).
const char* const cCommonMisspellings = "/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt";

// The letters left and right of a letter on the language's keyboard.
std::u16string neighbours(const Language& language, char16_t letter) {
    // Only the first row holding the letter counts, and keys above or below are ignored. In the
    // English rows "s" gives "ad", while "q", at the row's edge, gives just "w". A letter in no
    // row, such as a capital, gives an empty string, which the caller must check before drawing
    // from it.
    for (const char* row : language.keyboard) {
        const std::u16string keys = ns::String(row).utf16();
        const auto at = keys.find(letter);
        if (at == std::u16string::npos) continue;
        std::u16string pair;
        if (at > 0) pair += keys[at - 1];
        if (at + 1 < keys.size()) pair += keys[at + 1];
        return pair;
    }
    return {};
}

// Words under four UTF-16 units are left out, so callers may index a word and take a remainder by
// its size without checking for empty. Entries with an apostrophe, hyphen or digit fail the letter
// test; accented letters in the range U+00C0 to U+017F pass.
std::vector<ns::String> readWords(const Language& language) {
    std::vector<ns::String> words;
    std::ifstream in(language.wordList);
    for (std::string line; std::getline(in, line);) {
        ns::String word(line);
        if (word.length() < 4) continue;
        bool letters = std::all_of(word.utf16().begin(), word.utf16().end(), [](char16_t c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0x17F);
        });
        if (letters) words.push_back(word);
    }
    return words;
}

// Whether the spell checker rejects the word.
class Misspelt {
public:
    explicit Misspelt(const Language& language) : id_(language.id) {}
    // The search covers the whole word from its start without wrapping, so a found range means
    // that some part of it was rejected.
    bool operator()(const ns::String& w) {
        return !checker_.rangeOfMisspelledWordInString_range_startingAt_wrap_language(w, {0, w.length()}, 0, false, id_)
                    .isNotFound();
    }

private:
    svc::TextChecker checker_;
    ns::String id_;
};

// The word with one slip of the kind at a random place; the word itself when
// the slip does not apply there.
std::u16string slipped(const Language& language, std::u16string typed, Slip slip, std::mt19937& random) {
    // Needs a non-empty word, since the size is the divisor. The place is drawn even for kinds
    // that choose their own place later, so moving this line changes the sets a seed gives.
    const std::size_t at = random() % typed.size();
    const std::u16string vowels = ns::String(language.vowels).utf16();
    switch (slip) {
    case Slip::Deleted: typed.erase(at, 1); break;
    case Slip::Swapped:
        if (at + 1 < typed.size()) std::swap(typed[at], typed[at + 1]);
        break;
    case Slip::Neighbour: {
        const std::u16string near = neighbours(language, typed[at]);
        if (!near.empty()) typed[at] = near[random() % near.size()];
        break;
    }
    case Slip::Doubled: typed.insert(at, 1, typed[at]); break;
    case Slip::Vowel: {
        // One vowel typed for another, at a random vowel of the word.
        std::vector<std::size_t> places;
        for (std::size_t i = 0; i < typed.size(); ++i)
            if (vowels.find(typed[i]) != std::u16string::npos) places.push_back(i);
        if (places.empty()) break;
        const std::size_t place = places[random() % places.size()];
        // Starting from the present vowel makes the loop run at least once, and it repeats until
        // the draw differs, so this kind of slip alters the word whenever it has a vowel.
        char16_t other = typed[place];
        while (other == typed[place]) other = vowels[random() % vowels.size()];
        typed[place] = other;
        break;
    }
    case Slip::Inserted: typed.insert(at, 1, static_cast<char16_t>(u'a' + random() % 26)); break;
    case Slip::DoubleDropped: {
        std::vector<std::size_t> places;
        // Each place is the second letter of an equal pair: "letter" gives 3, and erasing there
        // leaves "leter".
        for (std::size_t i = 1; i < typed.size(); ++i)
            if (typed[i] == typed[i - 1]) places.push_back(i);
        if (!places.empty()) typed.erase(places[random() % places.size()], 1);
        break;
    }
    }
    return typed;
}

}  // namespace

// Misspellings made by rule from the word list, each with one slip of a
// kind drawn evenly from `slips`; kept only when the checker rejects the
// misspelling and accepts the word.
std::vector<Misspelling> makeMisspellings(const Language& language, std::size_t wanted, const std::vector<Slip>& slips,
                                          unsigned seed) {
    const std::vector<ns::String> words = readWords(language);
    std::vector<Misspelling> out;
    if (words.empty()) return out;
    Misspelt misspelt(language);
    std::mt19937 random(seed);
    // The cap of 20 attempts per wanted pair ends the loop when few slips pass the filter. `slips`
    // must not be empty, as its size is a divisor below.
    for (std::size_t attempts = 0; out.size() < wanted && attempts < wanted * 20; ++attempts) {
        const ns::String& word = words[random() % words.size()];
        const Slip slip = slips[random() % slips.size()];
        const ns::String candidate(slipped(language, word.utf16(), slip, random));
        // The cheap comparison comes first and drops slips that changed nothing, such as a swap at
        // the last letter, before the checker is asked. A slip that lands on another accepted word
        // is dropped too. Repeated pairs are not filtered out.
        if (candidate == word || misspelt(word) || !misspelt(candidate)) continue;
        out.push_back({candidate.UTF8String(), word.UTF8String()});
    }
    return out;
}

unsigned seedFor(unsigned seed) {
    const char* other = std::getenv("VELMORA_BENCH_SEED");
    // Text that does not start with a number parses as 0 and leaves the seed as it was; "3" turns
    // 20261215 into 20261218.
    return other ? seed + static_cast<unsigned>(std::strtoul(other, nullptr, 10)) : seed;
}

// Only this overload applies seedFor itself; the one taking a seed uses it as given.
std::vector<Misspelling> makeMisspellings(const Language& language, std::size_t wanted) {
    return makeMisspellings(language, wanted, {Slip::Deleted, Slip::Swapped, Slip::Neighbour, Slip::Doubled},
                            seedFor(20261215));
}

namespace {

// Codespell's misspellings of letters only with one correction, in the order
// the sets draw them from.
std::vector<Misspelling> shuffledCommonMisspellings() {
    std::ifstream in(cCommonMisspellings);
    std::vector<Misspelling> all;
    auto isWord = [](const std::string& w) {
        return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    };
    for (std::string line; std::getline(in, line);) {
        const auto arrow = line.find("->");
        if (arrow == std::string::npos) continue;
        const std::string typed = line.substr(0, arrow), intended = line.substr(arrow + 2);
        // An entry with several corrections has commas or spaces after the arrow, so isWord
        // refuses it. "teh->the" is dropped because the typed form has under four characters.
        if (typed.size() >= 4 && isWord(typed) && isWord(intended)) all.push_back({typed, intended});
    }
    // The seed is fixed because commonMisspellings and otherCommonMisspellings must walk the same
    // order; otherwise the second could not skip what the first hands out.
    std::mt19937 random(20261216);
    std::shuffle(all.begin(), all.end(), random);
    return all;
}

// The set of common misspellings the corrections were tuned on.
constexpr std::size_t cTunedCommonMisspellings = 500;

}  // namespace

// Misspellings from the list of common ones: those of letters only with one
// correction, which the checker accepts while it rejects the misspelling,
// drawn at random.
std::vector<Misspelling> commonMisspellings(const Language& language, std::size_t wanted) {
    Misspelt misspelt(language);
    std::vector<Misspelling> out;
    for (const auto& m : shuffledCommonMisspellings()) {
        if (out.size() >= wanted) break;
        if (!misspelt(ns::String(m.intended)) && misspelt(ns::String(m.typed))) out.push_back(m);
    }
    return out;
}

std::vector<Misspelling> otherCommonMisspellings(const Language& language, std::size_t wanted, unsigned seed) {
    std::vector<Misspelling> all = shuffledCommonMisspellings();
    Misspelt misspelt(language);
    // Must stay the same test as in commonMisspellings, since the words it accepts are counted to
    // find where the tuned set ends.
    auto taken = [&](const Misspelling& m) { return !misspelt(ns::String(m.intended)) && misspelt(ns::String(m.typed)); };
    // Past the tuned set's last word, every other is drawn by the seed.
    std::size_t tuned = 0, from = 0;
    while (from < all.size() && tuned < cTunedCommonMisspellings) tuned += taken(all[from++]);
    std::mt19937 random(seed);
    // `from` is now one past the 500th accepted pair, and only the tail is shuffled, so the tuned
    // pairs can't return. If the list has fewer accepted pairs, `from` reaches the end and the
    // result is empty.
    std::shuffle(all.begin() + static_cast<std::ptrdiff_t>(from), all.end(), random);
    std::vector<Misspelling> out;
    for (std::size_t i = from; i < all.size() && out.size() < wanted; ++i)
        if (taken(all[i])) out.push_back(all[i]);
    return out;
}

std::vector<Misspelling> inflectedMisspellings(const Language& language, std::size_t wanted, unsigned seed) {
    static const std::u16string cEndings[] = {u"ing", u"ed", u"ly", u"ness", u"ment", u"ers", u"ies", u"ions"};
    std::vector<ns::String> words;
    for (const ns::String& word : readWords(language)) {
        const std::u16string w = word.utf16();
        if (w[0] < u'a' || w[0] > u'z') continue;  // names
        // At least three letters must stand before the ending: "string" passes with "ing", "bring"
        // does not. The shortest word kept therefore has five letters, which keeps n - 3 below in
        // range.
        for (const auto& ending : cEndings)
            if (w.size() > ending.size() + 2 && w.compare(w.size() - ending.size(), ending.size(), ending) == 0) {
                words.push_back(word);
                break;
            }
    }
    std::vector<Misspelling> out;
    if (words.empty()) return out;
    Misspelt misspelt(language);
    const std::u16string vowels = ns::String(language.vowels).utf16();
    std::mt19937 random(seed);
    for (std::size_t attempts = 0; out.size() < wanted && attempts < wanted * 20; ++attempts) {
        const ns::String& word = words[random() % words.size()];
        std::u16string typed = word.utf16();
        const std::size_t n = typed.size();
        switch (random() % 4) {
        case 0: typed.erase(n - 3 + random() % 3, 1); break;  // a letter dropped
        case 1: {                                             // a letter doubled
            const std::size_t at = n - 3 + random() % 3;
            typed.insert(at, 1, typed[at]);
            break;
        }
        case 2: {  // two neighbours swapped
            // Drawn from two places, not three, so that at + 1 stays inside the word. For
            // "walking" (n = 7) it is 4 or 5, giving "walknig" or "walkign".
            const std::size_t at = n - 3 + random() % 2;
            std::swap(typed[at], typed[at + 1]);
            break;
        }
        default: {  // a vowel typed for another
            std::vector<std::size_t> places;
            for (std::size_t i = n - 3; i < n; ++i)
                if (vowels.find(typed[i]) != std::u16string::npos) places.push_back(i);
            // Leaves the switch with the word unchanged, as for "quickly", whose last three
            // letters hold no listed vowel; the comparison below then discards it.
            if (places.empty()) break;
            const std::size_t place = places[random() % places.size()];
            char16_t other = typed[place];
            while (other == typed[place]) other = vowels[random() % vowels.size()];
            typed[place] = other;
            break;
        }
        }
        const ns::String candidate(typed);
        if (candidate == word || misspelt(word) || !misspelt(candidate)) continue;
        out.push_back({candidate.UTF8String(), word.UTF8String()});
    }
    return out;
}

std::vector<Misspelling> misspellingsFromFile(const Language& language, const std::string& path) {
    // Words are read in pairs by whitespace, not by line, so one stray word shifts all pairs after
    // it. File order is kept and there is no limit on the count.
    std::ifstream in(path);
    Misspelt misspelt(language);
    std::vector<Misspelling> out;
    for (std::string typed, intended; in >> typed >> intended;)
        if (!misspelt(ns::String(intended)) && misspelt(ns::String(typed))) out.push_back({typed, intended});
    return out;
}

}  // namespace bench
