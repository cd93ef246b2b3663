#include "Platform/Services/TextChecker/SoundKey.hpp"

#include "Platform/Services/TextChecker/SpellingWords.hpp"

#include <gtest/gtest.h>

namespace {

std::u32string sound(const char* word) { return svc::englishSound(svc::utf32FromUTF8(word)); }
std::u32string skeleton(const char* word) { return svc::soundSkeleton(sound(word)); }

// Spellings by ear and the words meant: letters that say the same, silent
// letters and doubled ones give one key.
TEST(SoundKeyTests, WordsSpeltByEarSoundAsTheWordMeant) {
    const std::pair<const char*, const char*> cases[] = {
        {"fone", "phone"},          // "ph" says "f", the final "e" is silent
        {"nite", "night"},          // "gh" before a consonant is silent
        {"kwik", "quick"},          // "qu" as "kw", "ck" as "k"
        {"nashun", "nation"},       // "ti" before a vowel says "sh"
        {"sertain", "certain"},     // "c" before "e" says "s"
        {"rong", "wrong"},          // a silent first letter
        {"nolege", "knowledge"},    // "kn", "dge"
        {"ocasion", "occasion"},    // a doubled letter once, "si" before a vowel
        {"skool", "school"},        // "sch" says "sk"
        {"lam", "lamb"},            // a final "mb" says "m"
        {"sine", "sign"},           // "gn" at the end
        {"aksept", "accept"},       // "cc" before "e" says "ks"
    };
    for (const auto& [typed, meant] : cases) EXPECT_EQ(sound(typed), sound(meant)) << typed << " / " << meant;
}

TEST(SoundKeyTests, OtherSoundsStayApart) {
    const std::pair<const char*, const char*> cases[] = {
        {"bat", "pat"}, {"thin", "tin"}, {"ship", "sip"}, {"chip", "kip"}, {"church", "school"}, {"rat", "art"},
    };
    for (const auto& [a, b] : cases) EXPECT_NE(sound(a), sound(b)) << a << " / " << b;
}

// The skeleton keeps the consonants (and a first vowel): vowels heard
// differently still meet there, a missing consonant sound does not.
TEST(SoundKeyTests, TheSkeletonDropsTheVowelsButTheFirst) {
    EXPECT_EQ(sound("photo"), U"FATA");
    EXPECT_EQ(skeleton("photo"), U"FT");
    EXPECT_EQ(skeleton("temproraly"), skeleton("temporarily"));
    EXPECT_EQ(skeleton("seperate"), skeleton("separate"));
    EXPECT_EQ(skeleton("about"), U"ABT");
    EXPECT_NE(skeleton("repition"), skeleton("repetition"));
    EXPECT_EQ(svc::soundDistance(skeleton("repition"), skeleton("repetition")), 1u);
}

TEST(SoundKeyTests, ADistanceCountsSymbolsPutInLeftOutOrReplaced) {
    const struct {
        const char32_t *a, *b;
        size_t distance;
    } cases[] = {
        {U"", U"", 0}, {U"FT", U"FT", 0}, {U"FT", U"", 2}, {U"WNST", U"WTNST", 1}, {U"KT", U"PT", 1}, {U"ABC", U"CBA", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(svc::soundDistance(c.a, c.b), c.distance);
        EXPECT_EQ(svc::soundDistance(c.b, c.a), c.distance);
    }
}

TEST(SoundKeyTests, WordsWithoutLettersAndOtherLanguagesHaveNoSound) {
    EXPECT_TRUE(sound("").empty());
    EXPECT_TRUE(sound("123-'").empty());
    EXPECT_EQ(sound("don't"), sound("dont"));
    EXPECT_TRUE(svc::hasSoundKeys("en_US"));
    EXPECT_TRUE(svc::hasSoundKeys("en_GB"));
    EXPECT_FALSE(svc::hasSoundKeys("de_DE"));
    EXPECT_TRUE(svc::SpellingWords({"Haus"}, "de_DE").sound(U"haus").empty());
    EXPECT_TRUE(svc::SpellingWords({"Haus"}, "de_DE").candidatesBySound(U"hous").empty());
}

}  // namespace
