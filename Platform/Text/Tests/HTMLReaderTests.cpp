// The HTML import: what snippets of HTML become, run by run.
#include "Platform/Text/HTMLReader.hpp"

#include "Platform/Text/StyledTextDocument.hpp"
#include "Platform/Text/Tests/StyledTextDump.hpp"

#include <gtest/gtest.h>

namespace {

using ui::testing::dumpStyledText;

// A failed read comes back as an "error: ..." string instead of stopping the test, so it fails the
// comparison with the expected dump and shows the reader's own message. "error: none" means a null
// text with no error set.
std::string readDump(std::string_view html) {
    ns::ErrorPtr error;
    auto text = ui::HTMLReader().read(html, nullptr, &error);
    if (!text) return "error: " + (error ? error->description().UTF8String() : std::string("none"));
    return dumpStyledText(*text);
}

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores, as googletest demands.
struct SnippetCase {
    const char* name;
    const char* html;
    const char* expected;  // see StyledTextDump.hpp
};

// The dump leaves out what equals the default look, a 12 point font among it, and joins neighbours
// that look alike, so {} means plain text. Sizes are worked out from that 12: h1 gives 24, h3
// gives 14.04 (1.17 times), 2em gives 24 and 50% gives 6, while 12pt becomes 16 because a point is
// 4/3 of a pixel. In the rule row p.c with 24px beats the later .c with 30px because its selector
// is more specific, and for the same reason .c's red beats p's blue.
const SnippetCase kSnippets[] = {
    {"PlainParagraphsEachEndWithALineFeed", "<p>One</p><p>Two</p>", "[One\\nTwo\\n]{}"},
    {"TextOutsideBlocksEndsTheLastParagraph", "Just text", "[Just text\\n]{}"},
    {"WhiteSpaceCollapsesAndTrims", "<p>  a \n\t b  </p>\n<div> c </div>", "[a b\\nc\\n]{}"},
    {"EmphasisAndTraits", "<p>a <b>bold</b> <i>it</i> <strong><em>both</em></strong></p>",
     "[a ]{} [bold]{b} [ ]{} [it]{i} [ ]{} [both\\n]{b i}"},
    {"UnderlineAndStrikeThrough", "<p><u>u</u><s>s</s><del>d</del><span style=\"text-decoration: underline line-through\">x</span></p>",
     "[u]{u} [sd]{s} [x\\n]{u s}"},
    {"SuperAndSubscriptKeepTheSize", "<p>x<sup>2</sup>H<sub>2</sub>O</p>", "[x]{} [2]{sup} [H]{} [2]{sub} [O\\n]{}"},
    {"VerticalAlignSetsTheScript", "<p><span style=\"vertical-align: super\">a</span><span style=\"vertical-align:sub\">b</span></p>",
     "[a]{sup} [b\\n]{sub}"},
    {"LineBreakIsALineSeparator", "<p>one<br>two<br/>  three</p>", "[one\\ltwo\\lthree\\n]{}"},
    {"BreakThatEndsAParagraphIsItsEnd", "<p>a<br></p><p><br></p><p>b<br><br></p>", "[a\\n\\nb\\l\\n]{}"},
    {"HeadingsAreBoldAndScaled",
     "<h1>A</h1><h2>B</h2><h3>C</h3><h4>D</h4><h5>E</h5><h6>F</h6>",
     "[A\\n]{24 b} [B\\n]{18 b} [C\\n]{14.04 b} [D\\n]{b} [E\\n]{9.96 b} [F\\n]{8.04 b}"},
    {"BulletListsByDepth",
     "<ul><li>one</li><li>two<ul><li>inner<ul><li>deep</li></ul></li></ul></li></ul>",
     "[\\t•\\tone\\n\\t•\\ttwo\\n]{head=36} [\\t◦\\tinner\\n]{head=72} [\\t▪\\tdeep\\n]{head=108}"},
    {"OrderedListHonoursStart", "<ol start=\"3\"><li>c</li><li>d</li></ol>", "[\\t3.\\tc\\n\\t4.\\td\\n]{head=36}"},
    {"ListStyleTypeChoosesTheMarker",
     "<ul style=\"list-style-type: square\"><li>a</li></ul><ol type=\"a\"><li>x</li><li>y</li></ol>"
     "<ol style=\"list-style: upper-roman\"><li>r</li></ol>",
     "[\\t▪\\ta\\n\\ta.\\tx\\n\\tb.\\ty\\n\\tI.\\tr\\n]{head=36}"},
    {"ListItemWithParagraphKeepsItsMarkerLine", "<ul><li><p>para</p></li></ul>", "[\\t•\\tpara\\n]{head=36}"},
    {"TableCellsJoinedByTabs", "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th><td> d </td></tr></table>",
     "[a\\tb\\n]{} [c]{b} [\\td\\n]{}"},
    {"PreKeepsWhiteSpace", "<pre>\n  a  b\n\n\tc</pre>", "[  a  b\\n\\n\\tc\\n]{'Courier'}"},
    {"EntitiesAreDecoded", "<p>&lt;&amp;&gt; &eacute;&#8364;&#x1F600;&nbsp;x</p>", "[<&> é€😀\u00A0x\\n]{}"},
    {"InvisibleElementsGiveNoText",
     "<html><head><title>T</title><style>p{}</style><script>var x = 1;</script></head>"
     "<body><p>a<img src=\"x.png\" alt=\"pic\"><object>o</object><iframe>f</iframe>b</p>"
     "<p style=\"display: none\">hidden</p></body></html>",
     "[ab\\n]{}"},
    {"LinksKeepTheirTarget", "<p>see <a href=\"https://example.org/a?b=1&amp;c\">here</a></p>",
     "[see ]{} [here\\n]{link=https://example.org/a?b=1&c}"},
    {"ClassRulesFromStyleBlocks",
     "<style>p.p1 {margin: 0.0px 0.0px 0.0px 0.0px; font: 18.0px 'Helvetica Neue'} .s1 {font-weight: bold} "
     "span.s2 {font-style: italic; color: #00ff00}</style><p class=\"p1\"><span class=\"s1\">a</span>"
     "<span class=\"s2 other\">b</span></p>",
     "[a]{'Helvetica Neue' 18 b} [b\\n]{'Helvetica Neue' 18 i fg=#00ff00}"},
    {"LaterAndMoreSpecificRulesWin",
     "<style>.c {color: red} p {color: blue} p.c {font-size: 24px} .c {font-size: 30px}</style>"
     "<p class=\"c\" style=\"font-weight: bold\">x</p>",
     "[x\\n]{24 b fg=#ff0000}"},
    {"FontSizeUnits",
     "<p><span style=\"font-size: 12pt\">a</span><span style=\"font-size: 20px\">b</span>"
     "<span style=\"font-size: 2em\">c</span><span style=\"font-size: 50%\">d</span>"
     "<span style=\"font: italic bold 10px/14px serif\">e</span></p>",
     "[a]{16} [b]{20} [c]{24} [d]{6} [e\\n]{'Iowan Old Style' 10 b i}"},
    {"ColoursInHexRgbAndRgba",
     "<p><span style=\"color: #f00\">a</span><span style=\"color: rgb(0, 128, 255)\">b</span>"
     "<span style=\"background-color: rgba(255, 255, 0, 0.5)\">c</span>"
     "<span style=\"background: transparent\">d</span><font color=\"#336699\">e</font></p>",
     "[a]{fg=#ff0000} [b]{fg=#0080ff} [c]{bg=#ffff00/0.5} [d]{} [e\\n]{fg=#336699}"},
    {"AlignmentAndIndents",
     "<p style=\"text-align: center\">c</p><p align=\"right\">r</p>"
     "<p style=\"margin-left: 20px; text-indent: 10px\">i</p><blockquote><p>q</p></blockquote>",
     "[c\\n]{align=center} [r\\n]{align=right} [i\\n]{head=20 first=30} [q\\n]{head=40 first=40}"},
    {"ConvertedSpacesReadAsBlanks",
     "<p>a <span class=\"Apple-converted-space\">\u00A0</span>b<span class=\"Apple-converted-space\">\u00A0</span></p>",
     "[a  b \\n]{}"},
    {"UnknownFontFamilyKeepsTheSurroundingOne",
     "<p style=\"font-family: Courier\"><span style=\"font-family: 'No Such Face'\">a</span></p>",
     "[a\\n]{'Courier'}"},
    {"FontNamesSelectTheirFace", "<p style=\"font-family: 'HelveticaNeue-Light'\">a</p>", "[a\\n]{'Helvetica Neue'}"},
    {"MarkHighlights", "<p><mark>m</mark></p>", "[m\\n]{bg=#ffff00}"},
};

class HTMLSnippetTest : public ::testing::TestWithParam<SnippetCase> {};

TEST_P(HTMLSnippetTest, ReadsAsExpected) {
    SCOPED_TRACE(GetParam().html);
    EXPECT_EQ(readDump(GetParam().html), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(HTMLReader, HTMLSnippetTest, ::testing::ValuesIn(kSnippets),
                         [](const auto& row) { return std::string(row.param.name); });

// The input bytes are UTF-8 and are read so whatever a meta element claims. Taken as ISO 8859-1,
// C3 A9 would give two characters instead of one é. The hex escapes end where they should because
// the letter t and the sign < are not hex digits; a following a to f would be swallowed into the
// escape.
TEST(HTMLReader, MetaCharsetDoesNotOverrideUTF8) {
    EXPECT_EQ(readDump("<html><head><meta charset=\"iso-8859-1\"></head><body><p>\xC3\xA9t\xC3\xA9</p></body></html>"),
              "[été\\n]{}");
    // The same rule for the http-equiv form: E2 82 AC is one euro sign in UTF-8 but three
    // characters in Windows-1252.
    EXPECT_EQ(readDump("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                       "</head><body><p>\xE2\x82\xAC</p></body></html>"),
              "[€\\n]{}");
}

// The attributes come back through the second argument, which the snippet tests leave null. The
// title lands here and not in the text, as the snippet with invisible elements shows.
TEST(HTMLReader, DocumentAttributesNameTypeEncodingAndTitle) {
    ns::Dictionary attributes;
    ns::ErrorPtr error;
    auto text = ui::HTMLReader().read("<html><head><title>My page</title></head><body>x</body></html>", &attributes, &error);
    ASSERT_TRUE(text);
    EXPECT_EQ(attributes.objectForKey(ui::DocumentTypeDocumentAttribute), ns::Id(ui::HTMLTextDocumentType));
    // The same number the import test below passes as the encoding it expects to be accepted.
    EXPECT_EQ(attributes.objectForKey(ui::CharacterEncodingDocumentAttribute).integerValue(), 4);
    EXPECT_EQ(attributes.objectForKey(ui::TitleDocumentAttribute), ns::Id(ns::String(u"My page")));
}

// Heading sizes scale from the option and not from a fixed size: h1 doubles 18 to 36. The dump
// still names Avenir and 18 for the plain paragraph, since it compares with its own fixed default
// and not with the reader's options.
TEST(HTMLReader, DefaultFontComesFromTheOptions) {
    ui::HTMLReaderOptions options;
    options.defaultFontFamily = u"Avenir";
    options.defaultFontSize = 18;
    ns::ErrorPtr error;
    auto text = ui::HTMLReader(options).read("<p>a</p><h1>b</h1>", nullptr, &error);
    ASSERT_TRUE(text);
    EXPECT_EQ(dumpStyledText(*text), "[a\\n]{'Avenir' 18} [b\\n]{'Avenir' 36 b}");
}

// Input without text is a success with an empty result, not a failure: the pointer is set, the
// error stays null, and no closing line feed is added, unlike for "Just text" in the table.
TEST(HTMLReader, EmptyAndBlankInputGiveEmptyText) {
    for (const char* html : {"", "  \n ", "<html></html>", "<!-- only a comment -->"}) {
        SCOPED_TRACE(html);
        ns::ErrorPtr error;
        auto text = ui::HTMLReader().read(html, nullptr, &error);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->length(), 0);
        EXPECT_FALSE(error);
    }
}

}  // namespace

namespace {

// The options decide whether the data is read, so the same bytes are first accepted and then
// refused with three other option sets.
TEST(StyledTextDocument, ImportReadsHTMLAndRefusesOtherTypesAndEncodings) {
    const auto data = ns::Data::fromString("<p>x</p>");
    ns::Dictionary attributes;
    ns::ErrorPtr error;
    auto text = ui::attributedStringWithData_options_documentAttributes_error(
        data, {{ui::DocumentTypeDocumentOption, ui::HTMLTextDocumentType}, {ui::CharacterEncodingDocumentOption, 4}},
        &attributes, &error);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string().UTF8String(), "x\n");
    EXPECT_EQ(attributes.objectForKey(ui::DocumentTypeDocumentAttribute), ns::Id(ui::HTMLTextDocumentType));
    // Refused are another document type, HTML in an encoding other than 4, and options that name
    // no type, so the type is not guessed from the data.
    const ns::Dictionary refused[] = {
        {{ui::DocumentTypeDocumentOption, ui::RTFDTextDocumentType}},
        {{ui::DocumentTypeDocumentOption, ui::HTMLTextDocumentType}, {ui::CharacterEncodingDocumentOption, 5}},
        {},
    };
    for (const auto& options : refused) {
        SCOPED_TRACE(options.description().UTF8String());
        // Cleared so that the error found below is known to come from this row's call.
        error.reset();
        EXPECT_FALSE(ui::attributedStringWithData_options_documentAttributes_error(data, options, &attributes, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ui::cStyledTextDocumentErrorDomain);
        EXPECT_EQ(error->code(), ui::cStyledTextDocumentErrorUnsupportedType);
        // The dictionary still holds the entries of the successful import when the first row runs,
        // so this shows that a refusal empties it.
        EXPECT_TRUE(attributes.empty());
    }
}

}  // namespace
