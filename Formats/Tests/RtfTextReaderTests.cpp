// The RTF reader on small hand-written documents and on files written by a
// word processor and by a document converter.
#include "Platform/Testing/TestData.hpp"
#include "Formats/Extraction/RtfTextReader.hpp"
#include "Formats/Extraction/CodePageDecoding.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Data.hpp"

#include "Formats/Testing/CompoundFileWriter.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace formats {
namespace {

// Writes the bytes to a temporary file first, because the reader takes a path and not a buffer. A
// failed read comes back as nullopt, so a test can tell it from a document that reads as the empty
// string.
std::optional<std::u16string> readRtf(const std::string& name, const std::string& content) {
    std::string path = testing::writeTemporaryFile(name, std::vector<std::uint8_t>(content.begin(), content.end()));
    auto text = rtf().parsingText(path.c_str());
    if (!text) return std::nullopt;
    return text->utf16();
}

// Each row is a whole document read on its own, so reader state such as the skip count or the code
// page starts fresh for it. The case name also names the temporary file.
TEST(RtfTextReader, ReadsTheVisibleText) {
    struct Case {
        const char* name;
        std::string rtf;
        std::u16string text;
    };
    const Case cases[] = {
        {"paragraphs", R"({\rtf1\ansi\ansicpg1252 Hello\par World})", u"Hello\nWorld"},
        {"fontTableSkipped", R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}Text})", u"Text"},
        {"unknownStarredDestinationSkipped", R"({\rtf1{\*\generator Writer 9;}shown})", u"shown"},
        {"knownWordAfterStarIsKept", R"({\rtf1{\*\par x}y})", u"\nxy"},
        {"hexEscape", R"({\rtf1\ansi\ansicpg1252 caf\'e9e})", u"caf\u00E9e"},
        {"hexEscapeNotHexIsDropped", R"({\rtf1\ansi\ansicpg1252 a\'zzb})", u"azzb"},
        {"unicodeEscapeSkipsFallback", R"({\rtf1 \u8364?x})", u"\u20ACx"},
        {"negativeUnicodeEscapeAboveU7FFF", R"({\rtf1 \u-4064?x})", u"\uF020x"},
        {"unicodeFallbackAsHexEscape", R"({\rtf1\ansi\ansicpg1252 \u8220\'93q\u8221\'94})", u"\u201Cq\u201D"},
        {"unicodeSkipCountZero", R"({\rtf1\uc0 \u8364 x})", u"\u20ACx"},
        {"unicodeSkipCountTwo", R"({\rtf1\uc2\u8364\'80\'80x})", u"\u20ACx"},
        {"unicodeSkipCountEndsWithGroup", R"({\rtf1{\uc2 a}\u8364?b})", u"a\u20ACb"},
        {"surrogatePair", R"({\rtf1 \u55357?\u56832?})", u"\U0001F600"},
        {"negativeSurrogatePair", R"({\rtf1 \u-10179?\u-8704?})", u"\U0001F600"},
        {"loneSurrogateReplaced", R"({\rtf1 \u55357?x})", u"\uFFFDx"},
        {"escapedSymbolsAndTab", R"({\rtf1 \{\}\\\tab x})", u"{}\\\tx"},
        {"quotes", R"({\rtf1 \ldblquote a\rdblquote})", u"\"a\""},
        {"cellsAndRows", R"({\rtf1 a\cell b\row c})", u"a b\nc"},
        {"binaryByteTakenAsIs", R"({\rtf1 a\bin {b})", u"a{b"},
        {"lineEndsIgnored", "{\\rtf1 a\r\nb}", u"ab"},
        {"overlongWordAndParameter",
         R"({\rtf1\abcdefghijklmnopqrstuvwxyzabcdefghijklmnop12345678901234567890123456789 x})", u"x"},
        {"backslashAtEnd", "{\\rtf1 a\\", u"a"},
        {"minusAtEnd", "{\\rtf1 a\\b-", u"a"},
        {"unbalancedOpenGroupsAccepted", R"({\rtf1 {a)", u"a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed read gives nullopt, which equals no text, so this catches a refused document as
        // well as wrong text.
        EXPECT_EQ(readRtf(std::string(c.name) + ".rtf", c.rtf), c.text);
    }
}

// Runs of plain text are passed many bytes at a time: each markup byte ends
// a run wherever it stands in such a block, and accented letters in the run
// decode in the code page.
TEST(RtfTextReader, MarkupEndsARunWhereverItStands) {
    // The markup's bytes go between the run and the tail; text is what those bytes add to the
    // output, nothing for line ends and braces.
    struct Markup {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    // The last row closes the inner group and opens another, so the braces of the finished
    // document still balance.
    const Markup markups[] = {
        {"group", "{x}", u"x"}, {"escape", "\\\\", u"\\"}, {"return", "\r", u""}, {"feed", "\n", u""},
        {"closeAndOpen", "}{", u""},
    };
    for (const Markup& markup : markups) {
        // The distance counts from the inner opening brace. At 0 the markup follows that brace
        // directly and the run is empty.
        for (std::size_t at = 0; at <= 40; ++at) {
            SCOPED_TRACE(std::string(markup.name) + " after " + std::to_string(at));
            std::string run;
            std::u16string text;
            for (std::size_t k = 0; k < at; ++k) {
                const bool accented = k % 7 == 3;
                run += accented ? '\xE9' : static_cast<char>('a' + k % 26);
                text += accented ? u'\u00E9' : static_cast<char16_t>(u'a' + k % 26);
            }
            // The space ends the control word \ansicpg1252 and is not text. The inner group is
            // there for the closing brace in closeAndOpen; without it that brace would close the
            // document before the tail.
            const std::string rtfText = "{\\rtf1\\ansi\\ansicpg1252 {" + run + markup.bytes + "tail}}";
            EXPECT_EQ(readRtf("markup.rtf", rtfText), text + markup.text + u"tail");
        }
    }
}

// Escapes and control words produce text by another way than plain bytes do, so skipping a
// destination has to silence them too.
TEST(RtfTextReader, SkippedDestinationsLeakNoEscapedText) {
    struct Case {
        const char* name;
        std::string rtf;
    };
    const Case cases[] = {
        {"hexInFontTable", R"({\rtf1{\fonttbl{\f0 Caf\'e9 Sans;}}x})"},
        {"unicodeInInfo", R"({\rtf1{\info{\title T\u8364?}}x})"},
        {"cellInHeader", R"({\rtf1{\header a\cell\row}x})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readRtf(std::string(c.name) + ".rtf", c.rtf), u"x");
    }
}

// The same kind of hex escape means different letters depending on the header. The bytes must be
// decoded in the page the document declares.
TEST(RtfTextReader, DecodesEightBitTextInTheDeclaredCodePage) {
    struct Case {
        const char* name;
        std::string rtf;
        std::u16string text;
    };
    // In shiftJis the two escapes are one character, so 82 and A0 have to be gathered before
    // decoding; taken singly they could not give U+3042. With \ansi but no page number the text
    // counts as ASCII, and E9, which ASCII lacks, becomes U+FFFD.
    const Case cases[] = {
        {"windows1252", R"({\rtf1\ansi\ansicpg1252 \'80})", u"\u20AC"},
        {"windows1251", R"({\rtf1\ansi\ansicpg1251 \'c0})", u"\u0410"},
        {"windows1250", R"({\rtf1\ansi\ansicpg1250 \'8a})", u"\u0160"},
        {"shiftJis", R"({\rtf1\ansi\ansicpg932 \'82\'a0})", u"\u3042"},
        {"macRoman", R"({\rtf1\mac \'8e})", u"\u00E9"},
        {"ansiWithoutCodePageIsAscii", R"({\rtf1\ansi caf\'e9})", u"caf\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readRtf(std::string(c.name) + ".rtf", c.rtf), c.text);
    }
}

// One closing brace too many fails the whole read, and the "a" already read is not returned.
// Groups left open at the end are accepted instead, as unbalancedOpenGroupsAccepted shows.
TEST(RtfTextReader, GroupClosedTwiceIsAFailureNotText) {
    // The capture has to exist before the read, or the message would be logged unseen.
    ns::testing::LogCapture log;
    EXPECT_EQ(readRtf("closed-twice.rtf", R"({\rtf1 a}})"), std::nullopt);
    // Stops the test when nothing was logged, since the next line indexes the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("closes a group that was never opened"), std::string::npos);
}

// The file is read in windows of 1 MB: escapes, long control words, line
// ends inside a Unicode escape's fallback and the code page given late in
// the file read as they would from one buffer, wherever the windows cut.
TEST(RtfTextReader, LongFilesReadTheSameAcrossWindowBoundaries) {
    // Has to match the window size the reader uses. With another value the escapes below would no
    // longer lie across a cut and the test would pass without proving much.
    constexpr std::size_t kWindow = 1 << 20;
    const std::string head = "{\\rtf1\\ansi\\ansicpg1252 ";
    struct Case {
        const char* name;
        std::string escape;     // placed across the first window's end
        std::u16string text;    // what it reads as
    };
    // In fallbackAfterLineEnds the skip count is two: more than a window of line ends passes
    // without being counted, then the hex escape and the question mark are dropped. In
    // longControlWord the name alone is one and a half windows long, and it leaves no text behind.
    const Case cases[] = {
        {"unicode", "\\u8364?b", u"\u20ACb"},
        {"hex", "\\'e9b", u"\u00E9b"},
        {"fallbackAfterLineEnds", "\\uc2\\u8364" + std::string(kWindow + 100, '\n') + "\\'3f?b", u"\u20ACb"},
        {"longControlWord", "\\" + std::string(kWindow + kWindow / 2, 'x') + "123 b", u"b"},
        {"rowAndCell", "\\cell\\row b", u" \nb"},
    };
    for (const Case& c : cases) {
        // Escapes longer than a window cross it wherever they start.
        const bool longEscape = c.escape.size() > kWindow;
        for (std::size_t before : {kWindow - 3, kWindow, kWindow + 2}) {
            if (longEscape && before != kWindow - 3) continue;
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(before));
            // The head is 24 bytes long and counts towards the offset, so kWindow - 3 = 1048573
            // leaves 1048549 letters.
            const std::size_t letters = before - head.size();
            const std::string rtfText = head + std::string(letters, 'a') + c.escape + " end}";
            auto text = readRtf(std::string(c.name) + ".rtf", rtfText);
            ASSERT_TRUE(text);
            const std::u16string expected = std::u16string(letters, u'a') + c.text + u" end";
            // Must come before the comparison below: std::mismatch walks the expected text for as
            // long as the read text lasts, and would run past its end if it were shorter.
            ASSERT_EQ(text->size(), expected.size());
            // Comparing inside EXPECT_TRUE makes a failure print the first differing offset and
            // not two strings of a million letters.
            EXPECT_TRUE(*text == expected) << "differs from " << std::mismatch(text->begin(), text->end(), expected.begin()).first - text->begin();
        }
    }
    // The code page named only after the first window still decodes the text.
    const std::string late = "{\\rtf1 \\'e9" + std::string(3 * kWindow, ' ') + "\\ansi\\ansicpg1251 }";
    // The escaped byte stands before the page number, so the reader cannot settle its decoding
    // from the bytes seen up to that point.
    auto text = readRtf("late-code-page.rtf", late);
    ASSERT_TRUE(text);
    // Looks at the first unit alone, because the run of spaces after the escape is text as well.
    EXPECT_EQ(text->substr(0, 1), u"\u0439");  // 0xE9 in Windows-1251
}

// A missing file reads as an empty string and not as nullopt, so callers cannot tell it from an
// empty file by this result. Failure is kept for broken content, as in the closed-twice test.
TEST(RtfTextReader, EmptyOrMissingFilesGiveTheEmptyString) {
    EXPECT_EQ(readRtf("empty.rtf", ""), u"");
    EXPECT_EQ(rtf().parsingText("/nonexistent/file.rtf"), ns::String());
    EXPECT_FALSE(rtf().isRtf("/nonexistent/file.rtf"));
}

TEST(RtfTextReader, RecognisesFilesAndCodePages) {
    struct Case {
        const char* name;
        std::string data;
        bool isRtf;
        unsigned long codeType;
    };
    // The form of the opening is not enough: tooShort starts correctly but has 9 bytes and is
    // refused, while mac with 13 is accepted. The code type is the number of a string encoding; a
    // page without a number of its own here, such as 1257, gives 1, the same as no page at all.
    const Case cases[] = {
        {"ansi1252", R"({\rtf1\ansi\ansicpg1252 x})", true, 12},
        {"ansi1254", R"({\rtf1\ansi\ansicpg1254 x})", true, 14},
        {"ansiOther", R"({\rtf1\ansi\ansicpg1257 x})", true, 1},
        {"mac", R"({\rtf1\mac x})", true, 30},
        {"none", R"({\rtf1 xxxxxx})", true, 1},
        {"tooShort", R"({\rtf1 x})", false, 1},
        {"noBrace", R"(\rtf1\ansi plain)", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = testing::writeTemporaryFile(std::string(c.name) + ".rtf",
                                                       std::vector<std::uint8_t>(c.data.begin(), c.data.end()));
        EXPECT_EQ(rtf().isRtf(path.c_str()), c.isRtf);
        // The code type is read from the bytes in memory, the same ones that were written to the
        // file for isRtf.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.data.data());
        EXPECT_EQ(rtf::readCodeType_size(bytes, static_cast<std::int64_t>(c.data.size())), c.codeType);
    }
    const std::string data = "ab\\rtf";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    // A match that ends at the last byte is not found.
    EXPECT_EQ(rtf::findText_size_textToFind_textSize_start(bytes, 6, "\\rtf", 4, 0), -1);
    EXPECT_EQ(rtf::findText_size_textToFind_textSize_start(bytes, 6, "b\\r", 3, 0), 1);
    // The match at 1 lies before the start index 2, so it is not reported.
    EXPECT_EQ(rtf::findText_size_textToFind_textSize_start(bytes, 6, "b\\r", 3, 2), -1);
}

TEST(RtfTextReader, ReadsFilesOfAWordProcessorAndAConverter) {
    struct Case {
        const char* file;
        std::vector<std::u16string> present;
        std::vector<std::u16string> absent;
    };
    // Present pieces cover decoded escapes and body text. Absent pieces are traces of skipped
    // parts, such as font names and the running head, or of escapes that were not consumed: a
    // stray apostrophe from a hex escape, or a question mark left over as a Unicode fallback.
    const Case cases[] = {
        {"typical.rtf",
         {u"Plain first paragraph.\n", u"\u201CQuoted\u201D \u2013 dash, 5 \u20AC and caf\u00E9.",
          u"Less < greater > and & ampersand.", u"Cell one", u"First item", u"Last paragraph."},
         {u"Running head", u"The footnote.", u"Times New Roman", u"'"}},
        {"typical-pandoc.rtf",
         {u"\u201CQuoted\u201D \u2013 dash, 5 \u20AC and caf\u00E9; Greek \u03B1\u03B2\u03B3, CJK \u6F22\u5B57 and \U0001F600.",
          u"braces {} and back\\slash.", u"Cell three", u"\tSecond item"},
         {u"Helvetica", u"?"}},
        {"unicode.rtf", {u"Hangul \uD55C\uAE00, emoji \U0001F600, private \uF020 end."}, {u"uc1", u"'3f"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto text = rtf().parsingText((TEST_DATA_DIR + "/extraction/" + c.file).c_str());
        ASSERT_TRUE(text);
        // Searches for pieces rather than comparing whole texts, so spacing elsewhere in these
        // files may change without failing the test.
        for (const auto& piece : c.present) EXPECT_NE(text->utf16().find(piece), std::u16string::npos);
        for (const auto& piece : c.absent) EXPECT_EQ(text->utf16().find(piece), std::u16string::npos);
    }
}

// The single-byte pages decode long texts through a table; it must give each
// byte what the strict string decoding gives it alone, and a whole buffer
// the units of its bytes. Shift-JIS pairs bytes and gets no table.
TEST(CodePageDecoding, SingleByteTablesAgreeWithTheStringDecoding) {
    std::vector<std::uint8_t> everyByte(256);
    // The counter is wider than a byte on purpose: a uint8_t would wrap from 255 to 0 and the loop
    // would not end.
    for (unsigned byte = 0; byte < 256; ++byte) everyByte[byte] = static_cast<std::uint8_t>(byte);
    for (unsigned long encoding : {1ul, 11ul, 12ul, 13ul, 14ul, 15ul, 30ul}) {
        SCOPED_TRACE(encoding);
        const SingleByteCodePage* page = SingleByteCodePage::forEncoding(encoding);
        ASSERT_NE(page, nullptr);
        std::u16string whole = decodeWithStringEncoding(everyByte.data(), everyByte.size(), encoding);
        // One unit per byte is what lets the loop below use the byte value as an index into the
        // decoded text.
        ASSERT_EQ(whole.size(), 256u);
        for (unsigned byte = 0; byte < 256; ++byte) {
            EXPECT_EQ(whole[byte], page->unit(static_cast<std::uint8_t>(byte)));
            auto alone = ns::String::stringWithData_encoding(ns::Data(&everyByte[byte], 1), static_cast<ns::StringEncoding>(encoding));
            // The strict decoding gives nothing for a byte the page leaves undefined. For such a
            // byte the check above, buffer against table, is the one that counts.
            if (alone) {
                EXPECT_EQ(alone->utf16(), std::u16string(1, whole[byte])) << "byte " << byte;
            }
        }
    }
    // The literal is split before the A because A is a hex digit and would otherwise be read as
    // part of the escape \x93.
    EXPECT_EQ(decodeWindows1252(reinterpret_cast<const std::uint8_t*>("\x80\x93" "A"), 3), u"\u20AC\u201CA");
    // Encoding 8 is Shift-JIS. Without a table the decoding still works, and two bytes give one
    // unit.
    EXPECT_EQ(SingleByteCodePage::forEncoding(8), nullptr);
    EXPECT_EQ(decodeWithStringEncoding(reinterpret_cast<const std::uint8_t*>("\x82\xA0"), 2, 8), u"\u3042");
}

}  // namespace
}  // namespace formats
