// The search row's search run over a file's UTF-8 bytes must find what the
// regular expression finds in the decoded text, at the same UTF-16 places,
// or decline.
#include "Accessory/TextSearch/VLNAccessoryUTF8Search.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <string>

namespace {

using VLNAccessoryUTF8Search::LineEnds;
using VLNAccessoryUTF8Search::plainText;

std::string utf8Of(char32_t c) {
    std::string out;
    ns::utf8::append(out, c);
    return out;
}

// The text as the reading decodes it: each CR LF and lone CR one line feed.
std::string withLineFeeds(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') {
            out += bytes[i];
            continue;
        }
        out += '\n';
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    return out;
}

std::string describe(std::string_view text, std::string_view field, const VLNAccessorySearchOptions& options) {
    return "field \"" + std::string(field) + "\" in \"" + std::string(text) + "\"" + (options.caseSensitive ? " case" : "") +
           (options.entireWord ? " words" : "");
}

// The byte search beside the expression over the decoded text: the same hits
// in UTF-16 units, each byte range holding the hit's text. Gives whether the
// byte search answered.
bool expectSameHits(std::string_view text, std::string_view field, const VLNAccessorySearchOptions& options) {
    SCOPED_TRACE(describe(text, field, options));
    const auto fast = VLNAccessoryUTF8Search::hits(text, field, options);
    if (!fast) return false;
    const ns::String decoded(withLineFeeds(text));
    std::vector<ns::Range> expected;
    if (!field.empty()) {
        const auto compiled = VLNAccessorySearchPattern::compile(ns::String(field), options);
        EXPECT_NE(compiled.expression, nullptr);
        if (!compiled.expression) return true;
        expected = VLNAccessorySearchPattern::hits(*compiled.expression, decoded, options.entireWord).ranges;
    }
    std::vector<ns::Range> found;
    for (const auto& hit : *fast) {
        found.push_back(hit.range);
        EXPECT_EQ(std::string(text.substr(static_cast<size_t>(hit.bytes.location), static_cast<size_t>(hit.bytes.length))),
                  decoded.substringWithRange(hit.range).UTF8String());
    }
    EXPECT_EQ(found, expected);
    return true;
}

}  // namespace

TEST(UTF8Search, FindsWhatTheExpressionFinds) {
    struct Case {
        const char* text;
        const char* field;
        bool caseSensitive, entireWord;
        bool answered;  // by the bytes, rather than left to the expression
    };
    const Case cases[] = {
        {"cat Cat CAT cAt", "cat", false, false, true},
        {"cat Cat CAT cAt", "Cat", true, false, true},
        {"cat at the start and at the end: cat", "cat", false, false, true},
        {"c", "cat", false, false, true},
        {"aaaaa", "aa", false, false, true},  // hits never overlap
        {"abababa", "aba", true, false, true},
        {"日本語の cat と 😀cat 😀😀 CAT", "cat", false, false, true},  // UTF-16 places past surrogate pairs
        {"Straße STRASSE straße", "straße", true, false, true},
        {"Straße STRASSE straße", "straße", false, false, false},  // case-insensitive beyond ASCII
        {"Straße STRASSE strasse", "strasse", false, false, false},  // "ß" folds to "ss"
        {"Straße strasse", "strase", false, false, true},           // no "ss" in the field
        {"\u212Aelvin kelvin", "kelvin", false, false, false},       // the Kelvin sign folds to "k"
        {"\u212Aelvin kelvin", "kelvin", true, false, true},
        {"\u017Fun sun", "sun", false, false, false},  // the long s folds to "s"
        {"\uFB01ne fine", "fine", false, false, false},
        {"\uFB01ne fine", "ne", false, false, true},
        {"a.b axb a+b (x) [y] $z ^w \\q {1} a|b a/b", "a.b", false, false, true},
        {"a.b axb a+b (x) [y] $z ^w \\q {1} a|b a/b", "(x)", false, false, true},
        {"a.b axb a+b (x) [y] $z ^w \\q {1} a|b a/b", "\\q {1} a|b", false, false, true},
        {"grep: grep:x", "grep:", false, false, true},  // the prefix alone is literal
        {"abc", "grep:a.c", false, false, false},
        {"two\nlines\n", "o\nl", false, false, true},
        {"anything", "", false, false, true},
        // Line ends the reading turns into line feeds.
        {"cat\r\ncat\rcat\r\n\r\ncat", "cat", false, false, true},
        {"日本\r\n😀cat\r\r\ncat\r", "cat", true, false, true},
        {"cat\r\n-cat\r\r\ncat", "cat", false, true, true},
        {"a\r\nb", "\n", true, false, false},
        {"a\r\nb", "a\r", true, false, false},
        {"a\nb", "\n", true, false, true},
        // Whole words: ASCII and Unicode word characters, marks and format
        // characters on either side.
        {"cat, (cat) cat_ cat1 -cat- 1cat", "cat", false, true, true},
        {"cat", "cat", false, true, true},
        {"écat caté café cat", "cat", false, true, true},
        {"cat\u0301 e\u0301cat \u0301cat cat\u00ADx cat\u200D", "cat", false, true, true},
        {"日本cat cat日本 αcat cat٣ cat", "cat", true, true, true},
        {"a-cat-b x -cat- y --cat--", "-cat-", false, true, true},
        {"catcat cat catcatcat", "catcat", false, true, true},
        {"ab aab aba", "a", false, true, true},
        {"straße straßen Straße", "straße", true, true, true},
        {"\u0301\u0301cat", "\u0301cat", true, true, true},
        {"x\u0301 \u0301", "\u0301", true, true, true},
    };
    for (const Case& c : cases) {
        const VLNAccessorySearchOptions options{c.caseSensitive, c.entireWord};
        EXPECT_EQ(expectSameHits(c.text, c.field, options), c.answered) << describe(c.text, c.field, options);
    }
}

// Every character whose case folding is all ASCII, searched for by that
// folding in any case: the bytes decline or find what the expression finds.
TEST(UTF8Search, CaseFoldingIntoASCIINeverLosesAHit) {
    for (UChar32 c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        UChar units[2], folded[8];
        int32_t length = 0;
        U16_APPEND_UNSAFE(units, length, c);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t foldedLength = u_strFoldCase(folded, 8, units, length, U_FOLD_CASE_DEFAULT, &status);
        if (U_FAILURE(status) || std::any_of(folded, folded + foldedLength, [](UChar u) { return u >= 0x80; })) continue;
        std::string field(folded, folded + foldedLength);
        const std::string text = "x" + utf8Of(static_cast<char32_t>(c)) + "x " + field;
        for (std::string f : {field, "x" + field + "x"}) {
            for (char& letter : f) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            expectSameHits(text, f, {false, false});
            expectSameHits(text, f, {false, true});
        }
    }
}

// Every character beside a word on both sides: a boundary only where the
// expression sees one.
TEST(UTF8Search, WordBoundariesBesideEveryCharacter) {
    for (char32_t c = 1; c <= 0x1FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string beside = utf8Of(c);
        expectSameHits("ab" + beside + "ab", "ab", {true, true});
        if (::testing::Test::HasFailure()) break;
    }
}

// Random texts of letters that fold, marks, blanks and surrogate pairs,
// searched for random pieces of themselves.
TEST(UTF8Search, RandomTextsFindWhatTheExpressionFinds) {
    const char* const pieces[] = {"a", "b", "A", "B", " ", ".", "\n", "é", "É", "ß", "\u0301", "😀", "_", "1", "\u00AD", "ab", "\r\n", "\r"};
    std::mt19937 random(20261217);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        const size_t from = random() % text.size();
        const size_t length = 1 + random() % std::min<size_t>(4, text.size() - from);
        std::string field = text.substr(from, length);
        if (!ns::utf8::isValid(field)) field = "ab";
        for (int options = 0; options < 4; ++options) expectSameHits(text, field, {(options & 1) != 0, (options & 2) != 0});
        if (::testing::Test::HasFailure()) break;
    }
}

// The plain text of a file is what the app decodes it to, or nothing.
TEST(UTF8Search, PlainTextIsTheDecodedText) {
    struct Case {
        std::string bytes;
        bool plain;               // as its bytes are
        bool plainWithLineFeeds;  // but for its line ends
    };
    const std::string tag = cZVMarkdownTag.UTF8String();
    const Case cases[] = {
        {"plain text\n", true, true},
        {"\xEF\xBB\xBFmarked text", true, true},           // the mark is no part of the text
        {"\xEF\xBB\xBF\xEF\xBB\xBFtwo marks", true, true},  // the second is
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", true, true},
        {"line\r\nline\r\n", false, true},
        {"lone\rreturn\r", false, true},
        {"\xEF\xBB\xBF\r\n", false, true},
        {"caf\xE9", false, false},  // not UTF-8
        {"caf\xE9\r\n", false, false},
        {"a\xC3", false, false},  // cut off
        {"\xED\xA0\x80", false, false},
        {std::string("nul\0byte", 8), false, false},
        {"\x1B$Bescape", false, false},
        {"", false, false},
        {"text\n\n" + tag, false, false},  // the editor's markup
        {"text\n\n" + tag + " \n\t\xE2\x80\x83\n", false, false},
        {"text\r\n\r\n" + tag + "\r\n", false, false},
        {"text\n\n" + tag + " x", true, true},
        {tag.substr(1), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        for (const LineEnds lineEnds : {LineEnds::AsTheyAre, LineEnds::TurnedIntoLineFeeds}) {
            const auto plain = plainText(c.bytes, lineEnds);
            EXPECT_EQ(plain.has_value(), lineEnds == LineEnds::AsTheyAre ? c.plain : c.plainWithLineFeeds);
            if (!plain) continue;
            const ns::Data data(c.bytes.data(), c.bytes.size());
            ns::StringEncoding used{};
            const auto decoded = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&data, &used, nullptr);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(withLineFeeds(*plain), decoded->UTF8String());
            EXPECT_FALSE(NSString_NYXAdditions::isZVMarkdownByTag(*decoded));
        }
    }
}

// The one pass over a file gives what plainText and then hits give, on
// files larger than its blocks: hits, characters, line ends and the bytes
// that make a file not plain on either side of a block's end.
TEST(UTF8Search, OnePassOverAFileIsPlainTextThenHits) {
    const size_t block = 256 * 1024;
    const std::string tag = cZVMarkdownTag.UTF8String();
    // Filler of ASCII words up to `length` bytes, then `tail`.
    auto filler = [](size_t length, const std::string& tail) {
        std::string out;
        while (out.size() + 8 <= length) out += "xyz abc ";
        out.append(length - out.size(), 'q');
        return out + tail;
    };
    std::vector<std::string> files = {
        "",
        "cat",
        "\xEF\xBB\xBF" "cat Cat",
        "Stra\xC3\x9F" "e cat\r\ncat\rCAT caf\xC3\xA9 \xF0\x9F\x98\x80" "cat\n",
        "cat\xCC\x81 e\xCC\x81" "cat \xCC\x81" "cat",
        filler(block - 2, "cat Cat cat"),  // a hit across the first block's end
        filler(block - 1, "\xC3\xA9" "cat \xF0\x9F\x98\x80" "cat"),  // a character across it
        filler(block - 1, "\r\ncat\r\n"),  // a CR LF across it
        filler(block + 5, "\xCC\x81" "cat ") + filler(block, "cat"),
        filler(2 * block + 3, " cat \xFF"),  // not UTF-8 in the third block
        filler(block + 9, std::string("cat\0", 4)),
        filler(block + 9, "cat \x1B"),
        filler(block + 9, "cat \xC3"),  // cut off
        filler(block + 9, "\xC5\xBF" "cat sun"),  // the long s, which folds to "s", past the first block
        filler(block + 9, "\xE2\x84\xAA" "elvin"),  // the Kelvin sign
        filler(block + 9, "cat\n\n" + tag + "\n"),
        filler(3 * block, "cat"),
    };
    const char* const fields[] = {"cat", "CAT", "q", "s", "kelvin", "e\xCC\x81" "cat", "\n", "t\r\nc", "", "grep:c.t", "q x"};
    for (const std::string& file : files) {
        for (const char* field : fields) {
            for (int options = 0; options < 4; ++options) {
                for (const LineEnds lineEnds : {LineEnds::AsTheyAre, LineEnds::TurnedIntoLineFeeds}) {
                    const VLNAccessorySearchOptions searchOptions{(options & 1) != 0, (options & 2) != 0};
                    SCOPED_TRACE(describe(file.substr(file.size() > 40 ? file.size() - 40 : 0), field, searchOptions) +
                                 (lineEnds == LineEnds::AsTheyAre ? "" : " line feeds") + " of " + std::to_string(file.size()));
                    std::optional<std::vector<VLNAccessoryUTF8Search::Hit>> expected;
                    const auto plain = plainText(file, lineEnds);
                    if (plain) expected = VLNAccessoryUTF8Search::hits(*plain, field, searchOptions);
                    const auto found = VLNAccessoryUTF8Search::hitsInFile(file, field, searchOptions, lineEnds);
                    ASSERT_EQ(found.has_value(), expected.has_value());
                    if (!found) continue;
                    EXPECT_EQ(found->text.data(), plain->data());
                    EXPECT_EQ(found->text.size(), plain->size());
                    ASSERT_EQ(found->hits.size(), expected->size());
                    for (size_t i = 0; i < found->hits.size(); ++i) {
                        EXPECT_EQ(found->hits[i].bytes, (*expected)[i].bytes);
                        EXPECT_EQ(found->hits[i].range, (*expected)[i].range);
                    }
                }
            }
        }
    }
}

// A file read a block at a time gives the hits the whole file gives, or
// declines: blocks and reads of any size, so that hits, characters, CR LF,
// marks before a word and the bytes that make a file not plain fall on
// either side of their ends, and a window that has dropped the file's start.
TEST(UTF8Search, BlocksGiveWhatTheWholeFileGives) {
    const std::string tag = cZVMarkdownTag.UTF8String();
    auto filler = [](size_t length, const std::string& tail) {
        std::string out;
        while (out.size() + 8 <= length) out += "xyz abc ";
        out.append(length - out.size(), 'q');
        return out + tail;
    };
    const std::string marks = "\xCC\x81\xCC\x81";
    struct File {
        std::string bytes;
        bool mayDecline = false;  // the window cannot tell; the caller searches the file whole
    };
    const std::vector<File> files = {
        {""},
        {"cat"},
        {"\xEF\xBB\xBF"},
        {"\xEF\xBB"},
        {"\xEF\xBB\xBF" "cat Cat"},
        {"Stra\xC3\x9F" "e cat\r\ncat\rCAT caf\xC3\xA9 \xF0\x9F\x98\x80" "cat\n"},
        {"cat\xCC\x81 e\xCC\x81" "cat \xCC\x81" "cat cat" + marks + "cat"},
        {"\xC5\xBF" "cat sun", false},
        {"cat \xE2\x84\xAA" "elvin"},
        {"cat\n\n" + tag + "\n"},
        {"cat " + tag + "  \xC2\xA0\n"},
        {std::string("ca\0t", 4)},
        {"cat \x1B"},
        {"cat \xC3"},
        {"\x80" "cat"},
        {"cat \xF0\x9F\x98" "cat"},
        {filler(9000, "cat Cat\r\n\r\ncat \xC3\xA9" "cat")},
        {filler(9000, "\xCC\x81" "cat ") + filler(5000, "cat")},
        // Marks before a word reaching before the bytes kept.
        {filler(9000, " ") + [] { std::string m; for (int i = 0; i < 3000; ++i) m += "\xCC\x81"; return m; }() + "cat", true},
        // White space at the end longer than the bytes kept.
        {filler(9000, "cat") + std::string(6000, ' '), true},
        {filler(9000, "cat\n\n" + tag + "\n")},
        {filler(9000, "cat \xFF")},
        {filler(9000, std::string(5000, '\x80') + "cat")},
    };
    const char* const fields[] = {"cat", "CAT", "q", "s", "kelvin", "e\xCC\x81" "cat", "\n", "t\r\nc", "", "grep:c.t", "cat c"};
    for (const File& file : files) {
        for (const size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{1000}, size_t{256 * 1024}}) {
            for (const size_t piece : {size_t{1}, size_t{5}, size_t{1} << 20}) {
                for (const char* field : fields) {
                    for (int options = 0; options < 4; ++options) {
                        for (const LineEnds lineEnds : {LineEnds::AsTheyAre, LineEnds::TurnedIntoLineFeeds}) {
                            const VLNAccessorySearchOptions searchOptions{(options & 1) != 0, (options & 2) != 0};
                            SCOPED_TRACE(describe(file.bytes.substr(file.bytes.size() > 40 ? file.bytes.size() - 40 : 0), field,
                                                  searchOptions) +
                                         (lineEnds == LineEnds::AsTheyAre ? "" : " line feeds") + " of " +
                                         std::to_string(file.bytes.size()) + " in blocks of " + std::to_string(block) +
                                         " read " + std::to_string(piece) + " at a time");
                            size_t at = 0;
                            const auto read = [&](char* into, size_t size) {
                                const size_t n = std::min({size, piece, file.bytes.size() - at});
                                std::memcpy(into, file.bytes.data() + at, n);
                                at += n;
                                return static_cast<std::ptrdiff_t>(n);
                            };
                            const auto expected = VLNAccessoryUTF8Search::hitsInFile(file.bytes, field, searchOptions, lineEnds);
                            const auto found = VLNAccessoryUTF8Search::hitsInBlocks(read, field, searchOptions, lineEnds, block);
                            if (!found && expected && file.mayDecline) continue;
                            ASSERT_EQ(found.has_value(), expected.has_value());
                            if (!found) continue;
                            ASSERT_EQ(found->hits.size(), expected->hits.size());
                            ASSERT_EQ(found->found.size(), found->hits.size() * std::strlen(field));
                            for (size_t i = 0; i < found->hits.size(); ++i) {
                                const VLNAccessoryUTF8Search::Hit& hit = (*expected).hits[i];
                                EXPECT_EQ(found->hits[i].bytes, hit.bytes);
                                EXPECT_EQ(found->hits[i].range, hit.range);
                                EXPECT_EQ(found->found.substr(i * std::strlen(field), std::strlen(field)),
                                          expected->text.substr(static_cast<size_t>(hit.bytes.location),
                                                                static_cast<size_t>(hit.bytes.length)));
                            }
                        }
                    }
                }
            }
        }
    }
}

// A file that cannot be read to its end is never answered from what was read.
TEST(UTF8Search, BlocksThatCannotBeReadGiveNothing) {
    int calls = 0;
    const auto failing = [&](char* into, size_t size) -> std::ptrdiff_t {
        if (++calls > 2) return -1;
        std::memset(into, 'a', std::min<size_t>(size, 10));
        return static_cast<std::ptrdiff_t>(std::min<size_t>(size, 10));
    };
    EXPECT_FALSE(VLNAccessoryUTF8Search::hitsInBlocks(failing, "a", {}, LineEnds::TurnedIntoLineFeeds, 4));
}
