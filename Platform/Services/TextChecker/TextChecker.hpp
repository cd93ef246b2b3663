// The system spell checker: tests words, guesses corrections and proposes
// completions in a language, and keeps one device-wide list of learned words
// that every language accepts.
//
// Dictionaries are hunspell ".aff"/".dic" pairs named by language id
// ("de_DE.aff") in the dictionary folder (/usr/share/hunspell unless set);
// a language without its pair is not available and rates nothing as
// misspelled. Words reach hunspell as UTF-8 (lone surrogates replaced) and at
// most 100 bytes long; a longer word is misspelled and gets no guesses.
// Guesses and completions come from an index of the dictionary's words built
// at the first question or mapped from the index folder (hunspell's own
// suggestions only when the index finds nothing). Every call is safe from any thread.
//
// Example:
//   svc::TextChecker checker;
//   ns::String text = u"Ein Hauss";
//   auto r = checker.rangeOfMisspelledWordInString_range_startingAt_wrap_language(
//       text, {0, text.length()}, 0, false, u"de_DE");                  // {4, 5}
//   checker.guessesForWordRange_inString_language(r, text, u"de_DE"); // "Haus", …
//   svc::TextChecker::learnWord(u"Velmora");
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <string>
#include <vector>

namespace svc {

class TextChecker {
public:
    virtual ~TextChecker() = default;

    // The first misspelled word (ICU word boundaries) in `range` at or after
    // `startingAt`, continuing from the range's start when `wrap`; NotFound
    // when there is none or the language is not available.
    virtual ns::Range rangeOfMisspelledWordInString_range_startingAt_wrap_language(const ns::String& string, ns::Range range,
                                                                           ns::Integer startingAt, bool wrap,
                                                                           const ns::String& language) const;
    // Corrections of the word in `range`, best first (at most ten).
    virtual std::vector<ns::String> guessesForWordRange_inString_language(ns::Range range, const ns::String& string,
                                                                  const ns::String& language) const;
    // Words beginning with the partial word in `range` (learned words too),
    // shortest first, at most fifty.
    virtual std::vector<ns::String> completionsForPartialWordRange_inString_language(ns::Range range, const ns::String& string,
                                                                             const ns::String& language) const;

    // Whether this checker has a dictionary for the language (the installed
    // pairs; a scripted checker answers for itself).
    virtual bool servesLanguage(const ns::String& language) const { return isLanguageAvailable(language); }

    static void learnWord(const ns::String& word);
    static void unlearnWord(const ns::String& word);
    static bool hasLearnedWord(const ns::String& word);
    static std::vector<ns::String> learnedWords();
    // The error of the last reading or writing of the learned words (nil when fine).
    static ns::ErrorPtr learnedWordsError();

    // Language ids with an installed dictionary pair, sorted.
    static std::vector<ns::String> availableLanguages();
    static bool isLanguageAvailable(const ns::String& language);

    // Where dictionaries are looked for; loaded dictionaries are dropped.
    static void setDictionaryDirectory(const std::string& directory);
    static std::string dictionaryDirectory();
    // Where the word indexes of the dictionaries are kept between processes
    // ("Spelling_<language>_<folder hash>.idx", rebuilt when a dictionary
    // changes); empty (the default) builds them in memory at first use.
    // Loaded dictionaries are dropped when the folder changes.
    static void setIndexDirectory(const std::string& directory);
    // Where the everyday word lists are looked for (default "/usr/share/dict":
    // "american-english" for en_US, "ngerman" for German, …); of two guesses
    // about as near, one of the list goes first. Loaded dictionaries are
    // dropped when the folder changes.
    static void setWordListDirectory(const std::string& directory);
    // The learned-words file; empty restores Library/LearnedWords.txt of the home.
    static void setLearnedWordsPath(const std::string& path);
};

}  // namespace svc
