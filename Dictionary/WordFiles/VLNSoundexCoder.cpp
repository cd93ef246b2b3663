// Soundex coding in the stages of the word databases' own variant: folding,
// letters only, spelling rules, group digits, squeezing and padding.
#include "Dictionary/WordFiles/VLNSoundexCoder.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"

#include <limits>
#include <utility>

namespace {

using ns::String;

// Group digits by letter; letters of no group keep their place.
char16_t groupDigit(char16_t c) {
    // Vowels, h, w and y become 0, not nothing: a 0 between two letters of one group keeps their
    // digits apart until repeats are removed. Spaces and the '-' that stands for a leading h or w
    // pass through unchanged.
    switch (c) {
    case u'a': case u'e': case u'i': case u'o': case u'u': case u'y': case u'h': case u'w': return u'0';
    case u'b': case u'p': case u'f': case u'v': return u'1';
    case u'c': case u's': case u'g': case u'j': case u'k': case u'q': case u'x': case u'z': return u'2';
    case u'd': case u't': return u'3';
    case u'm': case u'n': return u'5';
    case u'l': return u'4';
    case u'r': return u'6';
    default: return c;
    }
}

// Spelling rules applied one after the other, each to the whole text.
constexpr std::pair<std::u16string_view, std::u16string_view> kSpellingRules[] = {
    {u"dg", u"_g"},   {u"gh", u"_h"},   {u"kn", u"_n"},   {u"gn", u"_n"},   {u"mb", u"m_"}, {u"ph", u"f_"},
    {u"tch", u"_ch"}, {u"mps", u"m_s"}, {u"mpt", u"m_t"}, {u"mpz", u"m_z"}, {u"tz", u"_z"},
};

// The search goes on behind the inserted text, so a replacement is not scanned again by its own
// rule. `from` must not be empty: an empty text matches everywhere and the loop would never end.
void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void eraseAll(std::u16string& text, char16_t c) { std::erase(text, c); }

}  // namespace

VLNSoundexCoder::VLNSoundexCoder(const ns::String& language)
    : language_(language),
      locale_(language),
      lowerCaseLetterSet_(ns::CharacterSet::lowercaseLetterCharacterSet()),
      whiteSpaceSet_(ns::CharacterSet::whitespaceAndNewlineCharacterSet()) {}

// The stages depend on their order. "Robert" folds to "robert", its letters become 601063,
// dropping the zeros leaves 6163, and the first letter put back over the first digit gives "r163".
std::optional<ns::String> VLNSoundexCoder::getSoundexString_withLength_censusOption_debug(const ns::String& word,
                                                                                        std::int32_t length,
                                                                                        bool census,
                                                                                        bool debug) const {
    if (word.isEmpty()) return std::nullopt;
    std::u16string text = NSString_NYXAdditions::foldedForComparisonWithLocale(word, &locale_).utf16();
    // U+00F8 has no decomposition into o and an accent, so it is mapped by hand.
    replaceAll(text, u"\u00F8", u"o");
    if (debug) ns::Log("Soundex: folding <%@> => <%@>\n", word, String(text));

    // Other characters turn into spaces instead of vanishing, so that the letters on either side
    // do not become neighbours.
    for (char16_t& c : text)
        if (!lowerCaseLetterSet_.characterIsMember(c)) c = u' ';
    if (debug) ns::Log("Soundex: delete non-alpha => <%@>\n", String(text));
    text = String(text).stringByTrimmingCharactersInSet(whiteSpaceSet_).utf16();
    if (debug) ns::Log("Soundex: trimmed => <%@>\n", String(text));
    if (text.empty()) return std::nullopt;

    // "knight" passes the rules as "kni_ht", then "_ni_ht", and ends as "niht", which codes to
    // "n300". The underscores stay until the last rule has run: "pgh" becomes "p_h", which the
    // later "ph" rule must not match.
    if (!census) {
        if (text.starts_with(u"ps")) text.replace(0, 2, u"s");
        if (text.starts_with(u"pf")) text.replace(0, 2, u"f");
        for (const auto& [from, to] : kSpellingRules) replaceAll(text, from, to);
        eraseAll(text, u'_');
        if (debug) ns::Log("Soundex: non-census improvements => <%@>\n", String(text));
    }
    if (text.empty()) return std::nullopt;  // cannot happen: rules keep a letter of every pair

    // The letter is kept aside because its place is about to hold a digit. A leading h or w would
    // become 0 and be erased, and the next digit would then be overwritten by the letter; with '-'
    // in place, "hat" gives "-3" and so "h300".
    const char16_t first = text[0];
    if (first == u'h' || first == u'w') text[0] = u'-';  // keeps the first position through the squeezing
    if (debug) ns::Log("Soundex: replace w/h at first position => <%@>\n", String(text));
    // With h and w gone before the digits are set, letters of one group around them merge:
    // "bashcroft" gives "b261" here, but "b226" without census, where the h leaves a 0 between s
    // and c.
    if (census) {
        eraseAll(text, u'h');
        eraseAll(text, u'w');
        if (debug) ns::Log("Soundex: census improvements => <%@>\n", String(text));
    }

    for (char16_t& c : text) c = groupDigit(c);
    if (debug) ns::Log("Soundex: soundex replacement => <%@>\n", String(text));
    // Runs from the end so that an erased character does not shift those still to be compared. It
    // has to come before the zeros and spaces go, since they are what separates two equal digits
    // that both count.
    for (size_t i = text.size(); i-- > 1;)
        if (text[i] == text[i - 1]) text.erase(i, 1);
    if (debug) ns::Log("Soundex: remove repeating numbers => <%@>\n", String(text));
    eraseAll(text, u' ');
    eraseAll(text, u'0');
    if (debug) ns::Log("Soundex: squeeze spaces & zeros => <%@>\n", String(text));

    // A length below 1 counts as 1, so text[0] exists even when the squeezing left nothing: "a"
    // becomes an empty text, then "0000", then "a000".
    const size_t target = census ? 4 : static_cast<size_t>(std::max<std::int32_t>(length, 1));
    if (text.size() < target) text.append(target - text.size(), u'0');
    text.resize(target);
    text[0] = first;
    const String code(text);
    if (debug) ns::Log("getSoundexString <%@> = <%@>\n", word, code);
    return code;
}

std::int32_t VLNSoundexCoder::getSoundex_withLength_censusOption_debug(const ns::String& word, std::int32_t length,
                                                                       bool census, bool debug) const {
    const auto code = getSoundexString_withLength_censusOption_debug(word, length, census, debug);
    // -1 is kept apart from 0, which is a real result: "a000" reads as 0.
    if (!code) return -1;
    // The letter is left out of the number, so "rat" (r300) and "hat" (h300) share 300. A code of
    // length 1 leaves no digits and gives 0.
    const std::int32_t number = VLNSoundexNumberOfText(code->substringFromIndex(1));
    if (debug) ns::Log("getSoundex: <%@> = %d", word, number);
    return number;
}

std::int32_t VLNSoundexNumberOfText(const ns::String& text) { return text.intValue(); }
