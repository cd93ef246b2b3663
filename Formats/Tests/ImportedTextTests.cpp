// The text of an HTML or RTF file read without its styles (what a
// conversion to plain text takes) against the text the whole import shows:
// the styled reading, the clean-up into the editor's styles and through the
// markup and back.
#include "ConverterTestSupport.hpp"

#include "Formats/Converters/VLNImportedText.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Formats/Extraction/DocumentFormat.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

namespace {

using namespace std::string_literals;
using ImportedTextTest = ConverterTest;

std::string utf8(const ns::String& text) { return text.UTF8String(); }

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The plain text of the import's styled text; nil when it settles without one.
std::optional<std::string> importedText(const std::string& bytes, const std::string& name) {
    auto converter = std::make_shared<VLNTextConverter>();
    bool settled = false;
    converter->setContent_forFileAtPath_withCompletion(std::optional<ns::Data>(ns::Data::fromString(bytes)), ns::String(name),
                                                       [&settled](const VLNTextConverting::ConverterPtr&) { settled = true; });
    ns::RunLoop::main().runUntil([&settled] { return settled; }, std::numeric_limits<double>::infinity());
    if (converter->pContentType() != VLNContentTypeStyledText || !converter->getPlainString()) return std::nullopt;
    return utf8(*converter->getPlainString());
}

std::optional<std::string> textWithoutStyles(const std::string& bytes, const std::string& name) {
    const ns::Data data = ns::Data::fromString(bytes);
    formats::DocumentFormatDecision decision = formats::decideDocumentFormat(ns::String(name), data);
    auto text = VLNImportedTextWithoutStyles(decision, data);
    if (!text) return std::nullopt;
    return utf8(*text);
}

struct Fixture {
    const char* name;  // the file's name, whose extension the import sees
    std::string bytes;
};

std::vector<Fixture> fixtures() {
    const std::string data = TEST_DATA_DIR;
    return {
        {"typical.rtf", fileBytes(data + "/extraction/typical.rtf")},
        {"typical-pandoc.rtf", fileBytes(data + "/extraction/typical-pandoc.rtf")},
        {"unicode.rtf", fileBytes(data + "/extraction/unicode.rtf")},
        // Headings by size, faces side by side, marks the markup escapes, a list, a line break.
        {"styles.rtf",
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Helvetica;}}{\\colortbl;\\red255\\green255\\blue0;}\\fs24\n"
         "{\\fs48\\b Title}\\par {\\fs36 Part}\\par {\\fs28 Section}\\par\n"
         "{\\b bold}{\\i italic}{\\b\\i both} plain {\\ul under}{\\strike gone}{\\super 2}{\\sub x}\\par\n"
         "# not a heading * star {\\b **} \\{braces\\} back\\\\slash \\#\\par\n"
         "{\\highlight1 marked} and \\\\highlight text\\line next line\\par\n"
         "{\\listtext\\tab \\bullet\\tab}\\ls1\\ilvl0 first item\\par\n"
         "{\\listtext\\tab \\bullet\\tab}\\ls1\\ilvl1 second item\\par\\pard\n"
         "caf\\'e9 \\u8364? \\u-4064? \\emdash\\tab end}"},
        // Prose that names highlights has nothing to rewrite, and reads the same.
        {"highlight-words.rtf", "{\\rtf1\\ansi Highlights: highlight the highlighted words, \\\\highlight kept.\\par}"},
        {"crlf.rtf", "{\\rtf1\\ansi line one\\par\r\nline two\\par\r\n\\line\\line three}"},
        // The import's decoding turns CR LF and CR into LF, also inside an escape.
        {"crlf_in_escape.rtf", "{\\rtf1\\ansi caf\\'\r\n9a and\\'e\r9 end\\par\r}"},
        {"empty.rtf", "{\\rtf1}"},
        {"typical.html",
         "<html><head><title>T</title><style>.hide{display:none} h1{font-size:40px}</style></head><body>\n"
         "<h1>Heading one</h1><h2>Heading two</h2><h3>Three</h3><h4>Four</h4>\n"
         "<p>Some <b>bold</b><i>italic</i><b><i>both</i></b> and <u>under</u><s>struck</s> x<sup>2</sup> H<sub>2</sub>O</p>\n"
         "<p class=\"hide\">hidden</p><p>#hash * star {brace} back\\slash</p>\n"
         "<ul><li>one</li><li>two<ol><li>nested</li></ol></li></ul>\n"
         "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>\n"
         "<pre>\n  kept   spaces\n\nand lines</pre>line<br>break<br></p>\n"
         "<p><span style=\"background-color: #ffff00\">marked</span> &amp; &lt;tag&gt; caf&eacute; \xF0\x9F\x98\x80</p></body></html>"},
        {"marked.html", "\xEF\xBB\xBF<html><body><p>After a byte-order mark, caf\xC3\xA9</p></body></html>"},
        {"blank.html", "<html>   </html>"},
        // The page's control characters do not reach the text.
        {"control.html", "<html><body>a\x05" "b&#1;c</body></html>"},
        {"crlf.html", "<html><body><pre>a\r\nb\rc</pre><p>d\re\r\n</p></body></html>"},
        {"broken.html", "<html><body><p>unclosed <b>bold <i>both</p><div>after\x80\x00 bytes"s},
    };
}

TEST_F(ImportedTextTest, TextWithoutStylesIsTheTextTheImportShows) {
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        ASSERT_FALSE(fixture.bytes.empty());
        const auto whole = importedText(fixture.bytes, fixture.name);
        ASSERT_TRUE(whole);
        const auto alone = textWithoutStyles(fixture.bytes, fixture.name);
        ASSERT_TRUE(alone);
        EXPECT_EQ(*alone, *whole);
    }
}

// The import rewrites list levels and the highlight control word, and only
// those: the word "highlight" in the text is no reason to copy the whole file.
TEST_F(ImportedTextTest, OnlyListLevelsAndTheHighlightControlWordAreRewritten) {
    const struct {
        std::string_view rtf;
        bool rewrites;
    } cases[] = {
        {"{\\rtf1 {\\highlight3 marked}}", true},
        {"{\\rtf1 \\ls1\\ilvl0 item}", true},
        {"{\\rtf1 highlight the highlights}", false},
        {"{\\rtf1 Highlight, highlighted}", false},
        {"{\\rtf1 plain}", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VLNRTFImportRewrites(c.rtf), c.rewrites) << c.rtf;
        EXPECT_EQ(VLNRTFImportRewrites(ns::String(std::string(c.rtf)).view()), c.rewrites) << c.rtf;
    }
}

// Where reading the characters alone would not give the import's text, or
// the import gives none, there is no text: the caller imports the whole file.
TEST_F(ImportedTextTest, NoTextWhereTheImportWouldDifferOrFail) {
    const Fixture cases[] = {
        // The markup's writer stands in for escaped characters with these.
        {"placeholder.rtf", "{\\rtf1\\ansi a\\u1?b}"},
        {"unbalanced.rtf", "{\\rtf1\\ansi {text}"},
        {"plain.txt", "Just words."},
        {"markup.txt", "**bold**\n\n<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->"},
    };
    for (const Fixture& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(textWithoutStyles(c.bytes, c.name));
    }
    // The placeholders do come back as the characters they stand for.
    EXPECT_EQ(importedText("{\\rtf1\\ansi a\\u1?b}", "p.rtf"), "a*b");
    EXPECT_FALSE(importedText("{\\rtf1\\ansi {text}", "u.rtf"));
}

}  // namespace
