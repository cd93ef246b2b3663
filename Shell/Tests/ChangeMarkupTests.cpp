// The change page's markup: markers around changes and at line ends, the
// shortening of unchanged stretches at word boundaries, escaping that keeps
// the documents' own markup characters literal, and cuts that never split a
// surrogate pair. The run lists are written out, so these cases hold for any
// diff that produces them.
#include "Platform/Testing/PlatformTest.hpp"
#include "Shell/Comparison/VLNChangeMarkup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <gtest/gtest.h>

namespace {

using NYXTextDiff::Operation;
using NYXTextDiff::Run;
using NYXTextDiff::Runs;

const std::u16string cTail = u"\n" + cZVMarkdownTag.utf16();

std::u16string markupOf(const Runs& runs, bool trim) {
    return VLNChangeMarkup::markdownStringFromDiffOutput_trimUnchangedText(runs, trim).utf16();
}

// n characters of words: "word word word …", ending without a space.
std::u16string words(std::size_t n) {
    std::u16string out;
    while (out.size() < n) out += u"word ";
    out.resize(n);
    if (out.back() == u' ') out.back() = u'x';
    return out;
}

class ChangeMarkupTest : public ns::testing::PlatformTest {};

TEST_F(ChangeMarkupTest, ChangesGetTheirMarkersAndLineEndsCloseThem) {
    struct Case {
        const char* name;
        Runs runs;
        std::u16string expected;
    };
    const Case cases[] = {
        {"braces escaped", {{Operation::Delete, u"a{b}"}, {Operation::Insert, u"c"}}, u"{blue#{-a\\{b\\}-}#}{green#{_c_}#}"},
        {"deletion over a line end", {{Operation::Delete, u"x\ny"}}, u"{blue#{-x\u21B5-}#}\n{blue#{-y-}#}"},
        {"insertion over a line end", {{Operation::Equal, u"a"}, {Operation::Insert, u"b\n"}},
         u"a{green#{_b\u21B5_}#}\n{green#{__}#}"},
        {"empty runs add nothing", {{Operation::Equal, u""}, {Operation::Insert, u""}}, u""},
        {"two empty texts", {}, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(markupOf(c.runs, false), c.expected + cTail);
    }
    EXPECT_EQ(VLNChangeMarkup::markdownStringFromDiffOutput_trimUnchangedText(std::nullopt, true).utf16(), cTail);
}

TEST_F(ChangeMarkupTest, TrimmingShortensOnlyLongUnchangedStretches) {
    const std::u16string first = words(200), middle = words(400), shortMiddle = words(300), last = words(160);
    const Runs runs = {{Operation::Equal, first},  {Operation::Delete, u"D"},      {Operation::Equal, middle},
                       {Operation::Insert, u"I"},  {Operation::Equal, shortMiddle}, {Operation::Delete, u"E"},
                       {Operation::Equal, last}};
    const std::u16string trimmed = markupOf(runs, true);
    // The first run keeps its end from just after a space, within its last 150 characters.
    const std::u16string firstEnd = VLNChangeMarkup::trimBeginningOfText_withMaxLength(first, 150).utf16();
    EXPECT_LE(firstEnd.size(), 150u);
    EXPECT_EQ(firstEnd.front(), u'w');
    const std::u16string middleHead = VLNChangeMarkup::trimEndOfText_withMaxLength(middle, 150).utf16();
    const std::u16string middleTail = VLNChangeMarkup::trimBeginningOfText_withMaxLength(middle, 150).utf16();
    EXPECT_LE(middleHead.size(), 150u);
    EXPECT_NE(middleHead.back(), u' ');
    const std::u16string lastHead = VLNChangeMarkup::trimEndOfText_withMaxLength(last, 150).utf16();
    const std::u16string expected = u"(...)\n" + firstEnd + u"{blue#{-D-}#}" + middleHead + u"\n(...)\n" + middleTail +
                                    u"{green#{_I_}#}" + shortMiddle + u"{blue#{-E-}#}" + lastHead + u"\n(...)" + cTail;
    EXPECT_EQ(trimmed, expected);
    // Without trimming nothing is cut.
    EXPECT_EQ(markupOf(runs, false), first + u"{blue#{-D-}#}" + middle + u"{green#{_I_}#}" + shortMiddle + u"{blue#{-E-}#}" + last + cTail);
}

TEST_F(ChangeMarkupTest, TrimsCutAtWordBoundariesOnlyInTheKeptHalf) {
    using VLNChangeMarkup::trimBeginningOfText_withMaxLength;
    using VLNChangeMarkup::trimEndOfText_withMaxLength;
    const std::u16string solid(200, u'a');
    EXPECT_EQ(trimEndOfText_withMaxLength(solid, 150).length(), 150);
    EXPECT_EQ(trimBeginningOfText_withMaxLength(solid, 150).length(), 150);
    // A space at position 76 is late enough (150 - 76 < 75); one at 75 is not.
    std::u16string late(200, u'a'), early(200, u'a');
    late[76] = u' ';
    early[75] = u' ';
    EXPECT_EQ(trimEndOfText_withMaxLength(late, 150).length(), 76);
    EXPECT_EQ(trimEndOfText_withMaxLength(early, 150).length(), 150);
    // From the end: a space within the first 75 of the last 150 characters.
    std::u16string head(200, u'a');
    head[50 + 74] = u'\n';
    EXPECT_EQ(trimBeginningOfText_withMaxLength(head, 150).length(), 200 - 125);
    EXPECT_EQ(trimEndOfText_withMaxLength(u"short text", 150), ns::String(u"short text"));
}

TEST_F(ChangeMarkupTest, CutsNeverSplitASurrogatePair) {
    // 149 letters and an emoji: the 150th unit is a lead surrogate.
    const std::u16string emoji = u"\U0001F600";
    const std::u16string endCut = std::u16string(149, u'a') + emoji + std::u16string(50, u'b');
    const ns::String head = VLNChangeMarkup::trimEndOfText_withMaxLength(endCut, 150);
    EXPECT_EQ(head.length(), 149);
    const std::u16string beginningCut = std::u16string(50, u'b') + emoji + std::u16string(149, u'a');
    const ns::String tail = VLNChangeMarkup::trimBeginningOfText_withMaxLength(beginningCut, 150);
    EXPECT_EQ(tail.length(), 149);
    EXPECT_EQ(tail.utf16().front(), u'a');
}

TEST_F(ChangeMarkupTest, TheDocumentsOwnMarkupCharactersReadBackLiterally) {
    // Unescaped, "*b*" would read as italics and "\" would vanish.
    const Runs runs = {{Operation::Equal, u"# a *b* _c_ \\d "}, {Operation::Delete, u"{x}#"}, {Operation::Insert, u"**y**_"},
                       {Operation::Equal, u"\n# z"}};
    const ns::String page = markupOf(runs, false);
    auto body = NSString_NYXAdditions::removeZVMarkdownTag(page);
    ASSERT_TRUE(body);
    const ns::Dictionary attributes{{ns::FontAttributeName, ui::Font::systemFontOfSize(17)}};
    const ns::String read = NSString_NYXAdditions::markdownToStyledTextWithAttributes(*body, attributes).string();
    EXPECT_EQ(read.utf16(), u"# a *b* _c_ \\d {x}#**y**_\n# z");
}

TEST_F(ChangeMarkupTest, TheDifferenceIsClampedBetweenOneAndAHundredPercent) {
    EXPECT_DOUBLE_EQ(VLNChangeMarkup::differenceFraction(10, 1000), 0.01);
    EXPECT_DOUBLE_EQ(VLNChangeMarkup::differenceFraction(3, 1000), 0.01);
    EXPECT_DOUBLE_EQ(VLNChangeMarkup::differenceFraction(370, 1000), 0.37);
    EXPECT_DOUBLE_EQ(VLNChangeMarkup::differenceFraction(1500, 1000), 1.0);
    EXPECT_DOUBLE_EQ(VLNChangeMarkup::differenceFraction(0, 0), 1.0);
}

}  // namespace
