#include "Platform/Testing/Printers.hpp"
#include "Toolkit/Text/NYXFuzzy.hpp"

#include <gtest/gtest.h>

using ns::String;

TEST(NYXFuzzy, ScoresSharedNGrams) {
    struct Row { const char16_t* a; const char16_t* b; double expected; };
    const Row rows[] = {
        {u"abcdefghij", u"abcdefghij", 100.0},  // identical, no repeated trigram
        {u"abc", u"xyz", 0.0},                  // nothing shared
        {u"well-known", u"wellknown", 100.0},   // the hyphen is ignored
        {u"", u"", 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(String(row.a).UTF8String() + " / " + String(row.b).UTF8String());
        EXPECT_DOUBLE_EQ(NYXFuzzy::fuzzyCompare_withString_lowerOption_languageFolding(row.a, row.b, false, std::nullopt),
                         row.expected);
    }
    const double near = NYXFuzzy::fuzzyCompare_withString_lowerOption_languageFolding(u"hausboot", u"hausbot", true,
                                                                                       std::nullopt);
    EXPECT_GT(near, 50.0);
    EXPECT_LT(near, 100.0);
}

TEST(NYXFuzzy, SoundAlikeFoldingsOfEachLanguage) {
    struct Row { String (*fold)(const String&); const char16_t* word; const char16_t* folded; };
    const Row rows[] = {
        {NYXFuzzy::fuzzyFoldingDE, u"philosophie", u"filosofi"},
        {NYXFuzzy::fuzzyFoldingDE, u"schiff", u"__if"},
        {NYXFuzzy::fuzzyFoldingDE, u"straße", u"strase"},  // "ß" → "s" before folding
        {NYXFuzzy::fuzzyFoldingDE, u"müller", u"muiller"}, // "ü" → "ui" before the accent would fold away
        {NYXFuzzy::fuzzyFoldingEN, u"night", u"niwt"},
        {NYXFuzzy::fuzzyFoldingEN, u"school", u"sko__l"},  // later pairs see earlier results
        {NYXFuzzy::fuzzyFoldingFR, u"château", u"kato"},
        {NYXFuzzy::fuzzyFoldingFR, u"guerre", u"gerre"},   // "gu" is parked so "g" → "j" leaves it
        {NYXFuzzy::fuzzyFoldingFR, u"oiseau", u"waso"},
        {NYXFuzzy::fuzzyFoldingES, u"niño", u"nincho"},
        {NYXFuzzy::fuzzyFoldingES, u"hierro", u"cherro"},
        {NYXFuzzy::fuzzyFoldingES, u"queso", u"keso"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(String(row.word).UTF8String());
        EXPECT_EQ(row.fold(row.word), String(row.folded));
    }
}

TEST(NYXFuzzy, PreparedComparisonFoldsByLanguage) {
    NYXFuzzy fuzzy;
    EXPECT_EQ(fuzzy.pFastFuzzyString(), std::nullopt);
    EXPECT_DOUBLE_EQ(fuzzy.fastFuzzyCompare(u"anything"), 0.0);

    fuzzy.fastFuzzyComparePrepare_languageFolding(u"Philosophie", String(u"de_AT"));  // "de" plus a region
    EXPECT_EQ(fuzzy.pFastFuzzyStringCompare(), String(u"philosophie"));
    EXPECT_EQ(fuzzy.pFastFuzzyStringFolded(), String(u"filosofi"));
    EXPECT_EQ(fuzzy.pFastFuzzyLanguage(), String(u"de_AT"));
    EXPECT_DOUBLE_EQ(fuzzy.fastFuzzyCompare(u"Filosofi"), 100.0);
    // Only one of them capitalised: the score drops by one hundredth of itself.
    EXPECT_NEAR(fuzzy.fastFuzzyCompare(u"filosofi"), 100.0 - 100.0 * static_cast<double>(0.01f), 1e-9);

    // A candidate whose folded form is that short is compared unfolded.
    EXPECT_DOUBLE_EQ(fuzzy.fastFuzzyCompare(u"Phi"),
                     NYXFuzzy::fuzzyCompare_withString_lowerOption_languageFolding(u"Philosophie", u"Phi", true,
                                                                                   std::nullopt));
    EXPECT_GT(fuzzy.fastFuzzyCompare(u"Phi"), 0.0);

    // A folded form of two characters or fewer is not used.
    fuzzy.fastFuzzyComparePrepare_languageFolding(u"Hh", std::nullopt);
    EXPECT_EQ(fuzzy.pFastFuzzyLanguage(), String());
    fuzzy.fastFuzzyComparePrepare_languageFolding(u"ah", String(u"de"));
    EXPECT_EQ(fuzzy.pFastFuzzyStringFolded(), std::nullopt);

    // Another language folds only case, diacritics and width.
    EXPECT_DOUBLE_EQ(NYXFuzzy::fuzzyCompare_withString_lowerOption_languageFolding(u"Crème", u"creme", false,
                                                                                   String(u"it")),
                     100.0 - 100.0 * static_cast<double>(0.01f));
}

// Candidates' folded forms are kept between comparisons, per language: a
// word compared under one language's rules and then another scores as the
// one-shot comparison does under each, however often it is asked.
TEST(NYXFuzzy, KeptFoldedFormsBelongToTheirLanguage) {
    const struct {
        const char16_t* reference;
        const char16_t* language;
        const char16_t* candidate;
    } rows[] = {
        {u"Filosofie", u"de", u"Philosophie"}, {u"Filosofie", u"en", u"Philosophie"},
        {u"schule", u"de", u"shule"},          {u"schule", u"en", u"shule"},
        {u"Haus", u"fr", u"house"},            {u"Haus", u"de", u"house"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& row : rows) {
            SCOPED_TRACE(String(row.candidate).UTF8String() + " in " + String(row.language).UTF8String());
            NYXFuzzy fuzzy;
            fuzzy.fastFuzzyComparePrepare_languageFolding(row.reference, String(row.language));
            EXPECT_DOUBLE_EQ(fuzzy.fastFuzzyCompare(row.candidate),
                             NYXFuzzy::fuzzyCompare_withString_lowerOption_languageFolding(row.reference, row.candidate,
                                                                                           true, String(row.language)));
        }
    }
    NYXFuzzy german, english;
    german.fastFuzzyComparePrepare_languageFolding(u"schule", String(u"de"));
    english.fastFuzzyComparePrepare_languageFolding(u"schule", String(u"en"));
    EXPECT_NE(german.fastFuzzyCompare(u"shule"), english.fastFuzzyCompare(u"shule"));
}

// The bound decides which database rows a correction never builds: it must
// never fall below the score, in any folding and for shorter, equal and
// longer candidates. A matcher prepared again for another word bounds as a
// new one does (nothing of the word before stays).
TEST(NYXFuzzy, TheBoundIsNeverBelowTheScore) {
    const char16_t* words[] = {u"house",  u"hosue",   u"Haus",      u"Häuser",   u"philosophy", u"Filosofie",
                               u"a",      u"ab",      u"well-known", u"schule",  u"coeur",      u"cœur",
                               u"Straße", u"strasse", u"beautiful", u"beatiful", u"xyz",        u"accommodation"};
    NYXFuzzy preparedAgain;
    for (const char16_t* language : {u"en_US", u"de_DE", u"fr_FR", u"es_ES", u"it_IT", u""}) {
        for (const char16_t* reference : words) {
            NYXFuzzy fuzzy;
            fuzzy.fastFuzzyComparePrepare_languageFolding(reference, String(language));
            preparedAgain.fastFuzzyComparePrepare_languageFolding(reference, String(language));
            for (const char16_t* candidate : words) {
                SCOPED_TRACE(String(reference).UTF8String() + " / " + String(candidate).UTF8String() + " in " +
                             String(language).UTF8String());
                const NYXFuzzyForms forms = NYXFuzzy::candidateFormsOf(candidate, String(language));
                const double bound = fuzzy.fastFuzzyCompareBound(
                    forms.compare.utf16(), forms.folded ? std::u16string_view(forms.folded->utf16()) : std::u16string_view());
                EXPECT_GE(bound, fuzzy.fastFuzzyCompare(candidate));
                EXPECT_EQ(preparedAgain.fastFuzzyCompareBound(
                              forms.compare.utf16(),
                              forms.folded ? std::u16string_view(forms.folded->utf16()) : std::u16string_view()),
                          bound);
            }
        }
    }
}

// A candidate whose forms are at hand (a word database's index keeps them)
// is rated as one whose forms are looked up or folded, in every folding.
TEST(NYXFuzzy, FormsAtHandRateAsTheWordItself) {
    const char16_t* words[] = {u"house", u"hosue", u"Haus", u"Häuser", u"philosophy", u"Filosofie", u"a",
                               u"ab",    u"well-known", u"schule", u"cœur", u"Straße", u"strasse", u"XYZ"};
    for (const char16_t* language : {u"en_US", u"de_DE", u"fr_FR", u"es_ES", u"it_IT", u""}) {
        for (const char16_t* reference : words) {
            NYXFuzzy fuzzy;
            fuzzy.fastFuzzyComparePrepare_languageFolding(reference, String(language));
            for (const char16_t* candidate : words) {
                SCOPED_TRACE(String(reference).UTF8String() + " / " + String(candidate).UTF8String() + " in " +
                             String(language).UTF8String());
                const NYXFuzzyForms forms = NYXFuzzy::candidateFormsOf(candidate, String(language));
                EXPECT_EQ(fuzzy.fastFuzzyCompareWithForms(
                              candidate, forms.compare.utf16(),
                              forms.folded ? std::u16string_view(forms.folded->utf16()) : std::u16string_view()),
                          fuzzy.fastFuzzyCompare(candidate));
            }
        }
    }
}

// A source of ready forms answers for the words it holds in its family;
// other words and other families are folded as before.
TEST(NYXFuzzy, ReadyFormsComeFromTheirSourceOnlyInItsFamily) {
    class Source : public NYXFuzzyFormsSource {
    public:
        const String& foldingFamily() const override { return family_; }
        bool formsOf(const String& word, NYXFuzzyForms& into) const override {
            if (word != u"zzzq") return false;
            into = {u"house", String(u"hase")};
            return true;
        }

    private:
        String family_ = u"en";
    };
    auto source = std::make_shared<Source>();
    NYXFuzzy::addFormsSource(source);
    NYXFuzzy english, german;
    english.fastFuzzyComparePrepare_languageFolding(u"hase", String(u"en_GB"));
    german.fastFuzzyComparePrepare_languageFolding(u"hase", String(u"de_DE"));
    const double ready = english.fastFuzzyCompare(u"zzzq"), folded = german.fastFuzzyCompare(u"zzzq");
    NYXFuzzy::removeFormsSource(source.get());
    EXPECT_GT(ready, 50.0);
    EXPECT_EQ(folded, 0.0);
    EXPECT_EQ(english.fastFuzzyCompare(u"zzzq"), 0.0);
}
