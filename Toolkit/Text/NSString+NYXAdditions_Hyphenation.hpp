// Hyphenation of a text by the platform's hyphenator: the text with a token at
// every hyphenation point, and the syllables of a word or phrase.
//
// Example (German patterns):
//   hyphenateStringWithLocale_withToken(u"Donaudampfschiff", de, u"-")  → "Do-nau-dampf-schiff"
#pragma once

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace NSString_NYXAdditions {

// Where hyphenation points come from; the platform's hyphenator unless a test
// puts a table of its own in place.
class HyphenationSource {
public:
    virtual ~HyphenationSource() = default;
    virtual bool isOfferedForLocale(const ns::Locale& locale) const = 0;
    // The last hyphenation point before `index` within `limit`, or NotFound.
    virtual ns::Integer locationBeforeIndex(const ns::String& text, ns::Integer index, ns::Range limit,
                                            const ns::Locale& locale) const = 0;
};
// Nil restores the platform's hyphenator.
void setHyphenationSource(std::shared_ptr<const HyphenationSource> source);

bool canHyphenateStringWithLocale(const ns::Locale& locale);
// Every position (1 … length - 1) where the text may be hyphenated, ascending;
// nil when hyphenation is not offered for the locale.
std::optional<std::vector<ns::Integer>> hyphenationPointsWithLocale(const ns::String& self, const ns::Locale& locale);
// Nil when hyphenation is not offered for the locale; never a token before the
// first character.
std::optional<ns::String> hyphenateStringWithLocale_withToken(const ns::String& self, const ns::Locale& locale,
                                                              const ns::String& token);
// Word gaps, hyphens and hyphenation points all break syllables. With a set of
// allowed characters, a syllable outside it is folded (case, diacritics); nil
// when even the folded syllable does not fit, or hyphenation is not offered.
std::optional<std::vector<ns::String>> separatedByHyphenationWithLocale_withAllowedCharacters(
    const ns::String& self, const ns::Locale& locale, const ns::CharacterSet* allowed);

}  // namespace NSString_NYXAdditions
