#include "Platform/Services/TextChecker/SpellingGuesses.hpp"

#include "Platform/Services/TextChecker/SoundKey.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace svc {

namespace {

constexpr double cTooFar = 2.5;
constexpr double cExtraLetter = 1.1;    // in the typed word, not in the guess
constexpr double cMissingLetter = 0.9;  // in the guess, not in the typed word
constexpr double cNameForSmallLetters = 0.25;
// A word the language's everyday list lacks, against one it holds (more
// than sounding alike takes off a word about as near, below).
constexpr double cRareWord = 0.45;
constexpr double cOtherVowel = 0.7;  // a vowel typed for another
// A neighbouring key typed: likelier than another letter or a letter left
// out, less likely than a vowel typed for another (real misspellings mix up
// vowels by ear far more often than the hand slips to the next key).
constexpr double cNeighbouringKey = 0.8;
// An English consonant for one that says nearly the same ("b" for "p"):
// likelier than another letter, less likely than a neighbouring key.
constexpr double cSayAlike = 0.9;
// How much farther than its stem a form with the typed word's ending may lie
// and still rank before the stem (a letter left out, against a key off).
constexpr double cKeptEnding = 0.5;
// Letters put into a word first when one may have been left out (see below).
constexpr size_t cCommonLetters = 30;
// From this many letters on, only the guesses that tie the first are looked
// for (see below).
constexpr size_t cLongWord = 12;

// How much nearer a word that sounds like the typed one counts, where no
// word lies within two slips: the same sound, vowels and all; the same
// consonants; one consonant sound off.
constexpr double cSameSound = 0.5;
constexpr double cSameSkeleton = 0.3;
constexpr double cSkeletonOneOff = 0.1;
// A word spelt by ear lies farther from the word meant than slips of the
// hand do: up to this far.
constexpr double cFarLimit = 4.5;
// What each place down hunspell's own list adds to a guess of it.
constexpr double cFartherRank = 0.05;
// Beside the words within two slips, a word by ear counts this many times
// nearer still: it must make up for lying beyond them (2.4: one that sounds
// exactly as typed takes 1.2 off, so it wins over two slips, never over one).
constexpr double cByEarBesideSlips = 2.4;
// Two costs closer than this are the same.
constexpr double cSameCost = 1e-9;
// Among the words within two slips, sounding like the typed word takes this
// share of the above off: a little, as most slips of the hand change the
// sound ("Marinea" is "Marines" a key off, though "Marine" sounds nearer);
// enough to decide between words about as near ("wat": what, not wart).
constexpr double cSoundsAlikeNear = 0.15;
// An English letter left out: by ear as often as by hand, a vowel
// ("familar") as often as a neighbouring key, a consonant more often than
// elsewhere (a letter not heard, "aquire", "meterology").
constexpr double cMissingVowel = 0.8;
constexpr double cMissingByEar = 0.85;
// What splitting the typed word in two adds: a typed word is far more often
// one word misspelt than two run together.
constexpr double cSplitWords = 1.0;

struct KeyPosition {
    int row;
    int column;
};

// Rows of the language's usual keyboard; neighbours share a row or sit in
// the row above or below, one column apart at most.
const std::unordered_map<char32_t, KeyPosition>& keyboard(const std::string& language) {
    auto build = [](std::array<std::u32string, 3> rows) {
        std::unordered_map<char32_t, KeyPosition> keys;
        for (int r = 0; r < 3; ++r)
            for (size_t c = 0; c < rows[static_cast<size_t>(r)].size(); ++c)
                keys[rows[static_cast<size_t>(r)][c]] = {r, static_cast<int>(c)};
        return keys;
    };
    static const auto qwerty = build({U"qwertyuiop", U"asdfghjklñ", U"zxcvbnm"});
    static const auto qwertz = build({U"qwertzuiopü", U"asdfghjklöä", U"yxcvbnm"});
    static const auto azerty = build({U"azertyuiop", U"qsdfghjklm", U"wxcvbn"});
    if (language.rfind("de", 0) == 0) return qwertz;
    if (language.rfind("fr", 0) == 0) return azerty;
    return qwerty;
}

bool neighbouringKeys(char32_t a, char32_t b, const std::unordered_map<char32_t, KeyPosition>& keys) {
    auto ka = keys.find(a), kb = keys.find(b);
    return ka != keys.end() && kb != keys.end() && std::abs(ka->second.row - kb->second.row) <= 1 &&
           std::abs(ka->second.column - kb->second.column) <= 1;
}

// Vowels, accented ones included: one typed for another is a slip of the
// ear more than of the hand ("seperate", "independant").
bool isVowel(char32_t c) {
    static constexpr std::u32string_view vowels = U"aeiouyàáâãäåæèéêëìíîïòóôõöøùúûüýÿœ";
    return vowels.find(c) != std::u32string_view::npos;
}

// Two consonants an English ear hardly tells apart: voiced and voiceless
// ("debths": depths), and the letters that spell the same sound ("zink").
bool sayAlike(char32_t a, char32_t b) {
    static constexpr std::u32string_view cPairs[] = {U"bp", U"dt", U"gk", U"fv", U"sz", U"ck", U"cs", U"kq"};
    for (auto pair : cPairs)
        if ((a == pair[0] && b == pair[1]) || (a == pair[1] && b == pair[0])) return true;
    return false;
}

// How the letters of a language compare beside their keys: accents (all
// but the plain distance), and in English the sound they say.
enum class LetterRules : uint8_t { Plain, Accents, AccentsAndSounds };

double plainSubstitutionCost(char32_t a, char32_t b, LetterRules rules,
                             const std::unordered_map<char32_t, KeyPosition>& keys) {
    if (a == b) return 0;
    if (rules != LetterRules::Plain && SpellingWords::sameLetter(a, b)) return 0.3;
    if (isVowel(a) && isVowel(b)) return cOtherVowel;
    if (neighbouringKeys(a, b, keys)) return cNeighbouringKey;
    return rules == LetterRules::AccentsAndSounds && sayAlike(a, b) ? cSayAlike : 1;
}

// A guess weighs hundreds of candidates letter against letter, and each
// plain comparison looks up both letters' keys, marks and vowels: the costs
// of the Latin letters are kept in a table per keyboard, filled as they are
// first asked for.
class SubstitutionCosts {
public:
    double cost(char32_t a, char32_t b, LetterRules rules, const std::unordered_map<char32_t, KeyPosition>& keys) {
        if (a >= cTableLetters || b >= cTableLetters) return plainSubstitutionCost(a, b, rules, keys);
        Table& table = tableFor(&keys, rules);
        uint8_t& code = table.codes[a * cTableLetters + b];
        if (code == cUnknown) code = codeOf(plainSubstitutionCost(a, b, rules, keys));
        return cCosts[code];
    }

private:
    // Every Latin-1 and Latin Extended-A letter.
    static constexpr size_t cTableLetters = 0x180;
    static constexpr uint8_t cUnknown = 0xFF;
    static constexpr std::array<double, 6> cCosts{0, 0.3, cOtherVowel, cNeighbouringKey, cSayAlike, 1};
    struct Table {
        const void* keys;
        LetterRules rules;
        std::vector<uint8_t> codes;
    };
    static uint8_t codeOf(double cost) {
        return static_cast<uint8_t>(std::find(cCosts.begin(), cCosts.end(), cost) - cCosts.begin());
    }
    Table& tableFor(const void* keys, LetterRules rules) {
        for (Table& t : tables_)
            if (t.keys == keys && t.rules == rules) return t;
        tables_.push_back({keys, rules, std::vector<uint8_t>(cTableLetters * cTableLetters, cUnknown)});
        return tables_.back();
    }
    std::vector<Table> tables_;
};

double substitutionCost(char32_t a, char32_t b, const SpellingWords* words,
                        const std::unordered_map<char32_t, KeyPosition>& keys) {
    thread_local SubstitutionCosts costs;
    const LetterRules rules = !words             ? LetterRules::Plain
                              : words->hasSounds() ? LetterRules::AccentsAndSounds
                                                 : LetterRules::Accents;
    return costs.cost(a, b, rules, keys);
}

// The distance, or `limit` where the words lie plainly farther apart.
double weightedDistance(std::u32string_view a, std::u32string_view b, const SpellingWords* words,
                        const std::string& language, double limit = cTooFar) {
    const auto& keys = keyboard(language);
    const size_t n = a.size(), m = b.size();
    if (static_cast<double>(n > m ? n - m : m - n) * cMissingLetter >= limit) return limit;
    // One table per thread, reused: a guess weighs hundreds of candidates.
    thread_local std::vector<double> cells;
    cells.assign((n + 1) * (m + 1), 0);
    struct Table {
        double* cells;
        size_t width;
        double* operator[](size_t i) const { return cells + i * width; }
    } d{cells.data(), m + 1};
    // A letter typed twice or once too few costs half; otherwise a letter
    // left out is a likelier slip than one typed too many.
    auto indel = [](std::u32string_view s, size_t i, double plain) {
        return i > 0 && s[i] == s[i - 1] ? 0.5 : plain;
    };
    // In English a vowel is left out by ear as often as by hand ("gilty").
    const bool byEar = words && words->hasSounds();
    auto extra = [&](size_t i) { return indel(a, i, cExtraLetter); };
    auto missing = [&](size_t j) {
        return indel(b, j, !byEar ? cMissingLetter : isVowel(b[j]) ? cMissingVowel : cMissingByEar);
    };
    for (size_t i = 1; i <= n; ++i) d[i][0] = d[i - 1][0] + extra(i - 1);
    for (size_t j = 1; j <= m; ++j) d[0][j] = d[0][j - 1] + missing(j - 1);
    for (size_t i = 1; i <= n; ++i) {
        double rowBest = limit;
        for (size_t j = 1; j <= m; ++j) {
            double best = std::min({d[i - 1][j] + extra(i - 1), d[i][j - 1] + missing(j - 1),
                                    d[i - 1][j - 1] + substitutionCost(a[i - 1], b[j - 1], words, keys)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1] && a[i - 1] != a[i - 2])
                best = std::min(best, d[i - 2][j - 2] + 0.6);
            d[i][j] = best;
            rowBest = std::min(rowBest, best);
        }
        if (rowBest >= limit + 1) return limit;
    }
    return d[n][m];
}

bool isCapital(char32_t c) { return uppercased(c) == c && lowercased(std::u32string(1, c))[0] != c; }

std::u32string withCapitalisationOf(const std::u32string& word, std::u32string guess) {
    if (word.empty() || guess.empty()) return guess;
    bool first = uppercased(word[0]) == word[0] && lowercased(std::u32string(1, word[0]))[0] != word[0];
    bool all = first && word.size() > 1 && std::all_of(word.begin(), word.end(), [](char32_t c) {
                   return uppercased(c) == c;
               });
    if (all) {
        for (char32_t& c : guess) c = uppercased(c);
    } else if (first) {
        guess[0] = uppercased(guess[0]);
    }
    return guess;
}

// Whether every letter of `letters` is one of `end`'s.
bool holdsLetters(std::u32string_view end, std::u32string_view letters) {
    return std::all_of(letters.begin(), letters.end(),
                       [&](char32_t c) { return end.find(c) != std::u32string_view::npos; });
}

// The index holds stems, and a misspelt inflected word ("enteracts") lies
// its ending farther from the stem ("interact") than from the form the user
// meant ("interacts"). Each stem of the index no longer than the typed word
// is given the typed word's ending (the last one to four letters; the
// stem's last letter also dropped, "deprecate" + "ed", or doubled before
// it), spelled with the stem's capital. A form nearer to the typed word than
// its stem is a candidate of its own; one a little farther still keeps what
// the user typed at the end ("duplicats": the "s" of "duplicates", where
// "duplicate" is one key off), and ranks just before its stem.
void considerInflections(const SpellingWords& words, const std::vector<uint32_t>& stems, const std::u32string& key,
                         const std::string& language,
                         const std::function<void(std::u32string, const std::u32string&, uint32_t, bool)>& consider) {
    constexpr size_t cLongestEnding = 4;
    const size_t n = key.size();
    std::unordered_set<std::u32string> made;
    for (uint32_t i : stems) {
        const std::u32string_view stem = words.key(i);
        if (stem.size() < 3 || stem.size() > n) continue;
        const double stemCost = weightedDistance(key, stem, &words, language);
        const std::u32string_view bases[] = {stem, stem.substr(0, stem.size() - 1)};
        for (size_t k = 1; k <= cLongestEnding && k < n; ++k) {
            const std::u32string_view ending = std::u32string_view(key).substr(n - k);
            for (int variant = 0; variant < 3; ++variant) {
                std::u32string form(variant == 1 ? bases[1] : bases[0]);
                if (variant == 2) form += stem.back();
                form += ending;
                if (form.size() + 1 < n || form.size() > n + 1 || form == key || form == stem ||
                    !made.insert(form).second)
                    continue;
                const double cost = weightedDistance(key, form, &words, language);
                if (cost >= stemCost + cKeptEnding) continue;
                // Where the stem's own end holds the typed ending's letters
                // ("impeed": the "d" of "impede", swapped), the stem explains
                // them: a form farther than it keeps nothing the stem lacks.
                if (cost >= stemCost && holdsLetters(stem.substr(stem.size() - std::min(stem.size(), k + 1)), ending))
                    continue;
                std::u32string spelled = form;
                const std::u32string dictionaryForm = utf32FromUTF8(words.word(i));
                if (!dictionaryForm.empty() && dictionaryForm[0] != stem[0]) spelled[0] = dictionaryForm[0];
                consider(std::move(spelled), form, i, cost >= stemCost);
            }
        }
    }
}

// Whether `longer` is `shorter` with one letter put in.
bool oneLetterMore(std::u32string_view shorter, std::u32string_view longer) {
    if (longer.size() != shorter.size() + 1) return false;
    size_t i = 0;
    while (i < shorter.size() && shorter[i] == longer[i]) ++i;
    return shorter.substr(i) == longer.substr(i + 1);
}

// A letter left out of an inflection ending, or one put into it ("strippe":
// stripped, "wrongd": wronged), is a slip like any other, but the forms it
// makes are no stems of the index, and a stem near the typed word ("stripe")
// keeps the search from putting a letter in everywhere: the language's
// endings that the typed word's end misses by one letter are tried in
// their place.
void considerEndingSlips(const std::u32string& key, const std::string& language,
                         const std::function<void(const std::u32string&)>& consider) {
    const size_t n = key.size();
    std::unordered_set<std::u32string> made;
    for (const auto& ending : inflectionEndings(language)) {
        for (size_t tail : {ending.size() - 1, ending.size() + 1}) {
            if (tail + 2 > n) continue;
            const std::u32string_view typedEnd = std::u32string_view(key).substr(n - tail);
            if (!(tail < ending.size() ? oneLetterMore(typedEnd, ending) : oneLetterMore(ending, typedEnd))) continue;
            std::u32string form = key.substr(0, n - tail) + ending;
            if (made.insert(form).second) consider(form);
        }
    }
}

// What sounding like the typed word takes off a candidate's distance.
class SoundEvidence {
public:
    SoundEvidence(const SpellingWords& words, std::u32string_view typed)
        : words_(words), sound_(words.sound(typed)), skeleton_(soundSkeleton(sound_)) {}

    double discount(std::u32string_view candidate) const {
        if (sound_.empty()) return 0;
        const std::u32string sound = words_.sound(candidate);
        if (sound == sound_) return cSameSound;
        const std::u32string skeleton = soundSkeleton(sound);
        if (skeleton == skeleton_) return cSameSkeleton;
        return skeleton_.size() >= 2 && soundDistance(skeleton, skeleton_) == 1 ? cSkeletonOneOff : 0.0;
    }

private:
    const SpellingWords& words_;
    const std::u32string sound_, skeleton_;
};

// Whether the guess splits the typed word in two (hunspell offers every split
// whose halves it knows: "dep-reacts", "result ion").
bool splitsTheWord(std::u32string_view typed, std::u32string_view guess) {
    auto breaks = [](std::u32string_view w) { return w.find_first_of(U" -") != std::u32string_view::npos; };
    return breaks(guess) && !breaks(typed);
}

// The guesses for a word that no word of the index or slip lies near: the
// words that sound like it, and the guesses of hunspell's own (slower,
// wider) search, ranked together by their distance, less what sounding
// alike takes off; of two as near, hunspell's earlier guess first.
std::vector<std::string> guessesByEar(const SpellingWords& words, const std::u32string& word,
                                      const std::string& language,
                                      const std::function<bool(const std::string&)>& spell, size_t limit,
                                      const FartherGuesses& farther) {
    const std::u32string key = lowercased(word);
    const SoundEvidence evidence(words, key);
    struct Far {
        double cost;
        size_t rank;  // in hunspell's list; its length for a word by sound
        std::u32string text;
        bool accepted;  // a guess of hunspell's own
    };
    std::vector<Far> found;
    std::unordered_set<std::u32string> seen;
    auto add = [&](std::u32string text, size_t rank, bool accepted) {
        const std::u32string candidateKey = lowercased(text);
        if (candidateKey == key || !seen.insert(text).second) return;
        double cost = weightedDistance(key, candidateKey, &words, language, cFarLimit);
        // Hunspell's guesses stay, the farthest last.
        if (cost >= cFarLimit && !accepted) return;
        const bool split = splitsTheWord(key, candidateKey);
        // A split keeps the typed letters, and so their sound: it is a
        // guess of the wider search, never one by ear.
        cost = std::min(cost, cFarLimit) - (split ? 0 : evidence.discount(candidateKey));
        if (accepted) cost += static_cast<double>(rank) * cFartherRank;
        if (split) cost += cSplitWords;
        if (words.hasEverydayWords() && !words.isEverydayWord(candidateKey)) cost += cRareWord;
        if (!text.empty() && !word.empty() && isCapital(text[0]) && !isCapital(word[0])) cost += cNameForSmallLetters;
        found.push_back({cost, rank, std::move(text), accepted});
    };
    const std::vector<std::string> wider = farther ? farther(utf8FromUTF32(word)) : std::vector<std::string>();
    // Without sound keys hunspell's own order stands (it weighs a capital
    // itself, and in a language that capitalises its nouns a capital is no
    // name); none of its guesses is left out.
    if (!words.hasSounds()) return wider;
    limit = std::max(limit, wider.size());
    for (size_t i = 0; i < wider.size(); ++i) add(utf32FromUTF8(wider[i]), i, true);
    for (uint32_t i : words.candidatesBySound(key)) add(utf32FromUTF8(words.word(i)), wider.size(), false);
    // Of two as near, a name goes after a word in small letters typed so.
    const bool smallTyped = word.empty() || !isCapital(word[0]);
    auto name = [&](const Far& f) { return smallTyped && !f.text.empty() && isCapital(f.text[0]); };
    std::stable_sort(found.begin(), found.end(), [&](const Far& a, const Far& b) {
        if (std::abs(a.cost - b.cost) > cSameCost) return a.cost < b.cost;
        if (name(a) != name(b)) return name(b);
        return a.rank < b.rank;
    });
    std::vector<std::string> guesses;
    for (const auto& f : found) {
        std::string text = utf8FromUTF32(f.accepted ? f.text : withCapitalisationOf(word, f.text));
        if (std::find(guesses.begin(), guesses.end(), text) != guesses.end()) continue;
        if (!f.accepted && !spell(text)) continue;
        guesses.push_back(std::move(text));
        if (guesses.size() >= limit) break;
    }
    return guesses;
}

}  // namespace

LetterRuns::LetterRuns(const SpellingWords& words) : alphabet_(words.alphabet()) {
    const size_t n = alphabet_.size() + 2;
    held_.assign(n * n * n, false);
    for (size_t i = 0; i < words.count(); ++i) {
        const std::u32string_view key = words.key(static_cast<uint32_t>(i));
        size_t a = code(cEdge), b = key.empty() ? code(cEdge) : code(key[0]);
        for (size_t j = 1; j <= key.size(); ++j) {
            const size_t c = j < key.size() ? code(key[j]) : code(cEdge);
            held_[(a * n + b) * n + c] = true;
            a = b;
            b = c;
        }
    }
}

size_t LetterRuns::code(char32_t c) const {
    if (c == cEdge) return 0;
    const size_t at = alphabet_.find(c);
    return at == std::u32string::npos ? alphabet_.size() + 1 : at + 1;
}

bool LetterRuns::holds(char32_t before, char32_t letter, char32_t after) const {
    const size_t n = alphabet_.size() + 2, other = n - 1;
    const size_t a = code(before), b = code(letter), c = code(after);
    return a == other || b == other || c == other || held_[(a * n + b) * n + c];
}

const std::vector<std::u32string>& inflectionEndings(const std::string& language) {
    auto longestFirst = [](std::vector<std::u32string> endings) {
        std::stable_sort(endings.begin(), endings.end(),
                         [](const std::u32string& a, const std::u32string& b) { return a.size() > b.size(); });
        return endings;
    };
    // Those of hunspell's suffixes that make an inflected form (and the
    // commonest made by derivation), as a writer ends them.
    static const std::vector<std::u32string> english = longestFirst(
        {U"ing", U"ings", U"ed", U"ied", U"es", U"ies", U"er", U"ers", U"ier", U"iers", U"est", U"iest", U"ly",
         U"ily", U"ally", U"ness", U"nesses", U"iness", U"ment", U"ments", U"ion", U"ions", U"ation", U"ations"});
    static const std::vector<std::u32string> german = longestFirst(
        {U"en", U"er", U"es", U"em", U"ern", U"ens", U"est", U"st", U"te", U"ten", U"ter", U"tes", U"tem", U"ste",
         U"sten", U"ung", U"ungen"});
    static const std::vector<std::u32string> none;
    if (language.rfind("en", 0) == 0) return english;
    if (language.rfind("de", 0) == 0) return german;
    return none;
}

bool completesAnEnding(const std::u32string& typed, const std::u32string& candidate, const std::string& language) {
    if (candidate.size() != typed.size() + 1) return false;
    const std::u32string a = lowercased(typed), b = lowercased(candidate);
    if (b.compare(0, a.size(), a) != 0) return false;
    for (const auto& ending : inflectionEndings(language))
        if (b.size() > ending.size() + 1 && b.compare(b.size() - ending.size(), ending.size(), ending) == 0) return true;
    return false;
}

bool areKeyboardNeighbours(char32_t a, char32_t b, const std::string& language) {
    return a != b && neighbouringKeys(a, b, keyboard(language));
}

double spellingDistance(const std::u32string& a, const std::u32string& b, const std::string& language) {
    return weightedDistance(a, b, nullptr, language);
}

double guessCost(const std::u32string& typed, const std::u32string& guess, const std::string& language) {
    const double distance = weightedDistance(lowercased(typed), lowercased(guess), nullptr, language);
    const bool name = !guess.empty() && isCapital(guess[0]) && !typed.empty() && !isCapital(typed[0]);
    return distance + (name ? cNameForSmallLetters : 0);
}

std::vector<std::string> spellingGuesses(const SpellingWords& words, const std::u32string& word,
                                         const std::string& language,
                                         const std::function<bool(const std::string&)>& spell, size_t limit,
                                         const LetterRuns* runs, const SpellMany& spellMany,
                                         const FartherGuesses& farther) {
    const std::u32string key = lowercased(word);
    // A candidate's rank is known before hunspell is asked about it, and each
    // question about a compound costs tens of µs: candidates are asked in rank
    // order, only as far as the guesses need.
    enum class Answer : uint8_t { Unasked, Accepted, Rejected };
    struct Scored {
        double cost;
        std::u32string text;
        bool caseAsTyped;  // a capital where the typed word has one
        bool stem;  // from the index, not an edit
        Answer answer;
        // The capitalised form of an edit at the first letter counts only
        // when hunspell rejects this form in small letters.
        std::u32string unlessAccepted;
        // A form that keeps the typed ending ranks as its stem's candidate
        // here does, just before it (none: -1).
        long rankedAsStem = -1;
        // Found by its sound only, not among the words within two slips.
        bool byEar = false;
        // How alike it sounds to the typed word (what `SoundEvidence` would
        // take off): of two candidates as near, the one that sounds more
        // alike goes first ("radify": "ratify", not "ramify").
        double soundsAlike = 0;
    };
    std::vector<Scored> scored;
    // What hunspell answered here, so no form is asked twice.
    std::unordered_map<std::string, bool> answers;
    auto ask = [&](const std::string& bytes) {
        auto [at, added] = answers.try_emplace(bytes, false);
        if (added) at->second = spell(bytes);
        return at->second;
    };
    // Words the search is about to ask, handed to `spellMany` together; `ask`
    // then finds their answers.
    auto askTogether = [&](std::vector<std::string> forms) {
        if (!spellMany) return;
        std::unordered_set<std::string> seen;
        std::erase_if(forms, [&](const std::string& f) { return answers.count(f) > 0 || !seen.insert(f).second; });
        if (forms.size() < 2) return;
        const std::vector<bool> yes = spellMany(forms);
        for (size_t i = 0; i < forms.size() && i < yes.size(); ++i) answers.emplace(forms[i], yes[i]);
    };
    const std::u32string foldedKey = words.fold(key);
    const bool smallTyped = word.empty() || !isCapital(word[0]);
    const bool longWord = key.size() >= cLongWord;
    const std::optional<SoundEvidence> sounds =
        words.hasSounds() ? std::optional<SoundEvidence>(std::in_place, words, key) : std::nullopt;
    auto consider = [&](const std::u32string& candidate, std::u32string_view candidateKey, bool stem, Answer answer,
                        std::u32string unlessAccepted = {}, long rankedAsStem = -1, bool byEar = false,
                        double soundDiscount = 0) {
        if (candidateKey == key && candidate == word) return;
        double cost = words.fold(candidateKey) == foldedKey
                          ? 0.25
                          : weightedDistance(key, candidateKey, &words, language, cTooFar + soundDiscount);
        if (cost >= cTooFar) cost -= soundDiscount;
        const bool asTyped = candidate.empty() || word.empty() || isCapital(candidate[0]) == isCapital(word[0]);
        // A name for a word typed in small letters is a likelier miss than a
        // plain word one slip farther ("birro": "burro" before "Biro").
        if (!asTyped && !isCapital(word[0])) cost += cNameForSmallLetters;
        // Of two words about as near, the one of the everyday list is the
        // likelier meant ("symbo": "symbol" before "sambo", a vowel off).
        if (words.hasEverydayWords() && !words.isEverydayWord(candidateKey)) cost += cRareWord;
        if (cost >= cTooFar && rankedAsStem < 0) return;
        // Among near words the vowels' sound says little: a vowel typed for
        // another is the likeliest slip ("haza": haze as much as hazy).
        const double alike = sounds ? std::min(sounds->discount(candidateKey), cSameSkeleton) : 0;
        if (!byEar) cost -= cSoundsAlikeNear * alike;
        scored.push_back(
            {cost, candidate, asTyped, stem, answer, std::move(unlessAccepted), rankedAsStem, byEar, alike});
    };
    // The cost a candidate ranks by.
    auto rankCost = [&](size_t i) {
        const long stem = scored[i].rankedAsStem;
        return stem < 0 ? scored[i].cost : scored[static_cast<size_t>(stem)].cost;
    };
    auto ranksBefore = [&](const Scored& formX, const Scored& formY) {
        const Scored& x = formX.rankedAsStem < 0 ? formX : scored[static_cast<size_t>(formX.rankedAsStem)];
        const Scored& y = formY.rankedAsStem < 0 ? formY : scored[static_cast<size_t>(formY.rankedAsStem)];
        if (&x == &y) {
            if ((formX.rankedAsStem < 0) != (formY.rankedAsStem < 0)) return formX.rankedAsStem >= 0;
            if (&formX != &formY) return formX.cost < formY.cost;
            return false;
        }
        // Costs are sums of a few weights: two that differ by rounding only
        // are a tie.
        if (std::abs(x.cost - y.cost) > cSameCost) return x.cost < y.cost;
        // Of two as near, a name goes after a word in small letters typed so.
        if (smallTyped && x.caseAsTyped != y.caseAsTyped) return x.caseAsTyped;
        if (x.soundsAlike != y.soundsAlike) return x.soundsAlike > y.soundsAlike;
        if (x.caseAsTyped != y.caseAsTyped) return x.caseAsTyped;  // "lady" before "Lady" for "llady"
        size_t dx = x.text.size() > word.size() ? x.text.size() - word.size() : word.size() - x.text.size();
        size_t dy = y.text.size() > word.size() ? y.text.size() - word.size() : word.size() - y.text.size();
        if (dx != dy) return dx < dy;
        return x.text < y.text;
    };
    // Whether hunspell accepts the candidate at `i`, asking it if need be.
    auto accepted = [&](size_t i) {
        Scored& s = scored[i];
        if (s.answer == Answer::Unasked) {
            const bool yes = (s.unlessAccepted.empty() || !ask(utf8FromUTF32(s.unlessAccepted))) &&
                             ask(utf8FromUTF32(s.text));
            s.answer = yes ? Answer::Accepted : Answer::Rejected;
        }
        return s.answer == Answer::Accepted;
    };
    // The candidates' indexes in rank order.
    auto inRankOrder = [&] {
        std::vector<size_t> order(scored.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return ranksBefore(scored[x], scored[y]); });
        return order;
    };
    // What the candidate at `i` asks when its turn comes: a stem as typed,
    // an edit's small form (if any) and its own.
    auto questionsOf = [&](size_t i, std::vector<std::string>& into) {
        const Scored& s = scored[i];
        if (s.stem) {
            into.push_back(utf8FromUTF32(withCapitalisationOf(word, s.text)));
        } else if (s.answer == Answer::Unasked) {
            if (!s.unlessAccepted.empty()) into.push_back(utf8FromUTF32(s.unlessAccepted));
            into.push_back(utf8FromUTF32(s.text));
        }
    };
    // Where one answer may end the search, the candidates after `from` in
    // `order` are asked together in windows that double each time (so the
    // questions asked beyond the answer stay fewer than those before it),
    // as long as `wanted` keeps them.
    size_t window = 2;
    auto askAhead = [&](const std::vector<size_t>& order, size_t from, const std::function<bool(size_t)>& wanted) {
        if (!spellMany) return;
        std::vector<std::string> current;
        questionsOf(order[from], current);
        if (std::all_of(current.begin(), current.end(), [&](const std::string& f) { return answers.count(f) > 0; }))
            return;
        window = std::min<size_t>(window * 2, 64);
        std::vector<std::string> forms;
        for (size_t at = from; at < order.size() && forms.size() < window && wanted(order[at]); ++at)
            questionsOf(order[at], forms);
        askTogether(std::move(forms));
    };
    const std::vector<uint32_t> stems = words.candidatesNear(key);
    // Where each stem's candidate stands in `scored` (none: too far).
    std::unordered_map<uint32_t, long> stemAt;
    for (uint32_t i : stems) {
        const size_t before = scored.size();
        consider(utf32FromUTF8(words.word(i)), words.key(i), true, Answer::Unasked);
        if (scored.size() > before) stemAt.emplace(i, static_cast<long>(before));
    }
    // Words spelt by ear, farther than two slips.
    if (sounds) {
        for (uint32_t i : words.candidatesBySound(key))
            if (!std::binary_search(stems.begin(), stems.end(), i))
                consider(utf32FromUTF8(words.word(i)), words.key(i), true, Answer::Unasked, {}, -1, true,
                         cByEarBesideSlips * sounds->discount(words.key(i)));
    }
    considerInflections(words, stems, key, language,
                        [&](std::u32string form, const std::u32string& formKey, uint32_t stem, bool fartherThanStem) {
                            const auto at = stemAt.find(stem);
                            if (fartherThanStem && at == stemAt.end()) return;
                            consider(form, formKey, false, Answer::Unasked, {}, fartherThanStem ? at->second : -1);
                        });
    considerEndingSlips(key, language, [&](const std::u32string& form) {
        consider(withCapitalisationOf(word, form), form, false, Answer::Unasked);
    });
    // Single edits that hunspell accepts reach the affixed forms; an affixed
    // form one edit away beats a stem two edits away. The cheap slips (swaps,
    // doubled letters, neighbouring keys, accents) are always tried; a left-out
    // or extra letter only when nothing found so far costs less than such an
    // edit, since each try is a question to hunspell (other replaced letters
    // are left to the index's stems).
    if (key.size() <= 30) {
        std::unordered_set<std::u32string> tried;
        // An edit of the first letter leaves its case open: "ongresspalast"
        // and "aBckpulver" are nouns whose capital was lost or moved, so a
        // form hunspell rejects in small letters is asked again capitalised.
        const bool smallFirst = !word.empty() && !isCapital(word[0]);
        // A left-out or extra letter (and any slip of a short word) is asked
        // about at once: where a left-out one fits ends the search for others.
        auto tryEdit = [&](std::u32string e, bool firstLetterEdited = false) {
            if (e.empty() || e == key || !tried.insert(e).second) return false;
            std::u32string form = withCapitalisationOf(word, e);
            if (!ask(utf8FromUTF32(form))) {
                if (!firstLetterEdited || !smallFirst || isCapital(form[0]) || uppercased(form[0]) == form[0])
                    return false;
                form[0] = uppercased(form[0]);
                if (!ask(utf8FromUTF32(form))) return false;
            }
            consider(form, e, false, Answer::Accepted);
            return true;
        };
        // A cheap slip of a long word becomes a candidate, asked about when
        // its rank comes (a short word's guesses go on to weaker ranks, which
        // ask about nearly every slip: they are all asked together).
        std::vector<std::pair<std::u32string, bool>> shortWordSlips;
        auto offerEdit = [&](const std::u32string& e, bool firstLetterEdited) {
            if (!longWord) {
                shortWordSlips.emplace_back(e, firstLetterEdited);
                return;
            }
            if (e.empty() || e == key || !tried.insert(e).second) return;
            std::u32string form = withCapitalisationOf(word, e);
            consider(form, e, false, Answer::Unasked);
            if (!firstLetterEdited || !smallFirst || isCapital(form[0]) || uppercased(form[0]) == form[0]) return;
            std::u32string small = form;
            form[0] = uppercased(form[0]);
            consider(form, e, false, Answer::Unasked, std::move(small));
        };
        const auto& keys = keyboard(language);
        // Of two different letters, a slip is one that costs less than
        // another letter: the same letter with other marks, a vowel for a
        // vowel, a neighbouring key.
        auto isSlip = [&](char32_t a, char32_t b) { return substitutionCost(a, b, &words, keys) < 1; };
        const std::u32string_view alphabet = words.alphabet();
        // The letters of the language proper, most frequent first; the rest
        // (accented letters of loan words, apostrophes) are left out letters
        // far less often, and are put in only when none of these was.
        const std::u32string_view common = alphabet.substr(0, cCommonLetters);
        for (size_t i = 0; i <= key.size(); ++i) {
            const bool first = i == 0;
            const bool doubled = i < key.size() && ((i > 0 && key[i] == key[i - 1]) ||
                                                    (i + 1 < key.size() && key[i] == key[i + 1]));
            if (doubled) offerEdit(key.substr(0, i) + key.substr(i + 1), first);
            if (i + 1 < key.size()) {
                std::u32string t = key;
                std::swap(t[i], t[i + 1]);
                offerEdit(t, first);
            }
            if (i < key.size()) offerEdit(key.substr(0, i) + key[i] + key.substr(i), false);  // a letter doubled
            for (char32_t c : alphabet) {
                if (i < key.size() && key[i] != c && isSlip(key[i], c)) {
                    std::u32string t = key;
                    t[i] = c;
                    offerEdit(t, first);
                }
            }
        }
        if (!shortWordSlips.empty()) {
            std::vector<std::string> forms;
            for (const auto& [e, first] : shortWordSlips) forms.push_back(utf8FromUTF32(withCapitalisationOf(word, e)));
            askTogether(std::move(forms));
            for (const auto& [e, first] : shortWordSlips) tryEdit(e, first);
        }
        // Whether anything costs less than a left-out letter: the index's
        // stems as they are, the cheap slips (a vowel typed for another
        // among them) once hunspell accepts one.
        bool near = false;
        const std::vector<size_t> order = inRankOrder();
        for (size_t at = 0; at < order.size(); ++at) {
            const size_t i = order[at];
            if (rankCost(i) > cMissingLetter) break;
            if (!scored[i].stem)
                askAhead(order, at, [&](size_t j) { return rankCost(j) <= cMissingLetter && !scored[j].stem; });
            near = scored[i].stem || accepted(i);
            if (near) break;
        }
        if (!near) {
            auto insertedAt = [&](size_t i, char32_t c) { return key.substr(0, i) + c + key.substr(i); };
            // The letters put in at `i`, and at the places after it while
            // they are few (a place's answers end the search only where one
            // fits).
            auto askInserted = [&](size_t i, std::u32string_view letters, bool byRuns) {
                if (!spellMany) return;
                constexpr size_t cFewQuestions = 8;
                std::vector<std::string> forms;
                for (size_t at = i; at <= key.size() && forms.size() < cFewQuestions; ++at) {
                    const char32_t before = at > 0 ? key[at - 1] : LetterRuns::cEdge;
                    const char32_t after = at < key.size() ? key[at] : LetterRuns::cEdge;
                    for (char32_t c : letters)
                        if (!byRuns || runs->holds(before, c, after))
                            forms.push_back(utf8FromUTF32(withCapitalisationOf(word, insertedAt(at, c))));
                }
                askTogether(std::move(forms));
            };
            if (spellMany) {
                std::vector<std::string> forms;
                for (size_t i = 0; i < key.size(); ++i)
                    forms.push_back(utf8FromUTF32(withCapitalisationOf(word, key.substr(0, i) + key.substr(i + 1))));
                askTogether(std::move(forms));
            }
            for (size_t i = 0; i < key.size(); ++i) tryEdit(key.substr(0, i) + key.substr(i + 1), i == 0);
            // Each try is a question to hunspell, and a long compound asks
            // hundreds: the first place where a letter fits ends the search
            // (a second place that fits as well is rare, and its guess came
            // first only by the alphabet).
            // A first pass puts in only letters that make a run some stem
            // holds (most do not, and a long word has many places); where
            // one fits, the others are tried there too. Affixes and the
            // joints of compounds make runs no stem has, so finding none
            // still tries every letter everywhere.
            auto insert = [&](std::u32string_view letters, bool byRuns) {
                bool found = false;
                for (size_t i = 0; i <= key.size() && !found; ++i) {
                    const char32_t before = i > 0 ? key[i - 1] : LetterRuns::cEdge;
                    const char32_t after = i < key.size() ? key[i] : LetterRuns::cEdge;
                    askInserted(i, letters, byRuns);
                    for (char32_t c : letters)
                        if (!byRuns || runs->holds(before, c, after)) found |= tryEdit(insertedAt(i, c), i == 0);
                    if (found && byRuns) {
                        askInserted(i, letters, false);
                        for (char32_t c : letters) tryEdit(insertedAt(i, c), i == 0);
                    }
                }
                return found;
            };
            if ((!runs || !insert(common, true)) && !insert(common, false) && alphabet.size() > common.size())
                insert(alphabet.substr(common.size()), false);
        }
    }
    // A long word (a compound, most often) has few guesses, and asking for
    // weaker ones meant asking about every slip left: its guesses are the
    // first and those that tie it, the word database adds the rest.
    std::vector<std::string> guesses;
    const std::string typed = utf8FromUTF32(word);
    double firstCost = cTooFar;
    bool bySlips = false;  // a guess within two slips
    const std::vector<size_t> ranked = inRankOrder();
    for (size_t at = 0; at < ranked.size(); ++at) {
        const size_t i = ranked[at];
        if (longWord && rankCost(i) > firstCost) break;
        askAhead(ranked, at, [&](size_t j) { return !longWord || guesses.empty() || rankCost(j) <= firstCost; });
        std::string text = utf8FromUTF32(withCapitalisationOf(word, scored[i].text));
        if (text == typed || std::find(guesses.begin(), guesses.end(), text) != guesses.end()) continue;
        if (scored[i].stem ? !ask(text) : !accepted(i)) continue;
        if (guesses.empty()) firstCost = rankCost(i);
        bySlips |= !scored[i].byEar;
        guesses.push_back(std::move(text));
        if (guesses.size() >= limit) break;
    }
    // Words by ear alone rank with hunspell's wider guesses.
    if (!bySlips) guesses = guessesByEar(words, word, language, spell, limit, farther);
    return guesses;
}

}  // namespace svc
