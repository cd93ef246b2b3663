// A spell checker whose misspellings, guesses and languages the test writes;
// it can fail with an exception a given number of times.
#pragma once

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Services/TextChecker/TextChecker.hpp"

#include <map>
#include <set>
#include <string>

// The overridden methods are const, so the counters and records they change are mutable. Position,
// wrap and the text passed for guesses have no influence on the answers.
class ScriptedChecker : public svc::TextChecker {
public:
    std::set<std::string> misspelled;
    std::vector<ns::String> guesses;                         // in every language
    // An entry for the language wins even when its list is empty, so a test can make one language
    // give no guesses while others still fall back to `guesses`.
    std::map<ns::String, std::vector<ns::String>> guessesIn;  // by language, before `guesses`
    std::set<ns::String> served{u"de_DE", u"en_US", u"fr_FR", u"es_ES"};
    mutable int lookups = 0;
    // Shared by the misspelling check and the guesses: with 2, the next two calls to either raise
    // and the third answers. Completions never raise.
    mutable int failures = 0;
    mutable std::vector<ns::String> guessedLanguages;
    mutable ns::String lastLanguage;

    ns::Range rangeOfMisspelledWordInString_range_startingAt_wrap_language(const ns::String& string, ns::Range range,
                                                                           ns::Integer, bool,
                                                                           const ns::String& language) const override {
        // Counted before the scripted failure, so `lookups` includes the calls that raised.
        ++lookups;
        lastLanguage = language;
        if (failures > 0) {
            --failures;
            ns::Exception::raise(u"NSRangeException", u"scripted");
        }
        // The match is exact, including capitals, and the given range comes back unchanged.
        if (misspelled.count(string.substringWithRange(range).UTF8String()) && !TextChecker::hasLearnedWord(string))
            return range;
        return ns::Range::none();
    }
    std::vector<ns::String> guessesForWordRange_inString_language(ns::Range, const ns::String&,
                                                                  const ns::String& language) const override {
        // Recorded before a failure can be raised, so the order of languages tried shows failed
        // attempts as well.
        guessedLanguages.push_back(language);
        if (failures > 0) {
            --failures;
            ns::Exception::raise(u"NSRangeException", u"scripted");
        }
        auto found = guessesIn.find(language);
        return found != guessesIn.end() ? found->second : guesses;
    }
    std::vector<ns::String> completionsForPartialWordRange_inString_language(ns::Range, const ns::String&,
                                                                             const ns::String&) const override {
        return guesses;
    }
    bool servesLanguage(const ns::String& language) const override { return served.count(language) > 0; }
};
