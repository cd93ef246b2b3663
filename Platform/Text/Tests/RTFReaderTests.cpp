// The RTF import: a table of hand-written snippets (runs, paragraphs, list
// lines, code pages, escapes, skipped destinations), the errors of broken
// input, and the entry point by document type.
#include "Platform/Testing/TestData.hpp"
#include "Platform/Text/RTFReader.hpp"

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/StyledTextDocument.hpp"
#include "Platform/Text/Tests/StyledTextDump.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Folds success and failure into one string, so a table row can expect either a dump or "error:
// ..." in the same column. The error is dereferenced whenever the reader returns null, so the
// reader has to fill it in on each failure.
std::string readDump(const std::string& rtf) {
    ns::ErrorPtr error;
    auto text = ui::RTFReader().read(rtf, nullptr, &error);
    if (!text) return "error: " + error->localizedDescription().UTF8String();
    return ui::testing::dumpStyledText(*text);
}

struct Snippet {
    const char* name;
    // A std::string rather than a C string because one row carries a NUL byte, which would
    // otherwise end the input early.
    std::string rtf;
    std::string expected;
};

TEST(RTFReader, SnippetsGiveTheirRunsAndParagraphs) {
    // Leaves the outermost group open, so each row built on it supplies the closing brace itself.
    // Font 0 is the default and the dump shows it as nothing, while font 1 shows as 'Courier'. The
    // colour table starts with an empty entry, which makes red number 1 and blue number 2; \cf7
    // points past the end and gives no colour.
    const std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}"
                             "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    const Snippet snippets[] = {
        {"plain text", head + "Hello}", "[Hello]{}"},
        {"traits and sizes", head + "a{\\b b\\i c}\\fs48 d\\fs0 e}", "[a]{} [b]{b} [c]{b i} [d]{24} [e]{1}"},
        {"black stays under traits", head + "\\cf0 a\\ul b}", "[a]{fg=#000000} [b]{u fg=#000000}"},
        {"trait off with zero", head + "\\b a\\b0 b}", "[a]{b} [b]{}"},
        {"underline and strike", head + "\\ul a\\ulnone b\\strike c\\strike0 d}", "[a]{u} [b]{} [c]{s} [d]{}"},
        {"fonts", head + "\\f1 mono\\f9 unknown}", "[mono]{'Courier'} [unknown]{}"},
        {"colours", head + "\\cf1 red\\cf0 black\\cf7 none\\cb2 back\\cb0 off}",
         "[red]{fg=#ff0000} [black]{fg=#000000} [none]{} [back]{bg=#0000ff} [off]{}"},
        {"highlight is a background", head + "\\highlight1 hi}", "[hi]{bg=#ff0000}"},
        {"scripts", head + "x\\super 2\\nosupersub  H\\sub 2\\sub0 O\\up6 u\\up0 d\\dn4 n}",
         "[x]{} [2]{sup} [ H]{} [2]{sub} [O]{} [u]{sup} [d]{} [n]{sub}"},
        {"plain resets characters", head + "\\b\\i\\cf1 a\\plain b}", "[a]{b i fg=#ff0000} [b]{}"},
        {"paragraphs", head + "\\pard\\li720\\fi-360\\qj one\\par\\pard\\qc two\\par three}",
         "[one\\n]{head=36 first=18 align=justify} [two\\n]{align=center} [three]{}"},
        {"line, tab, literal tab", head + "a\\line b\\tab c\td}", "[a\\lb\\tc\\td]{}"},
        {"list line keeps its listtext", head + "\\pard\\ls1\\ilvl0\\li720{\\listtext\t\\'95\t}item\\par}",
         "[\\t•\\titem\\n]{head=36 first=36}"},
        {"symbols", head + "\\~\\-\\_\\\\\\{\\}\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet}",
         "[\u00a0\u00ad\u2011\\{}\u2014\u2013\u2018\u2019\u201c\u201d\u2022]{}"},
        {"unicode both signs, fallback skipped", head + "\\uc1\\u233 e\\u-3913 ?\\uc2\\u8364\\'80\\'80!}", "[\u00e9\uf0b7\u20ac!]{}"},
        {"unicode surrogate pair", head + "\\u-10179?\\u-8704?!}", "[\U0001F600!]{}"},
        {"unicode above 0x7fff as positive", head + "\\u40479?}", "[\u9e1f]{}"},
        {"code page 1252", head + "caf\\'e9 \\'80}", "[caf\u00e9 \u20ac]{}"},
        {"code page 1250", "{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8}", "[\u0161\u010d]{}"},
        {"code page 1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", "[\u041f\u0440\u0438]{}"},
        {"code page 1253", "{\\rtf1\\ansi\\ansicpg1253 \\'e1\\'e2}", "[\u03b1\u03b2]{}"},
        {"code page 1254", "{\\rtf1\\ansi\\ansicpg1254 \\'f0\\'fe}", "[\u011f\u015f]{}"},
        {"code page 932", "{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}", "[\u65e5\u672c]{}"},
        {"font character set", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Courier;}}\\f0 \\'c4\\'e0}", "[\u0414\u0430]{'Courier'}"},
        {"skipped destinations leak nothing",
         head + "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}{\\*\\generator G;}{\\header H}"
                "{\\footnote F}{\\pict\\'ab 0102}{\\*\\unknown U}{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}}",
         "[shown]{}"},
        {"font name with hex escapes leaks nothing", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 Ar\\'ecal;}}x}", "[x]{'System Font'}"},
        {"binary data is not text", head + "a{\\*\\blip\\bin3 {}\\}b}", "[ab]{}"},
        {"binary past the end stops there", head + "a\\bin99 xyz", "error: unbalanced braces at byte " + std::to_string(head.size() + 11)},
        {"NUL bytes dropped", head + std::string("a\0b}", 4), "[ab]{}"},
        {"escape cut off at the end", head + "a}\\'", "[a]{}"},
        {"not RTF", "hello", "error: not RTF"},
        {"closing brace too many", "{\\rtf1 a}}", "[a]{}"},
        {"unclosed group", "{\\rtf1 {a}", "error: unbalanced braces at byte 10"},
        {"overlong control word", "{\\rtf1 \\" + std::string(100, 'x') + "12345678901234 a}", "[a]{}"},
    };
    // EXPECT with the row's name lets the remaining rows run after a mismatch and tells which one
    // failed.
    for (const auto& snippet : snippets) EXPECT_EQ(readDump(snippet.rtf), snippet.expected) << snippet.name;
}

// Files of other writers, made by the commands in data/rtf/SOURCES.txt.
std::string fixture(const char* name) {
    // Binary mode keeps line endings and code page bytes as stored. A file that can't be opened
    // yields an empty string, which the caller has to check for.
    std::ifstream file(TEST_DATA_DIR + "/rtf/" + name, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

TEST(RTFReader, FilesOfOtherWritersImportWithTheirStyles) {
    struct Case {
        const char* file;
        const char* expected;
    };
    // Neighbouring text with equal attributes forms one run even across paragraphs, which is why
    // both pandoc list items share a pair of brackets. The hex escapes in the last LibreOffice run
    // are the UTF-8 bytes of the accented letter, euro sign, dash and curly quotes.
    const Case cases[] = {
        {"pandoc_sample.rtf",
         "[Title\\n]{18 b align=left} [Plain ]{align=left} [bold]{b align=left} [ and ]{align=left} "
         "[italic]{i align=left} [ caf\u00e9 \u20ac.\\n]{align=left} "
         "[\u2022\\tfirst\\n\u2022\\tsecond\\n]{head=18 align=left}"},
        {"libreoffice_styles.rtf",
         "[Styled title]{'System Font' 18 b fg=#000000 align=center} "
         "[\\n]{'System Font' fg=#000000 align=center} [Plain ]{'System Font' fg=#000000 align=left} "
         "[bold]{'System Font' b fg=#000000 align=left} [, ]{'System Font' fg=#000000 align=left} "
         "[italic]{'System Font' i fg=#000000 align=left} [ and ]{'System Font' fg=#000000 align=left} "
         "[underlined]{'System Font' u fg=#000000 align=left} "
         "[ words.\\nA ]{'System Font' fg=#000000 align=left} [red]{'System Font' fg=#c9211e align=left} "
         "[ word, a ]{'System Font' fg=#000000 align=left} "
         "[marked]{'System Font' fg=#000000 bg=#ffff00 align=left} "
         "[ word, x]{'System Font' fg=#000000 align=left} [2]{'System Font' sup fg=#000000 align=left} "
         "[ and ]{'System Font' fg=#000000 align=left} [code]{'System Font' 10 fg=#000000 align=left} "
         "[.\\n]{'System Font' fg=#000000 align=left} "
         "[Indented caf\xC3\xA9, 5 \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Cquoted\xE2\x80\x9D.\\n]{'System Font' fg=#000000 head=72 first=72 align=right}"},
    };
    for (const auto& c : cases) {
        std::string content = fixture(c.file);
        // Without this a missing fixture would show up as a "not RTF" mismatch instead of as an
        // absent file.
        ASSERT_FALSE(content.empty()) << c.file;
        EXPECT_EQ(readDump(content), c.expected) << c.file;
    }
}

TEST(RTFReader, DeepNestingIsAnErrorNotACrash) {
    // The prefix is 7 bytes and its brace already counts as level 1. The added braces start at
    // offset 7 with level 2, so level 1000 is at offset 1005 and the first one over the limit is
    // at 1006. The second input reaches level 901 and needs 901 closing braces, one more than it
    // adds, to close the outer group too.
    std::string deep = "{\\rtf1 ";
    for (int i = 0; i < 5000; ++i) deep += '{';
    EXPECT_EQ(readDump(deep), "error: groups nested deeper than 1000 at byte 1006");
    std::string fine = "{\\rtf1 " + std::string(900, '{') + "x" + std::string(901, '}');
    EXPECT_EQ(readDump(fine), "[x]{}");
}

TEST(RTFReader, InputBeyondTheCapIsRefused) {
    ui::RTFReaderOptions options;
    // The input below is 18 bytes long, two over this cap, and is otherwise well formed, so only
    // its length can cause the refusal.
    options.maximumInputLength = 16;
    ns::ErrorPtr error;
    EXPECT_EQ(ui::RTFReader(options).read("{\\rtf1 0123456789}", nullptr, &error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ui::cRTFReaderErrorInputTooLarge);
}

TEST(RTFReader, DocumentEntryPointReadsRTFAndRefusesRTFD) {
    const std::string rtf = "{\\rtf1\\ansi {\\b bold}\\par}";
    ns::Dictionary attributes;
    ns::ErrorPtr error;
    // The type is passed in as an option and reported back through the attributes. The paragraph
    // end comes after the bold group has closed, so it forms a plain run of its own.
    auto text = ui::attributedStringWithData_options_documentAttributes_error(
        ns::Data::fromString(rtf), {{ui::DocumentTypeDocumentOption, ui::RTFTextDocumentType}}, &attributes, &error);
    ASSERT_TRUE(text);
    EXPECT_EQ(ui::testing::dumpStyledText(*text), "[bold]{b} [\\n]{}");
    EXPECT_EQ(attributes.objectForKey(ui::DocumentTypeDocumentAttribute).stringValue(), ui::RTFTextDocumentType);

    // The bytes are the same as before and only the requested type differs, so the refusal follows
    // from the option, not the content. Passing null for the attributes is allowed.
    EXPECT_FALSE(ui::attributedStringWithData_options_documentAttributes_error(
        ns::Data::fromString(rtf), {{ui::DocumentTypeDocumentOption, ui::RTFDTextDocumentType}}, nullptr, &error));
    EXPECT_EQ(error->code(), ui::cStyledTextDocumentErrorUnsupportedType);
}

}  // namespace
