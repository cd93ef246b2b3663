/*
 * Tests token insertion and syllable splitting, first against a small word table and then against
 * the platform's hyphenator. The fixture installs the table as the hyphenation source before each
 * of its tests and passes null afterwards; the last test uses no fixture and relies on that reset.
 * A source answers whether it serves a locale and where the nearest point before an index lies.
 */
#include "Platform/Testing/Printers.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Hyphenation.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace NSString_NYXAdditions;
using ns::Locale;
using ns::String;

namespace {

// A table of words and their hyphenation points, offered for "de" only, so the
// token and syllable rules are tested apart from any pattern file.
class TableHyphenation final : public HyphenationSource {
public:
    // Compares the language alone, so de_DE is served and ja_JP isn't.
    bool isOfferedForLocale(const Locale& locale) const override { return locale.languageCode() == String(u"de"); }
    // Gives the greatest point strictly before `index` in the word that holds the character before
    // it. For "Donaudampfschiff" at 0, index 16 gives 10, then 10 gives 5, 5 gives 2, and 2 gives
    // NotFound, so feeding each answer back in visits every point from the end.
    ns::Integer locationBeforeIndex(const String& text, ns::Integer index, ns::Range limit,
                                    const Locale&) const override {
        // Words are runs of ASCII and German letters.
        auto isLetter = [&](ns::Integer at) {
            const char16_t c = text.utf16()[static_cast<size_t>(at)];
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || String(u"äöüÄÖÜßéÉ").utf16().find(c) != std::u16string::npos;
        };
        // The limit is tested first, which keeps `index - 1` inside the range before a character
        // is read.
        if (index <= limit.location || !isLetter(index - 1)) return ns::NotFound;
        ns::Integer start = index - 1;
        while (start > limit.location && isLetter(start - 1)) --start;
        // The word is followed past `index` as well, because the table is keyed by whole words.
        ns::Integer end = index;
        while (end < limit.max() && isLetter(end)) ++end;
        auto hit = points_.find(text.substringWithRange({start, end - start}).lowercaseString());
        if (hit == points_.end()) return ns::NotFound;
        ns::Integer best = ns::NotFound;
        for (ns::Integer p : hit->second) {
            // The points are listed in ascending order, so the last one that passes is the
            // nearest.
            if (start + p < index) best = start + p;
        }
        return best;
    }

private:
    // Keys are lower case to match the lowered lookup above; values are offsets from the start of
    // the word, so {2, 4} splits "kapitän" into ka, pi and tän.
    std::map<String, std::vector<ns::Integer>> points_ = {
        {u"donaudampfschiff", {2, 5, 10}},
        {u"kapitän", {2, 4}},
        {u"ölfass", {2}},
        {u"élan", {1}},
    };
};

class Hyphenation : public testing::Test {
protected:
    void SetUp() override { setHyphenationSource(std::make_shared<TableHyphenation>()); }
    void TearDown() override { setHyphenationSource(nullptr); }
    const Locale german{u"de_DE"};
    const Locale japanese{u"ja_JP"};
};

}  // namespace

TEST_F(Hyphenation, InsertsTokenAtEveryPoint) {
    EXPECT_TRUE(canHyphenateStringWithLocale(german));
    EXPECT_FALSE(canHyphenateStringWithLocale(japanese));
    EXPECT_EQ(hyphenateStringWithLocale_withToken(u"Donaudampfschiff", german, u"-"), String(u"Do-nau-dampf-schiff"));
    // "Der" isn't in the table and passes through unchanged, as does the blank.
    EXPECT_EQ(hyphenateStringWithLocale_withToken(u"Der Kapitän", german, u"•"), String(u"Der Ka•pi•tän"));
    EXPECT_EQ(hyphenateStringWithLocale_withToken(u"", german, u"-"), String());
    // Nil means the locale can't be hyphenated, which differs from the empty string that an empty
    // text gives.
    EXPECT_EQ(hyphenateStringWithLocale_withToken(u"Kapitän", japanese, u"-"), std::nullopt);
}

TEST_F(Hyphenation, SeparatesSyllablesAcrossGapsAndHyphens) {
    using Parts = std::vector<String>;
    EXPECT_EQ(separatedByHyphenationWithLocale_withAllowedCharacters(u"Kapitän-Donaudampfschiff", german, nullptr),
              (Parts{u"Ka", u"pi", u"tän", u"Do", u"nau", u"dampf", u"schiff"}));
    // Blanks and commas separate words like the hyphen above, and runs of them or blanks at either
    // end leave no empty parts.
    EXPECT_EQ(separatedByHyphenationWithLocale_withAllowedCharacters(u"  Ölfass, Kapitän ", german, nullptr),
              (Parts{u"Öl", u"fass", u"Ka", u"pi", u"tän"}));
    EXPECT_EQ(separatedByHyphenationWithLocale_withAllowedCharacters(u"Kapitän", japanese, nullptr), std::nullopt);

    // With allowed characters, syllables outside them are folded, or the answer is nil.
    auto ascii = ns::CharacterSet::characterSetWithRange({'a', 26});
    // "Ka" and "tän" hold characters outside a to z and are folded to "ka" and "tan"; "pi" already
    // fits.
    EXPECT_EQ(separatedByHyphenationWithLocale_withAllowedCharacters(u"Kapitän", german, &ascii),
              (Parts{u"ka", u"pi", u"tan"}));
    auto digits = ns::CharacterSet::decimalDigitCharacterSet();
    // Folding can't turn letters into digits, so the whole answer is nil and not a partial list.
    EXPECT_EQ(separatedByHyphenationWithLocale_withAllowedCharacters(u"Kapitän", german, &digits), std::nullopt);
}

// With the platform's hyphenator and the installed English patterns.
TEST(HyphenationWithPatterns, SyllablesOfACompoundWithInstalledPatterns) {
    const Locale english(u"en_US");
    ASSERT_TRUE(canHyphenateStringWithLocale(english));
    EXPECT_EQ(hyphenateStringWithLocale_withToken(u"hyphenation", english, u"-"), String(u"hy-phen-ation"));
    EXPECT_EQ(separatedByHyphenationWithLocale_withAllowedCharacters(u"hyphenation-computer", english, nullptr),
              (std::vector<String>{u"hy", u"phen", u"ation", u"com", u"puter"}));
    EXPECT_EQ(separatedByHyphenationWithLocale_withAllowedCharacters(u"word", Locale(u"xx_YY"), nullptr), std::nullopt);
}
