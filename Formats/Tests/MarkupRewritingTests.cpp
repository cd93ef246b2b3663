// The exact search of the markup rewrites, which skips ahead eight places at
// a time, against the library's search: texts and needles of a few tag
// characters, so that near misses, overlaps and matches at the ends abound.
#include "Formats/Converters/MarkupRewriting.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(MarkupRewritingTest, FindsWhatTheLibrarysSearchFinds) {
    constexpr std::u16string_view kAlphabet = u"<w:p>/\u00E9";
    std::mt19937 random(11);
    auto make = [&](std::size_t length) {
        std::u16string text;
        for (std::size_t i = 0; i < length; ++i) text.push_back(kAlphabet[random() % kAlphabet.size()]);
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::u16string text = make(random() % 70);
        // Needles taken from the text (found) and made up (mostly not).
        std::u16string needle = make(1 + random() % 6);
        if (round % 2 == 0 && text.size() > 2) {
            const std::size_t at = random() % (text.size() - 1);
            needle = text.substr(at, 1 + random() % std::min<std::size_t>(6, text.size() - at));
        }
        for (std::size_t from = 0; from <= text.size() + 1; ++from) {
            ASSERT_EQ(MarkupRewriting::find(text, needle, from), std::u16string_view(text).find(needle, from))
                << "round " << round << ", from " << from;
        }
    }
    EXPECT_EQ(MarkupRewriting::find(u"abc", u"", 3), 3u);
    EXPECT_EQ(MarkupRewriting::find(u"abc", u"", 4), std::u16string_view::npos);
    EXPECT_EQ(MarkupRewriting::replaceAll(u"<w:p>a</w:p><w:p>b</w:p>", u"</w:p>", u"\n"), u"<w:p>a\n<w:p>b\n");
}

}  // namespace
