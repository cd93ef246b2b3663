/*
 * Checks the reader from the marker comment inwards: recognising and cutting the marker, turning
 * whole markup into styled text, and the two helpers that edit one line. Those helpers change a
 * plain line and the styled text together, with an offset that ties the two. Styles are compared
 * through dumpRuns, which prints one line for each run.
 */
#include "Toolkit/Text/Tests/MarkupExamples.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"
#include "Toolkit/Text/ZVMarkdownLine.hpp"

#include <gtest/gtest.h>

namespace {

using namespace NSString_NYXAdditions;

const std::string kTag = cZVMarkdownTag.UTF8String();

TEST(MarkupReader, RecognisesAndRemovesTheMarkerComment) {
    struct Row {
        const char* name;
        std::string text;
        bool markup;
        const char* withoutTag;  // null: nil
    };
    // The marker counts when nothing but blanks, tabs and line feeds follows it. Up to two line
    // feeds before it go with it, so three leave one. A null withoutTag expects no result, while
    // the marker alone gives an empty string, which is a result.
    const Row rows[] = {
        {"TwoLineFeeds", "text\n\n" + kTag, true, "text"},
        {"OneLineFeed", "text\n" + kTag, true, "text"},
        {"NoLineFeed", "text" + kTag, true, "text"},
        {"ThreeLineFeedsLeaveOne", "text\n\n\n" + kTag, true, "text\n"},
        {"TrailingBlanksAndLineFeeds", "text\n\n" + kTag + "  \n\t\n", true, "text"},
        {"TagInTheMiddle", "text\n\n" + kTag + "\nmore", false, nullptr},
        {"NoTag", "text", false, nullptr},
        {"TagAlone", kTag, true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ns::String text(row.text);
        EXPECT_EQ(isZVMarkdownByTag(text), row.markup);
        auto removed = removeZVMarkdownTag(text);
        ASSERT_EQ(removed.has_value(), row.withoutTag != nullptr);
        if (removed) {
            EXPECT_EQ(removed->UTF8String(), row.withoutTag);
        }
        // Cut in place, the same text, and a text without the tag untouched.
        ns::MutableString inPlace(text);
        // The return value tells whether a marker was cut, matching the optional above.
        EXPECT_EQ(removeZVMarkdownTagInPlace(inPlace), row.withoutTag != nullptr);
        EXPECT_EQ(inPlace.UTF8String(), row.withoutTag ? std::string(row.withoutTag) : row.text);
    }
}

TEST(MarkupReader, KeepsTerminatorsAndOtherBaseAttributes) {
    ns::Dictionary base = markup_testing::baseAttributes();
    base.setObject_forKey("keep", "custom");
    auto styled = markdownToStyledTextWithAttributes("**a**\r\nb\rc\u2028d", base);
    EXPECT_EQ(styled.string(), ns::String("a\r\nb\rc\u2028d"));
    EXPECT_EQ(styled.attribute_atIndex_effectiveRange("custom", 0, nullptr), ns::Id("keep"));
    // Index 2 is the line feed of "a\r\nb" once the stars are gone, so a line end keeps the base
    // attributes as well.
    EXPECT_EQ(styled.attribute_atIndex_effectiveRange("custom", 2, nullptr), ns::Id("keep"));
    // Bold ends before the carriage return. The literal is split before "d" because d is a hex
    // digit and would be taken into the \xA8 escape.
    EXPECT_EQ(markup_testing::dumpRuns(styled), "\"a\" bold\n\"\r\\nb\rc\xE2\x80\xA8" "d\"\n");
}

TEST(MarkupReader, OneKindOverOneLineInPlace) {
    // The line "x **b** y" sits after "ab\n" in the styled text.
    ns::MutableAttributedString styled(ns::String("ab\nx **b** y\nz"), markup_testing::baseAttributes());
    ns::MutableString line("x **b** y");
    // Offset 3 is the length of "ab\n", the place of the line in the styled text. The result is
    // the number of characters removed: two stars on either side of "b" make 4.
    const auto removed = markdownToStyledTextConvert_StartTag_EndTag_InString_AndAtrributed_WithOffset_andBaseFont(
        ZVMarkdownKindBold, "**", "**", line, styled, 3, *markup_testing::baseFont());
    EXPECT_EQ(removed, 4);
    EXPECT_EQ(line.UTF8String(), "x b y");
    EXPECT_EQ(markup_testing::dumpRuns(styled), "\"ab\\nx \"\n\"b\" bold\n\" y\\nz\"\n");

    // Both blanks of "x b y" go, so the line shrinks by 2, and the neighbouring lines stay as they
    // were.
    const auto shrunk = markdownToStyledTextReplace_With_InString_AndAtrributed_WithOffset(" ", "", line, styled, 3);
    EXPECT_EQ(shrunk, 2);
    EXPECT_EQ(line.UTF8String(), "xby");
    EXPECT_EQ(styled.string(), ns::String("ab\nxby\nz"));
}

TEST(MarkupReader, HostileLinesStayLinearAndLiteral) {
    // Many openers without closers, and long runs of escapes: the text comes
    // back unchanged apart from the decoded escapes.
    std::string openers;
    // Each round adds 13 characters and four openers, 260000 characters in all. Searching the rest
    // of the text for a closer from each opener would take billions of steps.
    for (int i = 0; i < 20000; ++i) openers += "{_{-{#{green#";
    auto styled = markdownToStyledTextWithAttributes(ns::String(openers), markup_testing::baseAttributes());
    EXPECT_EQ(styled.length(), static_cast<ns::Integer>(openers.size()));
    EXPECT_EQ(styled.runs().count(), 1);

    std::string escapes;
    for (int i = 0; i < 20000; ++i) escapes += "\\*";
    auto stars = markdownToStyledTextWithAttributes(ns::String(escapes), markup_testing::baseAttributes());
    // Decoded stars are text: 20000 of them in a row must not be read as emphasis.
    EXPECT_EQ(stars.string(), ns::String(std::string(20000, '*')));
}

}  // namespace
