/*
 * Checks capitalising, case mapping, normalising and folding of strings, and how a locale
 * identifier is read. Each test compares a result with the exact text expected, mostly where a
 * simple letter-by-letter mapping would go wrong. The locale test also sets overrides for the
 * current locale and the preferred languages, and has to take them back.
 */
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include "Platform/Testing/Printers.hpp"

#include <gtest/gtest.h>

using namespace ns;

TEST(StringCase, CapitalisesWordsSeparatedOnlyByWhitespace) {
    struct Row { const char16_t* text; const char16_t* expected; };
    // A hyphen or an apostrophe does not start a word, but a tab, a newline and the line separator
    // U+2028 do. Letters after the first are lowered, as in "HELLO wORLD".
    const Row rows[] = {
        {u"hello-world", u"Hello-world"},
        {u"it's", u"It's"},
        {u"o'neill", u"O'neill"},
        {u"HELLO wORLD", u"Hello World"},
        {u"two\twords\nand\u2028more", u"Two\tWords\nAnd\u2028More"},
        {u"éLAN", u"Élan"},
        {u"ǆungla", u"ǅungla"},  // a digraph takes its title-case form
        {u"  lead", u"  Lead"},
        {u"", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(String(row.text).UTF8String());
        EXPECT_EQ(String(row.text).capitalizedString(), String(row.expected));
    }
}

TEST(StringCase, MapsCaseWithLocaleRules) {
    const Locale turkish(u"tr_TR");
    // Turkish pairs i with İ and ı with I, so the same word gives another result than without the
    // locale.
    EXPECT_EQ(String(u"istanbul").uppercaseStringWithLocale(&turkish), String(u"İSTANBUL"));
    EXPECT_EQ(String(u"istanbul").uppercaseString(), String(u"ISTANBUL"));
    EXPECT_EQ(String(u"straße").uppercaseString(), String(u"STRASSE"));  // length changes
    EXPECT_EQ(String(u"ΣΟΦΟΣ").lowercaseString(), String(u"σοφος"));     // final sigma
    EXPECT_EQ(String(u"DIYARBAKIR").lowercaseStringWithLocale(&turkish), String(u"dıyarbakır"));
}

TEST(StringCase, NormalisesAndFolds) {
    const String composed = u"é";
    const String decomposed = u"e\u0301";
    EXPECT_EQ(composed.decomposedStringWithCanonicalMapping(), decomposed);
    EXPECT_EQ(decomposed.precomposedStringWithCanonicalMapping(), composed);
    // The ligature has only a compatibility mapping; canonical normalisation would leave it as it
    // is.
    EXPECT_EQ(String(u"ﬁ").precomposedStringWithCompatibilityMapping(), String(u"fi"));
    EXPECT_EQ(String(u"Crème BRÛLÉE").stringByFoldingWithOptions_locale(CaseInsensitiveSearch, nullptr),
              String(u"crème brûlée"));
    // The options are flags. Ignoring case alone kept the accents above, and adding the second
    // flag removes them.
    EXPECT_EQ(String(u"Crème BRÛLÉE").stringByFoldingWithOptions_locale(
                  CaseInsensitiveSearch | DiacriticInsensitiveSearch, nullptr),
              String(u"creme brulee"));
    EXPECT_EQ(String(u"ＡＢＣ").stringByFoldingWithOptions_locale(WidthInsensitiveSearch, nullptr), String(u"ABC"));
}

TEST(Locale, ReadsIdentifierPartsAndPreferences) {
    const Locale german(u"de-DE");
    EXPECT_EQ(german.localeIdentifier(), String(u"de_DE"));
    EXPECT_EQ(german.languageCode(), String(u"de"));
    EXPECT_EQ(german.countryCode(), String(u"DE"));
    EXPECT_EQ(Locale(u"fr").countryCode(), String());

    Locale::setCurrentLocaleIdentifier(u"es_ES");
    EXPECT_EQ(Locale::currentLocale().localeIdentifier(), String(u"es_ES"));
    // nullopt takes the override back; otherwise es_ES would still be set for the tests that
    // follow.
    Locale::setCurrentLocaleIdentifier(std::nullopt);

    Locale::setPreferredLanguages(std::vector<String>{u"de-DE", u"en"});
    // Language tags keep their hyphen, while a locale identifier is rewritten with an underscore.
    EXPECT_EQ(Locale::preferredLanguages().front(), String(u"de-DE"));
    Locale::setPreferredLanguages(std::nullopt);
    EXPECT_FALSE(Locale::preferredLanguages().empty());
}
