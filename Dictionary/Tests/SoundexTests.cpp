/*
 * Checks the sound codes of words, both as text such as "r163" and as the number made of its
 * digits. A table drives the main test: each row is coded in both forms by the same coder, with
 * the census option on or off. Further tests cover other code lengths and the log that the debug
 * option writes, stage by stage.
 */
#include "Dictionary/WordFiles/VLNSoundexCoder.hpp"

#include "Platform/Testing/PlatformTest.hpp"

namespace {

class SoundexTests : public ns::testing::PlatformTest {};

// The number is the code without its letter, so "a000" gives 0. A word without a code gives -1,
// which keeps the two cases apart.
struct SoundexCase {
    const char* word;
    bool census;
    const char* code;  // nullptr: no code
    int number;
};

// The census rows show what that option turns off: "Phillip" and "Pfister" start with the sound f
// otherwise, but keep their written p in census mode. The digits are the same either way. A text
// of several words gets one code.
constexpr SoundexCase kCases[] = {
    {"Robert", false, "r163", 163},   {"Rupert", false, "r163", 163},  {"Tymczak", false, "t522", 522},
    {"Honeyman", false, "h555", 555}, {"Müller", false, "m460", 460},  {"apple", false, "a400", 400},
    {"ample", false, "a140", 140},    {"Phillip", false, "f410", 410}, {"Phillip", true, "p410", 410},
    {"Pfister", false, "f236", 236},  {"Pfister", true, "p236", 236},  {"Psalm", false, "s450", 450},
    {"a", false, "a000", 0},          {"12", false, nullptr, -1},      {"", false, nullptr, -1},
    {"Ødegaard", false, "o263", 263}, {"of the world", false, "o364", 364},
};

TEST_F(SoundexTests, CodesAndNumbers) {
    const VLNSoundexCoder coder(u"en_US");
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.word) + (c.census ? " census" : ""));
        const auto code = coder.getSoundexString_withLength_censusOption_debug(ns::String(c.word), 4, c.census, false);
        if (c.code) {
            // Stops the test here if there is no code, since the next line reads through it.
            ASSERT_TRUE(code);
            EXPECT_EQ(code->UTF8String(), c.code);
        } else {
            EXPECT_FALSE(code);
        }
        EXPECT_EQ(coder.getSoundex_withLength_censusOption_debug(ns::String(c.word), 4, c.census, false), c.number);
    }
    // The short form stands for length 4 without census.
    EXPECT_EQ(coder.getSoundex_debug(u"Robert", false), 163);
}

// "Robert" has the code r163: length 6 fills it with zeros and length 2 cuts it. In census mode
// the 6 is ignored and the code keeps its four characters.
TEST_F(SoundexTests, LengthPadsAndCutsExceptInCensusMode) {
    const VLNSoundexCoder coder(u"en_US");
    EXPECT_EQ(*coder.getSoundexString_withLength_censusOption_debug(u"Robert", 6, false, false), u"r16300");
    EXPECT_EQ(*coder.getSoundexString_withLength_censusOption_debug(u"Robert", 2, false, false), u"r1");
    EXPECT_EQ(*coder.getSoundexString_withLength_censusOption_debug(u"Robert", 6, true, false), u"r163");
}

TEST_F(SoundexTests, DebugLogsEveryStage) {
    const VLNSoundexCoder coder(u"de_DE");
    EXPECT_EQ(coder.getSoundex_withLength_censusOption_debug(u"Müller", 4, false, true), 460);
    // Compared line by line, so a changed stage, order or wording shows here. The digits 504406
    // lose the doubled 4, then the zeros, leaving 546. The first digit belongs to the m and gives
    // way to it, and 46 is filled up to "m460".
    EXPECT_EQ(log().lines(), (std::vector<std::string>{
                                 "Soundex: folding <Müller> => <muller>\n",
                                 "Soundex: delete non-alpha => <muller>\n",
                                 "Soundex: trimmed => <muller>\n",
                                 "Soundex: non-census improvements => <muller>\n",
                                 "Soundex: replace w/h at first position => <muller>\n",
                                 "Soundex: soundex replacement => <504406>\n",
                                 "Soundex: remove repeating numbers => <50406>\n",
                                 "Soundex: squeeze spaces & zeros => <546>\n",
                                 "getSoundexString <Müller> = <m460>\n",
                                 "getSoundex: <Müller> = 460",
                             }));
}

}  // namespace
