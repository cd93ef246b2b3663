// String tests, substrings, tokenising and escaping.
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/LanguageGuesser.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

#include <cstdio>

namespace NSString_NYXAdditions {

namespace {

// Answers questions about a string's case, characters and language, and cuts, escapes and splits
// it. The tests mostly compare the string with a converted copy of itself or search for the first
// character that breaks the rule, so characters without case pass the case tests. The word
// functions take their boundaries from wordRangeAt, and positions count UTF-16 units throughout.
String firstCharacter(const String& self) { return self.substringToIndex(1); }
// Needs at least one unit, like firstCharacter; the callers rule out the empty text first.
String afterFirstCharacter(const String& self) { return self.substringFromIndex(1); }

}  // namespace

// Looks for one character outside the set, so the empty text passes.
bool consistsOfCharacters(const String& self, const CharacterSet& set) {
    return self.rangeOfCharacterFromSet(set.invertedSet()).isNotFound();
}

bool containsCharacterOfSet(const String& self, const CharacterSet& set) {
    return !self.rangeOfCharacterFromSet(set).isNotFound();
}

bool isCapitalized(const String& self) {
    if (self.isEmpty()) return false;
    const String first = firstCharacter(self);
    return first.uppercaseString() == first;
}

// "Usa" and "A" pass, "USA" fails because its rest is not lowercase.
bool isCapitalizedStrict(const String& self) {
    if (!isCapitalized(self)) return false;
    const String rest = afterFirstCharacter(self);
    return rest.isEmpty() || rest.lowercaseString() == rest;
}

// Text without letters, such as "42", equals both of its conversions and so is lowercase and
// uppercase at once.
bool isLowercase(const String& self) { return !self.isEmpty() && self.lowercaseString() == self; }
bool isUppercase(const String& self) { return !self.isEmpty() && self.uppercaseString() == self; }

bool isNaturalCase(const String& self) {
    if (self.length() <= 1 || isLowercase(self) || isUppercase(self)) return true;
    const String first = firstCharacter(self);
    const String rest = afterFirstCharacter(self);
    return first.uppercaseString() == first && rest.lowercaseString() == rest;
}

bool isLanguage(const String& self, const String& languagePrefix) {
    if (self.isEmpty()) return false;
    auto language = ui::LanguageGuesser::dominantLanguageOfString(self);
    return language && language->hasPrefix(languagePrefix);
}

// Folds the text first and then looks for a forbidden character; a given set names the forbidden
// ones and replaces the default. With allowDiacritics "é" folds to "e" and passes, without it the
// accent remains and the default set rejects it.
bool isNaturalPhrase_allowDiacritics(const String& self, const CharacterSet* set, bool allowDiacritics) {
    static const CharacterSet notNatural = [] {
        CharacterSet allowed = CharacterSet::characterSetWithRange({'a', 26});
        allowed.addCharactersInRange({'A', 26});
        allowed.addCharactersInString(u" -\u2019'");
        return allowed.invertedSet();
    }();
    auto options = ns::CaseInsensitiveSearch | ns::WidthInsensitiveSearch;
    if (allowDiacritics) options = options | ns::DiacriticInsensitiveSearch;
    const String folded = self.stringByFoldingWithOptions_locale(options, nullptr);
    return !containsCharacterOfSet(folded, set ? *set : notNatural);
}

String foldedForComparisonWithLocale(const String& self, const ns::Locale* locale) {
    return self.stringByFoldingWithOptions_locale(
        ns::CaseInsensitiveSearch | ns::DiacriticInsensitiveSearch | ns::WidthInsensitiveSearch, locale);
}

// The word found from caret 0 has to span the whole text: "don't" passes, while "two words" stops
// at 3 and fails. The empty text gives none and fails too.
bool isNaturalWord(const String& self) {
    const ns::Range word = wordRangeAt(self, {0, 0});
    return !word.isNotFound() && word.length == self.length();
}

// An index past the end gives the whole text, a negative one the empty text.
String safeSubstringToIndex(const String& self, Integer index) {
    if (index > self.length()) return self;
    return self.substringToIndex(std::max<Integer>(index, 0));
}

String substringFrom_whileCharactersOfSet(const String& self, Integer index, const CharacterSet& set) {
    ns::checkRange({index, 0}, self.length(), "substringFrom:whileCharactersOfSet:");
    // The first character outside the set ends the run: "123ab" from 0 with digits gives "123". An
    // index equal to the length leaves nothing to search and gives the empty text.
    const ns::Range stop =
        self.rangeOfCharacterFromSet_options_range(set.invertedSet(), {}, {index, self.length() - index});
    const Integer end = stop.isNotFound() ? self.length() : stop.location;
    return self.substringWithRange({index, end - index});
}

String substringToCharacterOfSet(const String& self, const CharacterSet& set) {
    const ns::Range found = self.rangeOfCharacterFromSet(set);
    return found.isNotFound() ? self : self.substringToIndex(found.location);
}

String substringToTrailingCharactersOfSet(const String& self, const CharacterSet& set) {
    // Searching backwards finds the last character to keep, and max() cuts right behind it: "abc
    // " with blanks gives "abc". If every character is in the set, nothing is kept.
    const ns::Range lastKept = self.rangeOfCharacterFromSet_options(set.invertedSet(), ns::BackwardsSearch);
    return lastKept.isNotFound() ? String() : self.substringToIndex(lastKept.max());
}

// Tests each unit from 0 to 0xFFFE, so the members come out in ascending order and characters
// beyond 16 bits are not listed.
String stringFromCharacterSet(const CharacterSet& set) {
    std::u16string out;
    for (char32_t unit = 0; unit <= 0xFFFE; ++unit) {
        if (set.characterIsMember(static_cast<ns::unichar>(unit))) out += static_cast<char16_t>(unit);
    }
    return String(std::move(out));
}

// Cuts behind the first "Documents" and drops one slash: "/x/Documents/a.txt" becomes "a.txt". A
// path without it comes back whole.
String pathRelativeToDocuments(const String& self) {
    const ns::Range documents = self.rangeOfString_options(u"Documents", ns::LiteralSearch);
    if (documents.isNotFound()) return self;
    String rest = self.substringFromIndex(documents.max());
    return rest.hasPrefix(u"/") ? rest.substringFromIndex(1) : rest;
}

String stringByEncodingHTMLEntities(const String& self) {
    std::u16string out;
    char buffer[16];
    for (ns::unichar unit : self.view()) {
        // The longest result, "&#xffff;", takes 8 characters and the terminator, so the buffer has
        // room. "A<" becomes "&#x41;&#x3c;".
        const int written = std::snprintf(buffer, sizeof buffer, "&#x%x;", static_cast<unsigned>(unit));
        out.append(buffer, buffer + written);
    }
    return String(std::move(out));
}

std::optional<String> stringByAddingPercentEscapesUsingEncodingDeprecated(const String& self,
                                                                          ns::StringEncoding encoding) {
    return self.stringByAddingPercentEscapesUsingEncoding(encoding);
}

std::optional<String> stringByReplacingPercentEscapesUsingEncodingDeprecated(const String& self,
                                                                             ns::StringEncoding encoding) {
    // The encoding is used only if this first attempt fails; the failure is logged with the text
    // before the fallback runs.
    if (auto decoded = self.stringByRemovingPercentEncoding()) return decoded;
    ns::Log(u"### !!! ###");
    ns::Log(u"           stringByRemovingPercentEncoding is nil!");
    ns::Log(u"           str: %@", self);
    ns::Log(u"### !!! ###");
    return self.stringByReplacingPercentEscapesUsingEncoding(encoding);
}

std::vector<String> tokenizeCharacters(const String& self, bool lowercase) {
    std::vector<String> out;
    out.reserve(static_cast<size_t>(self.length()));
    for (ns::unichar unit : self.view()) {
        String one(std::u16string(1, unit));
        out.push_back(lowercase ? one.lowercaseString() : one);
    }
    return out;
}

std::vector<String> tokenizeWordsKeepSeparators(const String& self, bool keepSeparators) {
    std::vector<ns::Range> words;
    for (Integer position = 0; position < self.length();) {
        const ns::Range word = wordRangeAt(self, {position, 0});
        if (!word.isNotFound() && word.length > 0) {
            // The same word may be met again from inside it; keep it once.
            if (words.empty() || words.back() != word) words.push_back(word);
            // The extra 1 steps over the separator behind the word: in "one two" the walk goes
            // from 0 to 4, the start of "two".
            position += word.length + 1;
        } else {
            position += 1;
        }
    }
    std::vector<String> out(words.size());
    for (size_t k = words.size(); k-- > 0;) {
        if (!keepSeparators) {
            out[k] = self.substringWithRange(words[k]);
        } else {
            // A token runs up to the next word, the last one to the end of the text: "one, two."
            // gives "one, " and "two.". Separators before the first word belong to no token.
            const Integer end = k + 1 < words.size() ? words[k + 1].location : self.length();
            out[k] = self.substringWithRange({words[k].location, end - words[k].location});
        }
    }
    return out;
}

std::vector<String> tokenizeTrimmedWithSeparator_allowEmpty(const String& self, const String& separator,
                                                            bool allowEmpty) {
    static const CharacterSet blanks = CharacterSet::whitespaceAndNewlineCharacterSet();
    std::vector<String> out;
    for (const String& field : self.componentsSeparatedByString(separator)) {
        String trimmed = field.stringByTrimmingCharactersInSet(blanks);
        // For " a ,, b" split at "," this keeps "a" and "b", and with allowEmpty also the empty
        // field between them. The test follows the trimming, so a field of blanks counts as empty.
        if (allowEmpty || !trimmed.isEmpty()) out.push_back(std::move(trimmed));
    }
    return out;
}

}  // namespace NSString_NYXAdditions

namespace NSMutableString_NYXAdditions {

void replaceAllCharactersOfSet_With(ns::MutableString& self, const ns::CharacterSet& set,
                                    const ns::String& replacement) {
    ns::Integer from = 0;
    while (from <= self.length()) {
        const ns::Range found = self.rangeOfCharacterFromSet_options_range(set, {}, {from, self.length() - from});
        if (found.isNotFound()) return;
        self.replaceCharactersInRange_withString(found, replacement);
        // Skipping the replacement keeps the loop finite when it contains characters of the set:
        // "a-b" with "-" replaced by "--" becomes "a--b" and the search resumes at 3.
        from = found.location + replacement.length();
    }
}

}  // namespace NSMutableString_NYXAdditions
