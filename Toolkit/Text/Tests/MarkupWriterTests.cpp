/*
 * Checks the markup written for styled texts that are built by hand. A test starts from plain
 * text, puts fonts, colours or other attributes on ranges, and compares the result of
 * writtenMarkup(), which checks and cuts off the ending with the marker comment. Ranges often take
 * in a line feed on purpose, since markers have to close before it. The last test calls the
 * wrapping helper alone and checks the growth it reports.
 */
#include "Platform/Text/Color.hpp"
#include "Toolkit/Text/Tests/MarkupExamples.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <gtest/gtest.h>

namespace {

using markup_testing::baseFont;
using markup_testing::plain;
using ns::MakeRange;

// The markup without the trailing line feeds and marker comment.
std::string writtenMarkup(const ns::AttributedString& text) {
    std::string markup = NSAttributedString_NYXAdditions::styledTextToZVMarkdown(text, *baseFont()).UTF8String();
    const std::string tail = "\n\n" + cZVMarkdownTag.UTF8String();
    // The cut below relies on this ending; a failure here is recorded but does not stop the
    // helper.
    EXPECT_TRUE(markup.ends_with(tail));
    return markup.substr(0, markup.size() - tail.size());
}

// Face and size both come from the font object, so a later call on the same range replaces both,
// while underline and colours stay.
void setFont(ns::MutableAttributedString& text, ui::FontPtr font, ns::Range range) {
    text.addAttribute_value_range(ns::FontAttributeName, font, range);
}

// The marker is spelled out here instead of taken from the constant, so a change to the constant
// fails this test. Texts already stored with the old marker depend on it.
TEST(MarkupWriter, EmptyTextIsTheMarkerAlone) {
    EXPECT_EQ(NSAttributedString_NYXAdditions::styledTextToZVMarkdown(ns::AttributedString(), *baseFont()).UTF8String(),
              "\n\n<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->");
}

TEST(MarkupWriter, EscapesMarkupCharacters) {
    struct Row {
        const char* text;
        const char* markup;
    };
    // A hash is escaped at the start of a line, where it could begin a heading, and left alone in
    // "C#". A hash that comes from a placeholder is escaped in mid-line too, as the last row
    // shows. The placeholders U+0001 to U+0005 stand for star, opening brace, closing brace,
    // backslash and hash, in that order.
    const Row rows[] = {
        {"a*b{c}d\\e", "a\\*b\\{c\\}d\\\\e"},  // four escapes: four characters more
        {"#1\n#2 and C# too", "\\#1\n\\#2 and C# too"},
        {"\x01\x02\x03\x04\x05", "\\*\\{\\}\\\\\\#"},  // stray placeholders come out as their escapes
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(writtenMarkup(plain(row.text)), row.markup);
    }
}

TEST(MarkupWriter, MarkersCloseAtLineFeeds) {
    auto italic = UIFont_NYXAdditions::getItalicsFont(*baseFont());
    struct Row {
        const char* name;
        const char* text;
        ns::Range italicRange;
        const char* markup;
    };
    // The range {0, 5} covers "word" and its line feed, yet the closing star comes before the line
    // feed. A style that goes on reopens on the next line. An empty line gets no markers, as an
    // empty italic pair would be "**", the bold marker.
    const Row rows[] = {
        {"WordAndLineFeed", "word\nnext", {0, 5}, "*word*\nnext"},
        {"TwoLines", "one\ntwo", {0, 7}, "*one*\n*two*"},
        {"EmptyLineInside", "a\n\nb", {0, 4}, "*a*\n\n*b*"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto text = plain(row.text);
        setFont(text, italic, row.italicRange);
        EXPECT_EQ(writtenMarkup(text), row.markup);
    }
}

TEST(MarkupWriter, NestsMarkersInTheirOrder) {
    auto text = plain("xy wordz");
    setFont(text, UIFont_NYXAdditions::getBoldItalicsFont(*baseFont()), MakeRange(0, 2));
    setFont(text, UIFont_NYXAdditions::getBoldFont(*baseFont()), MakeRange(3, 4));
    text.addAttribute_value_range(ns::UnderlineStyleAttributeName, 1, MakeRange(3, 4));
    text.addAttribute_value_range(ns::BackgroundColorAttributeName, NYXHighlightColorTable()[1], MakeRange(3, 4));
    // Highlight is outermost, then underline, then bold. The range of four stops before "z", which
    // therefore follows the last closer.
    EXPECT_EQ(writtenMarkup(text), "***xy*** {#{_**word**_}#}z");
}

TEST(MarkupWriter, HighlightsAndScripts) {
    auto text = plain("abcdef");
    text.addAttribute_value_range(ns::BackgroundColorAttributeName, ui::Color::blackColor(), MakeRange(0, 1));
    // Black and red are not in the table and fall back to the yellow marker. "a" and "b" differ in
    // colour, so they stay two runs with a marker pair each, although both come out yellow.
    text.addAttribute_value_range(ns::BackgroundColorAttributeName, ui::Color::redColor(), MakeRange(1, 1));
    text.addAttribute_value_range(ns::BackgroundColorAttributeName, NYXHighlightColorTable()[3], MakeRange(2, 1));
    text.addAttribute_value_range(ns::SuperscriptAttributeName, 2, MakeRange(3, 1));  // no marker for 2
    // The value 5 shows that a strikethrough style other than 1 is written as well.
    text.addAttribute_value_range(ns::StrikethroughStyleAttributeName, 5, MakeRange(4, 1));
    // The table's green at half opacity is another colour: a yellow highlight.
    text.addAttribute_value_range(ns::BackgroundColorAttributeName, NYXHighlightColorTable()[2]->colorWithAlphaComponent(0.5),
                                  MakeRange(5, 1));
    EXPECT_EQ(writtenMarkup(text), "{#a#}{#b#}{blue#c#}d{-e-}{#f#}");
}

TEST(MarkupWriter, HeadingLinesGetTheirPrefixes) {
    auto bold = [](double size) { return UIFont_NYXAdditions::getBoldFont(*baseFont()->fontWithSize(size)); };
    struct Row {
        const char* name;
        const char* text;
        ns::Range heading;
        double size;
        const char* markup;
    };
    // The level follows from how much larger the font is than the base size of 18: 24 is 6 more
    // and gives "#", 22 is 4 more and gives "##", while 27 matches no level. Heading lines get no
    // bold markers, since the prefix already implies the face.
    const Row rows[] = {
        {"FirstLineWithItsLineFeed", "Title\nbody", {0, 6}, 24, "# Title\nbody"},
        {"TwoLinesOfOneRun", "one\ntwo\nbody", {0, 8}, 22, "## one\n## two\nbody"},
        // A run that is not its whole line is no heading: the line stays one line, the run keeps its face.
        {"StartsInMidLineIsNoHeading", "intro Title\nbody", {6, 6}, 24, "intro **Title**\nbody"},
        {"AtTheEnd", "intro\nEnd", {6, 3}, 24, "intro\n# End"},
        {"NineLargerIsNoHeadingButBold", "big", {0, 3}, 27, "**big**"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto text = plain(row.text);
        setFont(text, bold(row.size), row.heading);
        EXPECT_EQ(writtenMarkup(text), row.markup);
    }
    // Level 3 uses Copperplate, which has no bold face to write.
    auto text = plain("Part\nbody");
    // Size 20 is 2 above the base, and the range of 5 takes in the line feed after "Part".
    setFont(text, ui::Font::fontWithName_size("Copperplate", 20), MakeRange(0, 5));
    EXPECT_EQ(writtenMarkup(text), "### Part\nbody");
}

TEST(MarkupWriter, WrappingReportsGrowthAndSkipsEmptyRanges) {
    using NSAttributedString_NYXAdditions::styledTextToZVMarkdownInsert_And_InString_AtRange_isHeadline;
    struct Row {
        const char* name;
        const char* before;
        ns::Range range;
        bool headline;
        const char* after;
        ns::Integer growth;
    };
    // Growth counts the inserted characters: "{_" and "_}" add 4 for each wrapped piece, so three
    // lines give 12. A piece with no text adds nothing, which keeps empty pairs out of the markup.
    const Row rows[] = {
        {"Plain", "abc", {1, 1}, false, "a{_b_}c", 4},
        {"Empty", "abc", {1, 0}, false, "abc", 0},
        {"HeadlineStopsBeforeLineFeed", "ab\n", {0, 3}, true, "{_ab_}\n", 4},
        {"LineFeedOnly", "\n", {0, 1}, false, "\n", 0},
        {"ReopensAfterEachLine", "a\nb\nc", {0, 5}, false, "{_a_}\n{_b_}\n{_c_}", 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ns::MutableString markup(row.before);
        // A caller that holds positions behind the range has to move them by this result, because
        // the string is changed in place.
        EXPECT_EQ(styledTextToZVMarkdownInsert_And_InString_AtRange_isHeadline("{_", "_}", markup, row.range, row.headline),
                  row.growth);
        EXPECT_EQ(markup.UTF8String(), row.after);
    }
}

}  // namespace
