// Word, sentence and syllable counts.
#include "Toolkit/Text/NYXTextStatistics.hpp"

#include "Platform/Foundation/Text/CharacterProperties.hpp"

#include <string_view>

namespace {

// Collapses the white space of a text once, at construction, and works out averages from that
// cleaned copy. Each average enumerates the copy again on every call, as no counts are stored.
// Syllables are estimated from the spelling alone, by counting unbroken groups of the vowels
// listed here and then correcting for endings and for words without vowels.
bool isVowel(char16_t c) {
    static constexpr std::u16string_view vowels = u"aeiouyàáâãäåæèéêëìíîïòóôõöøùúûüýÿœ";
    // Lowercasing first lets the list hold small letters only, so "É" is found as "é".
    return vowels.find(static_cast<char16_t>(ns::unicode::simpleLowercase(c))) != std::u16string_view::npos;
}

// Counts the pieces of either unit, words or sentences, that hold a letter or digit; a piece of
// bare punctuation adds nothing.
ns::Integer count(const ns::String& text, ns::StringEnumerationOptions unit) {
    ns::Integer pieces = 0;
    text.enumerateSubstringsInRange_options_usingBlock(ns::MakeRange(0, text.length()), unit,
                                                       [&](const std::optional<ns::String>& piece, ns::Range, ns::Range, bool*) {
                                                           // Sentences count only when they hold a letter or digit.
                                                           for (char16_t c : piece->view()) {
                                                               if (ns::unicode::isLetterOrDigit(c)) {
                                                                   ++pieces;
                                                                   break;
                                                               }
                                                           }
                                                       });
    return pieces;
}

}  // namespace

NYXTextStatistics::NYXTextStatistics(const ns::String& text) {
    std::u16string out;
    bool blank = false;
    for (char16_t c : text.view()) {
        if (ns::unicode::isWhiteSpace(c)) {
            // A blank is only remembered here and written before the next visible character.
            // Leading blanks are dropped because the output is still empty, trailing ones because
            // nothing follows: "  a \n b " becomes "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) out += u' ';
        blank = false;
        out += c;
    }
    cleaned_ = ns::String(std::move(out));
}

double NYXTextStatistics::averageWordsPerSentence() const {
    const ns::Integer sentences = count(cleaned_, ns::StringEnumerationBySentences);
    // Converting before dividing keeps the fraction: 5 words in 2 sentences give 2.5.
    return sentences == 0 ? 0 : static_cast<double>(count(cleaned_, ns::StringEnumerationByWords)) / static_cast<double>(sentences);
}

double NYXTextStatistics::averageSyllablesPerWord() const {
    ns::Integer words = 0;
    ns::Integer syllables = 0;
    cleaned_.enumerateSubstringsInRange_options_usingBlock(ns::MakeRange(0, cleaned_.length()), ns::StringEnumerationByWords,
                                                           [&](const std::optional<ns::String>& word, ns::Range, ns::Range, bool*) {
                                                               // Every piece enumerated counts as a word here,
                                                               // without the letter or digit test of count().
                                                               ++words;
                                                               syllables += syllablesInWord(*word);
                                                           });
    return words == 0 ? 0 : static_cast<double>(syllables) / static_cast<double>(words);
}

ns::Integer NYXTextStatistics::syllablesInWord(const ns::String& word) {
    const std::u16string_view units = word.view();
    ns::Integer groups = 0;
    bool inVowels = false;
    bool hasLetter = false;
    for (char16_t c : units) {
        hasLetter = hasLetter || ns::unicode::isLetter(c);
        const bool vowel = isVowel(c);
        // Only the step from a non-vowel to a vowel opens a group, so "queue" has one and
        // "beautiful" three.
        if (vowel && !inVowels) ++groups;
        inVowels = vowel;
    }
    const auto lower = [&](size_t fromEnd) { return static_cast<char16_t>(ns::unicode::simpleLowercase(units[units.size() - fromEnd])); };
    // Drops a final "e" after a consonant other than "l": "make" goes from 2 to 1, while "table"
    // and "agree" stay at 2. Testing the groups first also keeps an empty word from being indexed.
    if (groups > 1 && units.size() > 2 && lower(1) == u'e' && lower(2) != u'l' && !isVowel(units[units.size() - 2])) --groups;
    // "hmm" has no vowel but counts as 1; a piece without letters, such as "42", stays at 0.
    if (groups == 0 && hasLetter) groups = 1;
    return groups;
}
