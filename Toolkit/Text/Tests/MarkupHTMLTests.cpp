/*
 * Compares the page and body built from markup with literal expected strings. page() adds the
 * marker comment to a piece of markup and runs the whole conversion; htmlBody() cuts out what lies
 * between the body tags, so the conversion table can leave the head aside. The tests of whole
 * pages build their head from the shared string constants. The last test calls the in-place tag
 * replacement directly.
 */
#include "Toolkit/Text/Tests/MarkupExamples.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_MarkupHTML.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <gtest/gtest.h>

namespace {

using namespace NSString_NYXAdditions;

// Expected pages join these pieces in order: kHead, kTabClass unless tabs are styled inline,
// kHeadEnd, the body, kTail. The family and size in the style rule must agree with
// markup_testing::baseFont(), which page() passes in.
const std::string kHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">\n"
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
    "<title>Notes</title><style type=\"text/css\"> * { font-family: 'Helvetica Neue'; font-size: 18; "
    "list-style-type:disc; } ul { margin: 0; }";
const std::string kTabClass = " .t { display: inline-block; margin: 0; padding: 0; text-decoration: inherit; }";
const std::string kHeadEnd = "</style></head><body>";
const std::string kTail = "</body></html>";

std::string page(const std::string& markup, bool inlineTabs = false, const char* title = "Notes") {
    // The expected pages have kTail right after the body, so neither these line feeds nor the
    // marker may leave anything in the HTML.
    ns::String text(markup + "\n\n" + cZVMarkdownTag.UTF8String());
    return markdownToHTMLWithTitle_andFont_andInlineStyledTabs(text, title, *markup_testing::baseFont(), inlineTabs)
        .UTF8String();
}

std::string htmlBody(const std::string& markup, bool inlineTabs = false) {
    std::string html = page(markup, inlineTabs);
    auto start = html.find("<body>");
    auto end = html.rfind(kTail);
    return html.substr(start + 6, end - start - 6);
}

TEST(MarkupHTML, PageHeadWithAndWithoutTheTabClass) {
    EXPECT_EQ(page("x"), kHead + kTabClass + kHeadEnd + "x" + kTail);
    EXPECT_EQ(page("x", true), kHead + kHeadEnd + "x" + kTail);
}

TEST(MarkupHTML, BodyConversions) {
    struct Row {
        const char* name;
        const char* markup;
        const char* body;
    };
    // A heading runs to the line feed, which it consumes, or to the end of the text, so the second
    // "# " in "x # y # " stays text. The blank in "{# x#}" must not make a heading of the opener.
    // In "C:\\**x**", as the converter sees it, the first backslash takes the second, so the stars
    // still open bold.
    const Row rows[] = {
        {"Entities", "a & b < c > \"d\"\u00A0e\u2011f", "a &amp; b &lt; c &gt; &quot;d&quot;&nbsp;e&#8209;f"},
        {"HeadingsConsumeTheirLineFeed", "# One\n## Two\n### Three\ntext", "<h1>One</h1><h2>Two</h2><h3>Three</h3>text"},
        {"HashBlankInMidLineStartsH1", "see # this\nnext", "see <h1>this</h1>next"},
        {"HeadingAtTheEndOfTheText", "x # y # ", "x <h1>y # </h1>"},
        {"OpenersWithBlankAreNoHeadings", "{# x#} {sub# 2#}", "<span style=\"background-color:#E8EF13\"> x</span> <sub> 2</sub>"},
        {"BoldItalicNestsStrongAroundEm", "***x***", "<strong><em>x</em></strong>"},
        {"Emphasis", "**b** *i* {_u_} {-s-} {sup#2#}", "<strong>b</strong> <em>i</em> <u>u</u> <strike>s</strike> <sup>2</sup>"},
        {"PairsSpanLines", "**a\nb**", "<strong>a<br/>b</strong>"},
        {"Highlights", "{#y#}{green#g#}{blue#b#}",
         "<span style=\"background-color:#E8EF13\">y</span><span style=\"background-color:#13EF13\">g</span>"
         "<span style=\"background-color:#13E8EF\">b</span>"},
        {"HighlightedSubscript", "{#{sub#x#}#}", "<span style=\"background-color:#E8EF13\"><sub>x</sub></span>"},
        {"EscapedCharacters", "\\*\\{\\}\\#\\\\", "*{}#\\"},
        {"OtherBackslashesStay", "\\x", "\\x"},
        {"EscapedBackslashBeforeBold", "C:\\\\**x**", "C:\\<strong>x</strong>"},
        {"ThreeItemsOneList", "• a\n• b\n• c", "<ul><li>a</li><li>b</li><li>c</li></ul>"},
        {"TwoListsAroundALine", "• a\nplain\n• b\nend", "<ul><li>a</li></ul>plain<br/><ul><li>b</li></ul>end"},
        {"TabsShareOneBlock", "a\t\tb\tc", "a<pre class=\"t\">&#09;&#09;</pre>b<pre class=\"t\">&#09;</pre>c"},
        {"LineFeedsBreak", "a\n\nb", "a<br/><br/>b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(htmlBody(row.markup), row.body);
    }
    // With inline tabs the head has no .t rule, so the block carries the same declarations itself.
    EXPECT_EQ(htmlBody("\t", true),
              "<pre style=\"display:inline-block;margin:0;padding:0;text-decoration:inherit;\">&#09;</pre>");
}

TEST(MarkupHTML, TitleAndFontFamilyAreEscaped) {
    std::string html = page("x", false, "</title><script>alert(\"x\")</script> & co");
    // Unescaped, the closing tag in this title would end the element early and the rest would be
    // read as page content.
    EXPECT_NE(html.find("<title>&lt;/title&gt;&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co</title>"),
              std::string::npos);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
}

TEST(MarkupHTML, StyledTextPageGoesThroughTheWriter) {
    ns::MutableAttributedString text(ns::String("1 < 2"), markup_testing::baseAttributes());
    text.addAttribute_value_range(ns::UnderlineStyleAttributeName, 1, ns::MakeRange(0, 1));
    std::string html = NSAttributedString_NYXAdditions::styledTextToHTMLWithTitle_andBaseFont(text, "Notes",
                                                                                              *markup_testing::baseFont())
                           .UTF8String();
    EXPECT_EQ(html, kHead + kTabClass + kHeadEnd + "<u>1</u> &lt; 2" + kTail);
}

TEST(MarkupHTML, TagReplacementInPlace) {
    ns::MutableString text("a ## b\nc ## d");
    // With a line feed as end tag, the end of the text closes the element too: "d" gets its
    // closing tag with nothing after it. A "**" pair needs its real closer, so the lone "**"
    // before the last "b" stays as it is.
    markdownToHTMLTagReplace_StartTag_EndTag_InString("h2", "## ", "\n", text);
    EXPECT_EQ(text.UTF8String(), "a <h2>b</h2>c <h2>d</h2>");
    ns::MutableString unclosed("**a** **b");
    markdownToHTMLTagReplace_StartTag_EndTag_InString("strong", "**", "**", unclosed);
    EXPECT_EQ(unclosed.UTF8String(), "<strong>a</strong> **b");
}

}  // namespace
