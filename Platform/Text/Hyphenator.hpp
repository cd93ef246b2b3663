// Hyphenation points of words for a locale, over libhyphen and the pattern
// files installed under /usr/share/hyphen. Hyphenation is "offered" for a
// locale exactly when a pattern file for it exists. Positions are UTF-16 units.
// A pattern file is loaded once per process; the German one takes seconds.
//
// Example:
//   if (auto h = ui::Hyphenator::hyphenatorForLocale(ns::Locale(u"de_DE")))
//       h->hyphenationPointsOfWord(u"Donaudampfschiff");   // {2, 5, 10}
#pragma once

#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <memory>
#include <vector>

struct _HyphenDict;

namespace ui {

class Hyphenator {
public:
    // Nil when no patterns are installed for the locale (its language and region,
    // else its language alone).
    static std::shared_ptr<const Hyphenator> hyphenatorForLocale(const ns::Locale& locale);
    // Whether a pattern file exists for the locale (without loading it).
    static bool isHyphenationOfferedForLocale(const ns::Locale& locale);
    // Where the patterns are looked for; tests and packagers may point elsewhere.
    static void setPatternDirectory(const std::string& directory);

    // Positions inside the word (1 … length - 1) before which it may be broken,
    // ascending; empty when the word has none or holds characters the patterns
    // cannot spell.
    std::vector<ns::Integer> hyphenationPointsOfWord(const ns::String& word) const;
    // The last hyphenation point before `index` in the word (run of letters)
    // that holds the character before `index`, within `limit`; NotFound when
    // there is none.
    ns::Integer hyphenationLocationBeforeIndex_inRange(const ns::String& text, ns::Integer index, ns::Range limit) const;

    explicit Hyphenator(_HyphenDict* dict, ns::Locale locale) : dict_(dict), locale_(std::move(locale)) {}

private:
    _HyphenDict* dict_;  // owned by the process-wide cache, never freed
    ns::Locale locale_;
};

}  // namespace ui
