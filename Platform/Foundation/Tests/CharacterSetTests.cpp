/*
 * Checks which code points belong to the standard and to custom character sets, how strings
 * search, trim and split by a set, and how single code points are classified and lowercased.
 * Membership is asked by code point, while strings hold UTF-16 units, so many cases use characters
 * above U+FFFF, which take two units. The two table-driven tests tag each row with a trace, so a
 * failure names the row it came from. No test leaves state behind for another.
 */
#include "Platform/Foundation/Text/CharacterProperties.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include "Platform/Testing/Printers.hpp"

#include <gtest/gtest.h>

using ns::CharacterSet;
using ns::Range;
using ns::String;

// The maker is a function pointer, so each row builds its own set inside the loop; the name beside
// it only labels the trace.
struct MembershipCase {
    const char* set;
    CharacterSet (*make)();
    std::uint32_t codePoint;
    bool member;
};

TEST(CharacterSet, StandardSetsFollowTheirCategoryDefinitions) {
    const MembershipCase cases[] = {
        {"whitespace", CharacterSet::whitespaceCharacterSet, 0x0009, true},
        {"whitespace", CharacterSet::whitespaceCharacterSet, 0x00A0, true},   // no-break space is Zs
        {"whitespace", CharacterSet::whitespaceCharacterSet, 0x000A, false},
        {"whitespace", CharacterSet::whitespaceCharacterSet, 0x2028, false},  // Zl is not Zs
        {"whitespaceAndNewline", CharacterSet::whitespaceAndNewlineCharacterSet, 0x0085, true},
        {"whitespaceAndNewline", CharacterSet::whitespaceAndNewlineCharacterSet, 0x2028, true},
        {"whitespaceAndNewline", CharacterSet::whitespaceAndNewlineCharacterSet, 0x2029, true},
        {"whitespaceAndNewline", CharacterSet::whitespaceAndNewlineCharacterSet, 0x00A0, true},
        {"newline", CharacterSet::newlineCharacterSet, 0x0085, true},
        {"newline", CharacterSet::newlineCharacterSet, 0x2028, true},
        {"newline", CharacterSet::newlineCharacterSet, 0x000D, true},
        {"newline", CharacterSet::newlineCharacterSet, 0x00A0, false},
        {"punctuation", CharacterSet::punctuationCharacterSet, '-', true},
        {"punctuation", CharacterSet::punctuationCharacterSet, 0x2026, true},
        {"punctuation", CharacterSet::punctuationCharacterSet, '<', false},   // Sm
        {"letters", CharacterSet::letterCharacterSet, 0x00E9, true},
        {"letters", CharacterSet::letterCharacterSet, 0x0301, true},          // marks count as letters
        {"letters", CharacterSet::letterCharacterSet, 0xFE0F, true},          // the emoji variation selector is Mn
        {"letters", CharacterSet::letterCharacterSet, 0x1D400, true},         // supplementary letter
        {"symbols", CharacterSet::symbolCharacterSet, 0x2764, true},          // heart of "❤️"
        {"symbols", CharacterSet::symbolCharacterSet, 0x1F600, true},
        {"symbols", CharacterSet::symbolCharacterSet, 0xFE0F, false},
        {"decimalDigits", CharacterSet::decimalDigitCharacterSet, 0x0663, true},  // Arabic-Indic three
        {"decimalDigits", CharacterSet::decimalDigitCharacterSet, 0x00B2, false}, // superscript two is No
        {"alphanumerics", CharacterSet::alphanumericCharacterSet, 0x00B2, true},
        {"uppercase", CharacterSet::uppercaseLetterCharacterSet, 0x01C5, true},   // title case counts
        {"lowercase", CharacterSet::lowercaseLetterCharacterSet, 0x00DF, true},
        {"control", CharacterSet::controlCharacterSet, 0x200B, true},             // Cf
        {"illegal", CharacterSet::illegalCharacterSet, 0xFFFF, true},
        {"illegal", CharacterSet::illegalCharacterSet, 0x1F600, true},            // not assigned in 3.2
        {"illegal", CharacterSet::illegalCharacterSet, 'a', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " U+" + std::to_string(c.codePoint));
        // The 32-bit query is needed here because rows such as 0x1D400 and 0x1F600 do not fit in
        // one UTF-16 unit.
        EXPECT_EQ(c.make().longCharacterIsMember(c.codePoint), c.member);
    }
}

TEST(CharacterSet, SupplementaryMembersAreCodePointsNotUnits) {
    // The literal is the surrogate pair D83D DE00, which has to be joined into the single member
    // 0x1F600.
    const CharacterSet emoji = CharacterSet::characterSetWithCharactersInString(u"😀");
    EXPECT_TRUE(emoji.longCharacterIsMember(0x1F600));
    EXPECT_FALSE(emoji.characterIsMember(0xD83D));  // its lead surrogate is not a member
    // 0x110000 is one past the last Unicode code point, and such input must answer false.
    EXPECT_FALSE(emoji.longCharacterIsMember(0x110000));

    const String text = u"ab😀c";
    // Ranges count units: a is at 0, b at 1, the pair at 2 and 3, c at 4. The match therefore has
    // length 2 although it is one character.
    EXPECT_EQ(text.rangeOfCharacterFromSet(emoji), (Range{2, 2}));
    // Searching from the end meets the trail unit at 3 first, yet the range must still begin at
    // the lead unit.
    EXPECT_EQ(text.rangeOfCharacterFromSet_options(CharacterSet::symbolCharacterSet(), ns::BackwardsSearch),
              (Range{2, 2}));
    // An anchored search matches only at the start of the text, and that holds "a".
    EXPECT_EQ(text.rangeOfCharacterFromSet_options(emoji, ns::AnchoredSearch), Range::none());
}

TEST(CharacterSet, BuildsCustomSetsAndInverts) {
    // The second number is a length, not an end: 3 from 'a' covers 0x61 to 0x63, so 'd' is the
    // first code point outside.
    CharacterSet set = CharacterSet::characterSetWithRange({'a', 3});  // a, b, c
    EXPECT_TRUE(set.characterIsMember('c'));
    EXPECT_FALSE(set.characterIsMember('d'));
    set.addCharactersInString(u"★–");
    set.removeCharactersInString(u"b");
    EXPECT_TRUE(set.characterIsMember(0x2605));
    EXPECT_FALSE(set.characterIsMember('b'));
    // Inversion returns a new set and leaves this one as it was, which the checks on the copy
    // below rely on.
    const CharacterSet inverted = set.invertedSet();
    EXPECT_TRUE(inverted.characterIsMember('b'));
    EXPECT_FALSE(inverted.characterIsMember('a'));
    // The inverse reaches beyond the basic plane: 0x1F600 was never added, so it is a member here.
    EXPECT_TRUE(inverted.longCharacterIsMember(0x1F600));
    // Copies are independent.
    CharacterSet copy = set;
    copy.addCharactersInString(u"b");
    // 'b' was removed from the first set above, so it could reappear there only if the two shared
    // storage.
    EXPECT_FALSE(set.characterIsMember('b'));
    EXPECT_TRUE(CharacterSet::letterCharacterSet().isSupersetOfSet(CharacterSet::lowercaseLetterCharacterSet()));
}

TEST(CharacterSet, SplitsAndTrimsByCodePoint) {
    const auto ws = CharacterSet::whitespaceAndNewlineCharacterSet();
    // Only the ends are trimmed: four members go at the front and two at the back, while the space
    // between a and b stays.
    EXPECT_EQ(String(u" \t\u2028 a b\u00A0\n").stringByTrimmingCharactersInSet(ws), String(u"a b"));
    // A string made only of members trims to the empty string.
    EXPECT_EQ(String(u" \n ").stringByTrimmingCharactersInSet(ws), String());
    const auto emoji = CharacterSet::characterSetWithCharactersInString(u"😀");
    // Both units of each pair must go together; a leftover surrogate would make the result differ
    // from "x".
    EXPECT_EQ(String(u"😀x😀").stringByTrimmingCharactersInSet(emoji), String(u"x"));
    // Separators stand at 1, 3 and 4, giving "a", "b", "" and "c": two in a row leave an empty
    // part between them.
    const auto parts = String(u"a,b;;c").componentsSeparatedByCharactersInSet(
        CharacterSet::characterSetWithCharactersInString(u",;"));
    // This has to stop the test on failure, since the next lines index the parts.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[2], String());
    EXPECT_EQ(parts[3], String(u"c"));
}

// The single code point properties draw the lines the reading-ease figures
// rely on: marks are no letters, a no-break space is white space, and the
// lowercase mapping is one to one (sharp s stays itself).
TEST(CharacterProperties, ClassifyAndLowerOneCodePoint) {
    struct Row {
        char32_t codePoint;
        bool letter, letterOrDigit, whiteSpace;
        char32_t lower;
    };
    // U+0130 shows the one-to-one mapping: its full lowercase form is i plus a combining dot, but
    // a single code point can only return i. The combining acute is no letter here although
    // letterCharacterSet contains it, so the two letter tests are not interchangeable.
    const Row rows[] = {
        {U'a', true, true, false, U'a'},
        {U'\u00C4', true, true, false, U'\u00E4'},
        {U'\u00DF', true, true, false, U'\u00DF'},
        {U'\u0130', true, true, false, U'i'},
        {U'7', false, true, false, U'7'},
        {U'\u0663', false, true, false, U'\u0663'},  // Arabic-Indic three
        {U'\u2167', false, false, false, U'\u2177'},  // Roman eight: a number, not a decimal digit
        {U'\u0301', false, false, false, U'\u0301'},  // combining acute
        {U'\u00A0', false, false, true, U'\u00A0'},
        {U'\u2028', false, false, true, U'\u2028'},
        {U'\t', false, false, true, U'\t'},
        {U'\U00010400', true, true, false, U'\U00010428'},  // Deseret, beyond the basic plane
        {U'-', false, false, false, U'-'},
    };
    for (const Row& row : rows) {
        // The cast gives the trace a plain integer, because C++20 deletes streaming a char32_t to
        // a narrow stream.
        SCOPED_TRACE(static_cast<std::uint32_t>(row.codePoint));
        EXPECT_EQ(ns::unicode::isLetter(row.codePoint), row.letter);
        EXPECT_EQ(ns::unicode::isLetterOrDigit(row.codePoint), row.letterOrDigit);
        EXPECT_EQ(ns::unicode::isWhiteSpace(row.codePoint), row.whiteSpace);
        // Lowercasing does not depend on the letter test: U+2167 is no letter, yet it maps to
        // U+2177.
        EXPECT_EQ(ns::unicode::simpleLowercase(row.codePoint), row.lower);
    }
}
