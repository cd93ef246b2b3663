// String tests (character classes, case, language), substrings bounded by
// character sets, tokenising, HTML character references and the legacy
// percent escapes. Positions count UTF-16 units.
#pragma once

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"

#include <optional>
#include <vector>

namespace NSString_NYXAdditions {

using ns::CharacterSet;
using ns::Integer;
using ns::String;

// --- tests
bool consistsOfCharacters(const String& self, const CharacterSet& set);  // YES for the empty text
bool containsCharacterOfSet(const String& self, const CharacterSet& set);
bool isCapitalized(const String& self);        // first character unchanged by upper-casing (digits count)
bool isCapitalizedStrict(const String& self);  // and the rest unchanged by lower-casing
bool isLowercase(const String& self);
bool isUppercase(const String& self);
bool isNaturalCase(const String& self);
// The best guess of the text's language begins with the prefix ("de", "en").
bool isLanguage(const String& self, const String& languagePrefix);
// After folding (case and width; diacritics too when allowed), no character
// of the set; nil stands for everything but ASCII letters, the blank, "-",
// "’" and "'".
bool isNaturalPhrase_allowDiacritics(const String& self, const CharacterSet* set, bool allowDiacritics);
bool isNaturalWord(const String& self);

// --- folding
// The text folded for loose comparison: case, diacritics and width, by the
// rules of the locale (nil: no locale's special rules). Codes that are
// stored and compared later (the word databases' sound codes) fold through
// this one call, so writer and reader always agree.
String foldedForComparisonWithLocale(const String& self, const ns::Locale* locale);

// --- substrings and character sets
String safeSubstringToIndex(const String& self, Integer index);
String substringFrom_whileCharactersOfSet(const String& self, Integer index, const CharacterSet& set);
String substringToCharacterOfSet(const String& self, const CharacterSet& set);
String substringToTrailingCharactersOfSet(const String& self, const CharacterSet& set);
// Every UTF-16 code unit 0 … 0xFFFE in the set, ascending.
String stringFromCharacterSet(const CharacterSet& set);
// The part after the first "Documents", without a leading "/"; other paths
// come back unchanged.
String pathRelativeToDocuments(const String& self);
// Every UTF-16 unit as "&#x…;" (lower-case hexadecimal).
String stringByEncodingHTMLEntities(const String& self);
std::optional<String> stringByAddingPercentEscapesUsingEncodingDeprecated(const String& self,
                                                                          ns::StringEncoding encoding);
// Removes escapes as UTF-8; when that fails, logs it and decodes the escapes
// in the given encoding instead (nil when even that fails).
std::optional<String> stringByReplacingPercentEscapesUsingEncodingDeprecated(const String& self,
                                                                             ns::StringEncoding encoding);

// --- tokenising
std::vector<String> tokenizeCharacters(const String& self, bool lowercase);
// The words in order; with `keepSeparators` each word carries what follows it
// up to the next word.
std::vector<String> tokenizeWordsKeepSeparators(const String& self, bool keepSeparators);
std::vector<String> tokenizeTrimmedWithSeparator_allowEmpty(const String& self, const String& separator,
                                                            bool allowEmpty);

}  // namespace NSString_NYXAdditions

namespace NSMutableString_NYXAdditions {

// Replaces every character of the set, one at a time; the search goes on after
// each replacement, so a replacement holding such characters cannot loop.
void replaceAllCharactersOfSet_With(ns::MutableString& self, const ns::CharacterSet& set,
                                    const ns::String& replacement);

}  // namespace NSMutableString_NYXAdditions
