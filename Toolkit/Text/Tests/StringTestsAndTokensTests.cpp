/*
 * Pins down the string helpers, partly by tables and partly by single calls: case and character
 * tests, language guessing, cutting by character set, entities and percent escapes, splitting into
 * tokens, and names made fit for display. Results come back as new values, except that
 * replaceAllCharactersOfSet_With changes the mutable string passed to it. Splitting and entity
 * encoding work on UTF-16 units, so an emoji shows up there as two surrogates. The percent-escape
 * test also checks what is logged, so its capture has to exist before the call that writes.
 */
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/Printers.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Display.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"

#include <gtest/gtest.h>

using namespace NSString_NYXAdditions;
using ns::CharacterSet;

TEST(StringTests, CaseTests) {
    struct Row {
        const char16_t* text;
        bool capitalized, strict, lower, upper, natural;
    };
    // The answers are independent, and several may hold at once: "1st" is capitalized, strict and
    // lower. The strict test also refuses a capital after the first character, which tells "Word"
    // from "WORD". Empty text fails the first four tests but counts as natural.
    const Row rows[] = {
        {u"", false, false, false, false, true},
        {u"a", false, false, true, false, true},
        {u"Word", true, true, false, false, true},
        {u"WORD", true, false, false, true, true},
        {u"wOrd", false, false, false, false, false},  // capital inside a lower-case word
        {u"WoRd", true, false, false, false, false},
        {u"1st", true, true, true, false, true},        // a digit counts as capitalised
        {u"Élan", true, true, false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ns::String(row.text).UTF8String());
        EXPECT_EQ(isCapitalized(row.text), row.capitalized);
        EXPECT_EQ(isCapitalizedStrict(row.text), row.strict);
        EXPECT_EQ(isLowercase(row.text), row.lower);
        EXPECT_EQ(isUppercase(row.text), row.upper);
        EXPECT_EQ(isNaturalCase(row.text), row.natural);
    }
}

TEST(StringTests, CharacterClassAndNaturalTests) {
    const auto letters = CharacterSet::letterCharacterSet();
    // Empty text passes a test on all characters, since none breaks the rule, and fails the test
    // for at least one.
    EXPECT_TRUE(consistsOfCharacters(u"", letters));
    EXPECT_TRUE(consistsOfCharacters(u"abcé", letters));
    EXPECT_FALSE(consistsOfCharacters(u"ab c", letters));
    EXPECT_TRUE(containsCharacterOfSet(u"ab c", CharacterSet::whitespaceCharacterSet()));
    EXPECT_FALSE(containsCharacterOfSet(u"", letters));

    struct Row { const char16_t* text; bool allowDiacritics; bool natural; };
    const Row rows[] = {
        {u"it's a well-known phrase", false, true},
        {u"café", false, false},     // the accent passes only when diacritics are allowed
        {u"café", true, true},
        {u"ＡＢＣ", false, true},     // width folds away
        {u"route 66", true, false},  // a digit never passes
        {u"l’été", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ns::String(row.text).UTF8String());
        EXPECT_EQ(isNaturalPhrase_allowDiacritics(row.text, nullptr, row.allowDiacritics), row.natural);
    }
    const auto digits = CharacterSet::decimalDigitCharacterSet();
    EXPECT_TRUE(isNaturalPhrase_allowDiacritics(u"a-b", &digits, false));

    // A word is narrower than a phrase: a blank rules it out, and so does having no characters at
    // all, although the apostrophe is still accepted.
    EXPECT_TRUE(isNaturalWord(u"don't"));
    EXPECT_FALSE(isNaturalWord(u"two words"));
    EXPECT_FALSE(isNaturalWord(u""));
}

TEST(StringTests, LanguageGuess) {
    // The same German sentence is asked under both codes, so a guess that agreed to everything
    // would fail.
    EXPECT_TRUE(isLanguage(u"Die Straße war nass, und wir gingen schnell nach Hause.", u"de"));
    EXPECT_FALSE(isLanguage(u"Die Straße war nass, und wir gingen schnell nach Hause.", u"en"));
    EXPECT_TRUE(isLanguage(u"The street was wet and we walked home quickly.", u"en"));
    EXPECT_FALSE(isLanguage(u"", u"en"));
}

TEST(StringTests, SubstringsBySets) {
    const auto blanks = CharacterSet::whitespaceCharacterSet();
    // An index past the end is cut to the length: 9 on three characters gives all three.
    EXPECT_EQ(safeSubstringToIndex(u"abc", 2), ns::String(u"ab"));
    EXPECT_EQ(safeSubstringToIndex(u"abc", 9), ns::String(u"abc"));
    // The run begins exactly at the index, so from 1 it takes two tabs and a space. If the
    // character there is not in the set, or the index equals the length, the result is empty.
    EXPECT_EQ(substringFrom_whileCharactersOfSet(u"a\t\t b", 1, blanks), ns::String(u"\t\t "));
    EXPECT_EQ(substringFrom_whileCharactersOfSet(u"ab", 1, blanks), ns::String());
    EXPECT_EQ(substringFrom_whileCharactersOfSet(u"ab", 2, blanks), ns::String());
    // Cuts before the first character of the set; if there is none, the whole text comes back.
    EXPECT_EQ(substringToCharacterOfSet(u"key: value", CharacterSet::punctuationCharacterSet()), ns::String(u"key"));
    EXPECT_EQ(substringToCharacterOfSet(u"plain", blanks), ns::String(u"plain"));
    EXPECT_EQ(substringToTrailingCharactersOfSet(u"text \t\n ", CharacterSet::whitespaceAndNewlineCharacterSet()),
              ns::String(u"text"));
    EXPECT_EQ(substringToTrailingCharactersOfSet(u"text \n", blanks), ns::String(u"text \n"));  // stops at the line break
    // The characters come out in code order, not in the order they were given, and the emoji,
    // which lies beyond 16 bits, is left out.
    EXPECT_EQ(stringFromCharacterSet(CharacterSet::characterSetWithCharactersInString(u"ca😀b")), ns::String(u"abc"));
    EXPECT_EQ(pathRelativeToDocuments(u"/home/u/Documents/Notes/a.txt"), ns::String(u"Notes/a.txt"));
    EXPECT_EQ(pathRelativeToDocuments(u"/tmp/a.txt"), ns::String(u"/tmp/a.txt"));
}

TEST(StringTests, EntitiesAndEscapes) {
    // Every UTF-16 unit becomes a hexadecimal entity, plain letters included, so the emoji yields
    // d83d and de00 and not one entity for its code point.
    EXPECT_EQ(stringByEncodingHTMLEntities(u"é"), ns::String(u"&#xe9;"));
    EXPECT_EQ(stringByEncodingHTMLEntities(u"a😀"), ns::String(u"&#x61;&#xd83d;&#xde00;"));
    EXPECT_EQ(stringByAddingPercentEscapesUsingEncodingDeprecated(u"a b", ns::UTF8StringEncoding), ns::String(u"a%20b"));
    EXPECT_EQ(stringByReplacingPercentEscapesUsingEncodingDeprecated(u"a%20b", ns::UTF8StringEncoding),
              ns::String(u"a b"));

    // The byte FC cannot occur in UTF-8 but is "ü" in Latin-1, so this text forces the second
    // reading and its log lines.
    ns::testing::LogCapture log;
    // Not UTF-8: logged, then read in the given encoding.
    EXPECT_EQ(stringByReplacingPercentEscapesUsingEncodingDeprecated(u"gr%FCn", ns::ISOLatin1StringEncoding),
              ns::String(u"grün"));
    const auto lines = log.lines();
    // Asserted, not just expected, because the lines are indexed next and a shorter log would be
    // read past its end.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "### !!! ###");
    EXPECT_EQ(lines[1], "           stringByRemovingPercentEncoding is nil!");
    EXPECT_EQ(lines[2], "           str: gr%FCn");
    EXPECT_EQ(lines[3], "### !!! ###");
}

TEST(Tokenising, CharactersWordsAndFields) {
    // Three visible characters give four tokens, because the emoji is split into halves that are
    // not valid text on their own. With true passed, "A" comes out in lower case.
    EXPECT_EQ(tokenizeCharacters(u"Aé😀", true),
              (std::vector<ns::String>{u"a", u"é", std::u16string(1, 0xD83D), std::u16string(1, 0xDE00)}));
    EXPECT_EQ(tokenizeWordsKeepSeparators(u"One, two  three.", false),
              (std::vector<ns::String>{u"One", u"two", u"three"}));
    const ns::String text = u"  One, two  three.";
    const auto pieces = tokenizeWordsKeepSeparators(text, true);
    EXPECT_EQ(pieces, (std::vector<ns::String>{u"One, ", u"two  ", u"three."}));
    // Joining the pieces must restore the text after its leading blanks, which proves that no
    // separator is lost or doubled.
    ns::String joined = ns::String::componentsJoinedByString(pieces, u"");
    EXPECT_EQ(ns::String(u"  ").stringByAppendingString(joined), text);  // the leading blanks belong to no word
    EXPECT_EQ(tokenizeWordsKeepSeparators(u"", true), std::vector<ns::String>{});

    // Fields are trimmed, line break included. The two commas enclose an empty field, which is
    // dropped with false and kept with true.
    EXPECT_EQ(tokenizeTrimmedWithSeparator_allowEmpty(u" a ,, b\n", u",", false), (std::vector<ns::String>{u"a", u"b"}));
    EXPECT_EQ(tokenizeTrimmedWithSeparator_allowEmpty(u" a ,, b\n", u",", true),
              (std::vector<ns::String>{u"a", u"", u"b"}));

    // Each tab is replaced on its own, so the two in a row become four blanks.
    ns::MutableString tabs(u"a\tb\t\tc");
    NSMutableString_NYXAdditions::replaceAllCharactersOfSet_With(
        tabs, CharacterSet::characterSetWithCharactersInString(u"\t"), u"  ");
    EXPECT_EQ(tabs, ns::String(u"a  b    c"));
    ns::MutableString self(u"aa");  // a replacement in the set cannot loop
    NSMutableString_NYXAdditions::replaceAllCharactersOfSet_With(
        self, CharacterSet::characterSetWithCharactersInString(u"a"), u"ab");
    EXPECT_EQ(self, ns::String(u"abab"));
}

// Names from outside as every command and log line shows them: nothing that
// moves the terminal, starts a line or turns the text around gets through.
TEST(StringTests, DisplaySafeNamesKeepOneLineAndTheirDirection) {
    struct Row {
        const char16_t* name;
        const char16_t* shown;
    };
    // Two treatments: a control character or a line or paragraph separator becomes one U+FFFD, so
    // its place stays visible, while direction marks, overrides and isolates vanish with nothing
    // in their place. Letters and dashes beyond ASCII pass unchanged.
    const Row rows[] = {
        {u"Notes 2024.txt", u"Notes 2024.txt"},
        {u"\u00dcber \u2013 \u011f\u00fc\u00e7 \u65e5\u672c.txt", u"\u00dcber \u2013 \u011f\u00fc\u00e7 \u65e5\u672c.txt"},
        {u"\u001b[2Jwiped.txt", u"\uFFFD[2Jwiped.txt"},  // a terminal escape
        {u"a\u009b31mred", u"a\uFFFD31mred"},             // the one-character CSI
        {u"line\nforged: ok", u"line\uFFFDforged: ok"},
        {u"cr\rtab\tdel\u007f", u"cr\uFFFDtab\uFFFDdel\uFFFD"},
        {u"para\u2029sep\u2028x", u"para\uFFFDsep\uFFFDx"},
        {u"invoice\u202Etxt.exe", u"invoicetxt.exe"},  // right-to-left override
        {u"\u2066iso\u2069\u200Fmark\u200E\u061C", u"isomark"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(displaySafeString(ns::String(row.name)), ns::String(row.shown)) << ns::String(row.name).UTF8String();
    }
    // EF BF BD is U+FFFD in UTF-8. The literal is broken in two because a hex escape swallows
    // every hex digit after it, and "b" is one.
    EXPECT_EQ(displaySafeUTF8("a\nb"), "a\xEF\xBF\xBD" "b");
}
