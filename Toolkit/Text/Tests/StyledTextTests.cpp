/*
 * Exercises the attributed-string helpers around a common base font: whether text counts as
 * styled, how list paragraphs and headings are recognised and built, and how attributes,
 * replacements and script sizes are applied. Sample texts mostly start from plain() and get
 * attributes over ranges given as start and length. Results are compared as flags, as font
 * properties or as a dump of the runs. The last test also runs the markup reader, so that its
 * script size and the size helper cannot drift apart unnoticed.
 */
#include "Platform/Text/Color.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/Tests/MarkupExamples.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <gtest/gtest.h>

namespace {

using NSAttributedString_NYXAdditions::fontAttribute;
using NSAttributedString_NYXAdditions::getParagraphListStyle;
using NSAttributedString_NYXAdditions::hasMoreThanOneAtrribute;
using NSAttributedString_NYXAdditions::headingFontForLevel_baseFont;
using NSAttributedString_NYXAdditions::headingLevelForSizeDifference;
using NSAttributedString_NYXAdditions::isParagraphListStyle;
using NSAttributedString_NYXAdditions::isStyledText;
using NSAttributedString_NYXAdditions::paragraphStyleAttribute;
using NSAttributedString_NYXAdditions::scriptSizeForSize;
using markup_testing::baseFont;
using markup_testing::plain;
using ns::MakeRange;

// Works on a copy, so setting the indents leaves the default style untouched. The tests use 3 and
// 38 for a list paragraph and other pairs for ordinary ones.
ui::MutableParagraphStylePtr styleWithIndents(double firstLine, double head) {
    auto style = ui::ParagraphStyle::defaultParagraphStyle()->mutableCopy();
    style->setFirstLineHeadIndent(firstLine);
    style->setHeadIndent(head);
    return style;
}

TEST(StyledText, WhatCountsAsStyled) {
    struct Row {
        const char* name;
        ns::MutableAttributedString text;
        bool styled;
    };
    auto oneBoldWord = plain("one bold word");
    // Start 4 and length 4 cover just the word "bold"; one such run is enough to make the whole
    // text styled.
    oneBoldWord.addAttribute_value_range(ns::FontAttributeName, UIFont_NYXAdditions::getBoldFont(*baseFont()), MakeRange(4, 4));
    auto ordinaryStyle = plain("text");
    ordinaryStyle.addAttribute_value_range(ns::ParagraphStyleAttributeName, styleWithIndents(0, 10), MakeRange(0, 4));
    auto listStyle = plain("• item");
    listStyle.addAttribute_value_range(ns::ParagraphStyleAttributeName, styleWithIndents(3, 38), MakeRange(0, 6));
    // These two differ from plain text in the font alone: one has the base face at 12 points, the
    // other has no font attribute. Both count as styled.
    auto otherFont = ns::MutableAttributedString(ns::String("text"), {{ns::FontAttributeName, baseFont()->fontWithSize(12)}});
    auto noFont = ns::MutableAttributedString(ns::String("text"));
    auto blackMarker = plain("text");
    blackMarker.addAttribute_value_range(ns::BackgroundColorAttributeName, ui::Color::blackColor(), MakeRange(0, 4));
    auto zeroUnderline = plain("text");
    // An underline value of 0 draws nothing, so the mere presence of the attribute must not count.
    zeroUnderline.addAttribute_value_range(ns::UnderlineStyleAttributeName, 0, MakeRange(0, 4));
    auto superscript = plain("text");
    superscript.addAttribute_value_range(ns::SuperscriptAttributeName, 1, MakeRange(0, 4));
    // Two runs that differ only in ordinary paragraph styles, with head indents 10 and 20. The
    // text still counts as unstyled, so counting runs with these styles in place would give the
    // wrong answer.
    auto twoStylesOneRun = plain("ab");
    twoStylesOneRun.addAttribute_value_range(ns::ParagraphStyleAttributeName, styleWithIndents(0, 10), MakeRange(0, 1));
    twoStylesOneRun.addAttribute_value_range(ns::ParagraphStyleAttributeName, styleWithIndents(0, 20), MakeRange(1, 1));
    // The ordinary style covers units 0 to 2 with the line break, the list style 3 to 5. The list
    // paragraph has to be found although an ordinary one comes first.
    auto listBesideOrdinary = plain("ab\n• c");
    listBesideOrdinary.addAttribute_value_range(ns::ParagraphStyleAttributeName, styleWithIndents(0, 10), MakeRange(0, 3));
    listBesideOrdinary.addAttribute_value_range(ns::ParagraphStyleAttributeName, styleWithIndents(3, 38), MakeRange(3, 3));

    Row rows[] = {
        {"Empty", plain(""), false},
        {"BaseFontOnly", plain("plain text"), false},
        {"OneBoldWord", oneBoldWord, true},
        {"OrdinaryParagraphStyle", ordinaryStyle, false},
        {"ListParagraphStyle", listStyle, true},
        {"OtherFont", otherFont, true},
        {"NoFont", noFont, true},
        {"BlackMarker", blackMarker, true},
        {"ZeroUnderline", zeroUnderline, false},
        {"Superscript", superscript, true},
        {"TwoOrdinaryStylesRemoved", twoStylesOneRun, false},
        {"ListBesideOrdinaryStyle", listBesideOrdinary, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isStyledText(row.text, *baseFont()), row.styled);
    }
}

TEST(StyledText, ListStyleIsTheTwoIndents) {
    // Spacing and alignment are changed to show that they do not matter while the indents are 3
    // and 38. Half a point more on the head indent is enough to fail, and null is no list style.
    auto list = styleWithIndents(3, 38);
    list->setParagraphSpacing(12);
    list->setAlignment(ui::TextAlignmentCenter);
    EXPECT_TRUE(isParagraphListStyle(list.get()));
    EXPECT_FALSE(isParagraphListStyle(styleWithIndents(3, 38.5).get()));
    EXPECT_FALSE(isParagraphListStyle(nullptr));

    auto first = getParagraphListStyle();
    auto second = getParagraphListStyle();
    auto style = paragraphStyleAttribute(first);
    ASSERT_TRUE(style);
    EXPECT_TRUE(isParagraphListStyle(style.get()));
    EXPECT_NE(style, paragraphStyleAttribute(second));  // a fresh style each time
    // The style is handed out as mutable, so one object shared between calls would let a change
    // made for one text show in another.
    EXPECT_TRUE(first.objectForKey(ns::ParagraphStyleAttributeName).objectAs<ui::MutableParagraphStyle>());
}

TEST(StyledText, HeadingLevelOfSizeDifference) {
    struct Row {
        double difference;
        int level;
    };
    // The fraction is cut toward zero first: 0.9 counts as 0, 3.5 as 3 and -1.5 as -1. Then 1 to 3
    // give level 3, 4 and 5 give level 2, 6 and 7 give level 1, and 8 or more gives none. Of the
    // negative values here, -1, -3 and -5 stand for levels 1, 2 and 3, while -2 and -7 give 0.
    const Row rows[] = {{-1, 1}, {-3, 2}, {-5, 3}, {-2, 0}, {-7, 0}, {0, 0}, {0.9, 0}, {1, 3}, {2, 3}, {3.5, 3},
                        {4, 2},  {5, 2},  {6, 1},  {7, 1},  {7.9, 1}, {8, 0}, {9, 0}, {40, 0}, {-1.5, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.difference);
        EXPECT_EQ(headingLevelForSizeDifference(row.difference), row.level);
    }
    EXPECT_EQ(headingFontForLevel_baseFont(1, *baseFont())->fontName(), ns::String("HelveticaNeue-Bold"));
    EXPECT_EQ(headingFontForLevel_baseFont(2, *baseFont())->pointSize(), 22);
    EXPECT_EQ(headingFontForLevel_baseFont(3, *baseFont())->fontName(), ns::String("Copperplate"));
}

TEST(StyledText, RunCountStopsAtTwo) {
    auto text = plain("abc");
    EXPECT_FALSE(hasMoreThanOneAtrribute(text));
    // Underlining the middle letter leaves three runs, which answers the same as two would. A
    // single run or an empty text answers false.
    text.addAttribute_value_range(ns::UnderlineStyleAttributeName, 1, MakeRange(1, 1));
    EXPECT_TRUE(hasMoreThanOneAtrribute(text));
    EXPECT_FALSE(hasMoreThanOneAtrribute(plain("")));
}

TEST(StyledText, ApplyAttributesKeepsEachRunsFont) {
    auto bold = UIFont_NYXAdditions::getBoldFont(*baseFont());
    auto italic = UIFont_NYXAdditions::getItalicsFont(*baseFont());
    auto text = plain("bolditalic");
    text.addAttribute_value_range(ns::FontAttributeName, bold, MakeRange(0, 4));
    text.addAttribute_value_range(ns::FontAttributeName, italic, MakeRange(4, 6));
    // The range covers units 2 to 6 and crosses the font border at 4. The underline has to be
    // added to each run separately: one font for the whole range would turn "ita" bold or "ld"
    // italic.
    NSMutableAttributedString_NYXAdditions::applyAttributes_atRange(text, {{ns::UnderlineStyleAttributeName, 1}},
                                                                    MakeRange(2, 5));
    EXPECT_EQ(markup_testing::dumpRuns(text), "\"bo\" bold\n\"ld\" bold underline\n\"ita\" italic underline\n\"lic\" italic\n");
}

TEST(StyledText, ReplaceOccurrencesWorksBackwards) {
    // From the end, "aa" is found at index 1, which leaves "ab"; from the start it would be found
    // at 0 and leave "ba". Going backwards also means that a replacement of another length does
    // not shift the matches still to come.
    auto text = plain("aaa");
    NSMutableAttributedString_NYXAdditions::replaceOccurrencesOfString_withString_options(text, "aa", "b", ns::LiteralSearch);
    EXPECT_EQ(text.string(), ns::String("ab"));

    // Each replacement takes the attributes of the text it replaces.
    auto styled = plain("x-y-z");
    // Only the second hyphen, at index 3, is underlined. Both hyphens that replace it must be
    // underlined too, while the first pair merges with the plain text around it.
    styled.addAttribute_value_range(ns::UnderlineStyleAttributeName, 1, MakeRange(3, 1));
    NSMutableAttributedString_NYXAdditions::replaceOccurrencesOfString_withString_options(styled, "-", "--",
                                                                                          ns::LiteralSearch);
    EXPECT_EQ(markup_testing::dumpRuns(styled), "\"x--y\"\n\"--\" underline\n\"z\"\n");
}

TEST(StyledText, ScriptIsSevenPointsSmallerButNeverBelowOnePoint) {
    struct Row {
        double size;
        double script;
    };
    // 17 and 12 lose seven points. At 8 the result is exactly 1, and 6 stays at 1 where the
    // subtraction would go negative. A size already under one point is kept, since raising 0.5 to
    // 1 would make the script larger than its text.
    const Row rows[] = {{17, 10}, {12, 5}, {8, 1}, {6, 1}, {1, 1}, {0.5, 0.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        EXPECT_EQ(scriptSizeForSize(row.size), row.script);
        // The reader sizes a script run of markup by the same rule.
        const ns::Dictionary attributes{{ns::FontAttributeName, baseFont()->fontWithSize(row.size)}};
        const auto read = NSString_NYXAdditions::markdownToStyledTextWithAttributes(u"a{sub#b#}", attributes);
        // The markup around "b" is consumed, so two characters remain and the script is at index
        // 1. The length is asserted because that index is read next.
        ASSERT_EQ(read.length(), 2);
        const auto font = fontAttribute(read.attributesAtIndex_effectiveRange(1, nullptr));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->pointSize(), row.script);
    }
}

}  // namespace
