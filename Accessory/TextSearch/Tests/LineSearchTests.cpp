// A regular expression searched a block of whole lines at a time must find
// what it finds in the whole decoded text, at the same places, or the
// blocks must say that they cannot tell.
#include "Accessory/TextSearch/VLNAccessoryLineSearch.hpp"
#include "Accessory/TextSearch/VLNAccessorySearchPattern.hpp"
#include "Accessory/TextSearch/VLNAccessoryUTF8Search.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

struct Found {
    std::vector<ns::Range> ranges;
    std::vector<std::string> texts;
};

// The search of the whole decoded text, as the search row makes it.
std::optional<Found> wholeTextHits(std::string_view file, const std::string& field, bool caseSensitive) {
    const auto plain = VLNAccessoryUTF8Search::plainText(file);
    if (!plain) return std::nullopt;
    const ns::String text(*ns::utf8::decode(reinterpret_cast<const std::uint8_t*>(plain->data()), plain->size()));
    const auto compiled = VLNAccessorySearchPattern::compile(ns::String(field), {caseSensitive, false});
    const auto hits = VLNAccessorySearchPattern::hits(*compiled.expression, text, false);
    if (hits.failure != VLNAccessorySearchFailure::None) return std::nullopt;
    Found out;
    out.ranges = hits.ranges;
    for (const ns::Range& hit : hits.ranges) out.texts.push_back(text.substringWithRange(hit).UTF8String());
    return out;
}

// The same search over the file read `piece` bytes at a time in blocks of about `block` bytes.
std::optional<Found> blockHits(std::string_view file, const std::string& field, bool caseSensitive, size_t block, size_t piece) {
    const auto compiled = VLNAccessorySearchPattern::compile(ns::String(field), {caseSensitive, false});
    VLNAccessoryLineSearch::Hits search(*compiled.expression);
    Found out;
    size_t at = 0;
    const auto read = [&](char* into, size_t size) {
        const size_t n = std::min({size, piece, file.size() - at});
        std::memcpy(into, file.data() + at, n);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
    };
    const bool answered = VLNAccessoryUTF8Search::plainLinesInBlocks(
        read,
        [&](std::string_view lines, bool last) {
            if (!last) {
                EXPECT_TRUE(lines.ends_with('\n'));
            }
            const ns::String text(*ns::utf8::decode(reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()));
            return search.add(text, last, [&](ns::Range hit, ns::Range inBlock) {
                out.ranges.push_back(hit);
                out.texts.push_back(text.substringWithRange(inBlock).UTF8String());
            });
        },
        block);
    if (!answered || !search.withinBounds()) return std::nullopt;
    return out;
}

TEST(LineSearch, PatternsWhoseHitsStayWithinLines) {
    for (const char16_t* pattern : {u"[a-z]+ed\\b", u"c.t", u"\\w+\\d*", u"(?:ca|wa)[lt]+?", u"x*", u"[ -~]{3}", u"a\\.b\\\\",
                                    u"[\\w\\-é]+", u"\\Bat\\b|ß", u"(a|b)*c"}) {
        EXPECT_TRUE(VLNAccessoryLineSearch::staysWithinLines(pattern)) << ns::String(pattern).UTF8String();
    }
    for (const char16_t* pattern : {u"^a", u"a$", u"\\s", u"[^a]", u"a\\nb", u"a\nb", u"(?=a)", u"(?<=a)b", u"(?i)a", u"(?s).",
                                    u"(a)\\1", u"[\\s]", u"[\\x00-z]", u"\\p{L}", u"[[:alpha:]]", u"\\Qa\\E", u"[a&&b]", u"\\W",
                                    u"\\D", u"\\S", u"\\R", u"\\x0a", u"\\u000A", u"\\N{LINE FEED}", u"\\Z", u"\\A", u"\\G",
                                    u"[a\\]", u"a\\", u"\t", u"\u2028", u"[]a]"}) {
        EXPECT_FALSE(VLNAccessoryLineSearch::staysWithinLines(pattern)) << ns::String(pattern).UTF8String();
    }
}

// Made-up texts of lines, with marks, pairs, empty lines and no final line
// feed, in blocks as small as a byte so that every hit and line end meets
// a block's end.
TEST(LineSearch, BlocksOfLinesFindWhatTheWholeTextFinds) {
    const std::vector<std::string> files = {
        "",
        "\xEF\xBB\xBF",
        "\n",
        "\n\n",
        "walked",
        "walked\n",
        "The cat walked.\nIt jumped\n\nand talked\xCC\x81 to caf\xC3\xA9 dogs\nended",
        "\xEF\xBB\xBF" "added\xF0\x9F\x98\x80 ed edged\n\xCC\x81" "ed\nStra\xC3\x9F" "e ss SS \xE2\x84\xAA" "ed\n",
        "ed\ned\ned\n",
        "a\nb\n\nc",
    };
    const std::vector<std::string> fields = {"grep:[a-z]+ed\\b", "grep:x*", "grep:\\b", "grep:c.t", "grep:.", "grep:ed\\B",
                                             "grep:\\w+", "grep:(?:ca|wa)[lt]+", "grep:ss", "grep:k", "grep:[a-z]*",
                                             "grep:\\bed|d\\b", "grep:.*"};
    std::mt19937 random(11);
    std::vector<std::string> made = files;
    const char* const words[] = {"walked", "Ed", "the", "caf\xC3\xA9", "\xCC\x81", "\n", "\n", " ", "\xF0\x9F\x98\x80", "ended", "ss"};
    for (int n = 0; n < 20; ++n) {
        std::string text;
        for (int w = std::uniform_int_distribution<int>(0, 40)(random); w > 0; --w) text += words[random() % std::size(words)];
        made.push_back(text);
    }
    for (const std::string& file : made) {
        for (const std::string& field : fields) {
            for (const bool caseSensitive : {false, true}) {
                const auto expected = wholeTextHits(file, field, caseSensitive);
                for (const size_t block : {size_t{1}, size_t{2}, size_t{5}, size_t{64}}) {
                    for (const size_t piece : {size_t{1}, size_t{3}, size_t{1} << 20}) {
                        SCOPED_TRACE(field + (caseSensitive ? " case" : "") + " in \"" + file + "\" in blocks of " +
                                     std::to_string(block) + " read " + std::to_string(piece) + " at a time");
                        const auto found = blockHits(file, field, caseSensitive, block, piece);
                        ASSERT_EQ(found.has_value(), expected.has_value());
                        if (!found) continue;
                        EXPECT_EQ(found->ranges, expected->ranges);
                        EXPECT_EQ(found->texts, expected->texts);
                    }
                }
            }
        }
    }
}

// Files that are not plain with their line ends as they are give no blocks'
// answer, wherever the byte that makes them so lies.
TEST(LineSearch, BlocksOfLinesOfFilesNotPlainGiveNothing) {
    const std::string lines = "walked\nand talked\n";
    for (const std::string& bad : {std::string("\r"), std::string("\0", 1), std::string("\x1B"), std::string("\xFF"),
                                  std::string("\xC3"), std::string("\x80"), std::string("ed\n\n<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->\n")}) {
        for (const std::string& file : {bad + lines, lines + bad, lines + bad + lines}) {
            for (const size_t block : {size_t{1}, size_t{4}, size_t{64}}) {
                SCOPED_TRACE("\"" + file + "\" in blocks of " + std::to_string(block));
                const bool plain = VLNAccessoryUTF8Search::plainText(file).has_value();
                EXPECT_EQ(blockHits(file, "grep:[a-z]+ed\\b", false, block, 1 << 20).has_value(), plain);
            }
        }
    }
}

// A pattern the whole text's search gives up on is never answered from the blocks.
TEST(LineSearch, PatternTooSlowForTheWholeTextIsNotAnsweredByBlocks) {
    const std::string file = "walked\n" + std::string(30, 'a') + "\nended\n";
    ASSERT_FALSE(wholeTextHits(file, "grep:(a+)+b", false).has_value());
    EXPECT_FALSE(blockHits(file, "grep:(a+)+b", false, 4, 1 << 20).has_value());
}

}  // namespace
