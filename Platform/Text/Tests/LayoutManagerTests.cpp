// The geometry here is checked by hand against the fixed metrics: at 10 pt a
// glyph is 6 pt wide, a space 3 pt, a line 12 pt high; a container 130 pt
// wide with the padding of 5 pt on each side holds 20 glyphs per line.
#include "Platform/Text/LayoutManager.hpp"

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/TextContainer.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using ns::MakeRange;
using ns::MakeRect;

// Ties a storage, a manager and a container together. A test calls setText first and then asks the
// manager, which makes glyphs and lines when a question needs them, so the order of questions
// decides how much is laid out at each point.
class LayoutManagerTests : public ::testing::Test {
protected:
    // Null until setText. The manager does not keep the storage alive, as the test that resets it
    // shows.
    std::shared_ptr<ui::TextStorage> storage;
    std::shared_ptr<ui::LayoutManager> manager = std::make_shared<ui::LayoutManager>();
    std::shared_ptr<ui::TextContainer> container = std::make_shared<ui::TextContainer>(ns::Size{130, 1000});

    // Without a style the key is left out altogether, so such text is laid out with the platform's
    // defaults.
    static ns::Dictionary attributes(double size, ui::ParagraphStylePtr style = nullptr) {
        ns::Dictionary result{{ns::FontAttributeName, ns::Id(ui::Font::systemFontOfSize(size))}};
        if (style) result.setObject_forKey(ns::Id(style), ns::ParagraphStyleAttributeName);
        return result;
    }

    // Puts a new storage under the same manager and container, so in a test with several rows each
    // row also checks that nothing of the row before is left over.
    void setText(const std::u16string& text, ui::ParagraphStylePtr style = nullptr) {
        storage = std::make_shared<ui::TextStorage>(ns::String(text), attributes(10, std::move(style)));
        manager->addTextContainer(container);
        storage->addLayoutManager(manager);
    }

    // Every line fragment of the text, as (glyph range, rectangle).
    std::vector<std::pair<ns::Range, ns::Rect>> fragments() {
        std::vector<std::pair<ns::Range, ns::Rect>> result;
        // The second rectangle handed to the block, the used one, is dropped here; glyph ranges
        // and full fragment rectangles are what two layouts are compared by.
        manager->enumerateLineFragmentsForGlyphRange_usingBlock(
            MakeRange(0, manager->numberOfGlyphs()),
            [&](ns::Rect rect, ns::Rect, ui::TextContainer&, ns::Range range, bool&) { result.emplace_back(range, rect); });
        return result;
    }

    // Every line fragment and every glyph's location, laid out to the end.
    std::pair<std::vector<std::pair<ns::Range, ns::Rect>>, std::vector<ns::Point>> layoutNow() {
        std::vector<ns::Point> locations;
        // Asking for each glyph's place takes layout to the last glyph, so comparing two results
        // compares whole texts.
        for (ns::Integer g = 0; g < manager->numberOfGlyphs(); ++g) locations.push_back(manager->locationForGlyphAtIndex(g));
        return {fragments(), locations};
    }

    // `count` paragraphs of up to `kinds` lengths, `step` x's apart, laid out whole.
    std::u16string setParagraphsLaidOut(int count, int kinds, int step) {
        // paragraph % kinds * step groups from the left: with 7 and 6 the runs of x are 0, 6, ...
        // 36 long, so the shortest paragraph (14 glyphs and the break) fits one line and the
        // longer ones wrap.
        std::u16string text;
        for (int paragraph = 0; paragraph < count; ++paragraph)
            text += u"paragraph " + std::u16string(static_cast<size_t>(paragraph % kinds * step), u'x') + u" end\n";
        setText(text);
        manager->ensureLayoutForTextContainer(*container);
        return text;
    }

    // The same styled text in a new storage, laid out from scratch.
    void layOutAFreshStorage() {
        // The text is taken out before the member is overwritten, because that drops the old
        // storage. Attached to the same manager, the new one has to be laid out from nothing,
        // which gives the result that edits are measured against.
        const ns::AttributedString now(*storage);
        storage = std::make_shared<ui::TextStorage>(now);
        storage->addLayoutManager(manager);
    }

    std::vector<ns::Range> lineRanges() {
        std::vector<ns::Range> result;
        for (const auto& [range, rect] : fragments()) result.push_back(range);
        return result;
    }
};

// Three soft-wrapped lines: "aaaaaaaaa bbbbbbbbb " (20), "ccccccccc ddddddddd " (20), "eeeeeeeee" (9).
const std::u16string kThreeLines = u"aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee";

// A line has 120 pt for glyphs. "aaaaaaaaa bbbbbbbbb " uses 18 * 6 + 2 * 3 = 114, and the next
// word does not fit; 20 letters fill the 120 exactly, and spaces after them hang over the edge
// instead of starting a line. Ranges count UTF-16 units and not widths: 19 letters and an e with
// its mark are 21 units in 20 glyph widths, and \r\n ends a line as one break, hence the 4 units
// of the second paragraph.
TEST_F(LayoutManagerTests, LinesHoldAsManyGlyphsAsTheWidthAllows) {
    struct Row {
        const char* name;
        std::u16string text;
        std::vector<ns::Range> lines;
    };
    const Row rows[] = {
        {"TwentyLettersFillOneLine", std::u16string(20, u'a'), {MakeRange(0, 20)}},
        {"LongWordIsCutAfterTwentyGlyphs", std::u16string(45, u'a'), {MakeRange(0, 20), MakeRange(20, 20), MakeRange(40, 5)}},
        {"WordsWrapAtSpaces", kThreeLines, {MakeRange(0, 20), MakeRange(20, 20), MakeRange(40, 9)}},
        {"TrailingSpacesHangInsteadOfWrapping", std::u16string(20, u'a') + u"   b", {MakeRange(0, 23), MakeRange(23, 1)}},
        {"CutKeepsACombiningMarkWithItsBase", std::u16string(19, u'a') + u"e\u0301e\u0301", {MakeRange(0, 21), MakeRange(21, 2)}},
        {"CutNeverSplitsASurrogatePair", std::u16string(20, u'a') + u"\U0001F600b", {MakeRange(0, 20), MakeRange(20, 3)}},
        // Graphemes are looked for a stretch at a time: one longer than such
        // a stretch, and lines of more units than one holds, cut as the rest.
        {"CutKeepsAGraphemeOfHundredsOfMarksWhole", std::u16string(19, u'a') + u"e" + std::u16string(300, u'\u0301') + u"bb",
         {MakeRange(0, 320), MakeRange(320, 2)}},
        {"CutCountsGlyphsOverLinesOfManyMarks", [] {
             // 45 bases with 20 marks each are 45 * 21 = 945 units; a line takes 20 bases, so 420,
             // 420 and 105 units.
             std::u16string word;
             for (int i = 0; i < 45; ++i) word += u"e" + std::u16string(20, u'\u0301');
             return word;
         }(),
         {MakeRange(0, 420), MakeRange(420, 420), MakeRange(840, 105)}},
        {"ParagraphsStartNewLines", u"ab\ncd\r\nef\u2029g", {MakeRange(0, 3), MakeRange(3, 4), MakeRange(7, 3), MakeRange(10, 1)}},
        {"LineSeparatorBreaksInsideAParagraph", u"ab\u2028cd", {MakeRange(0, 3), MakeRange(3, 2)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        setText(row.text);
        EXPECT_EQ(lineRanges(), row.lines);
    }
}

TEST_F(LayoutManagerTests, LineFragmentsSpanTheContainerAndGlyphsStartAfterThePadding) {
    setText(kThreeLines);
    ns::Range range;
    // Glyph 25 lies in the second line; the rectangle has the full width of the container, and the
    // range is that of the whole line.
    EXPECT_EQ(manager->lineFragmentRectForGlyphAtIndex_effectiveRange(25, &range), MakeRect(0, 12, 130, 12));
    EXPECT_EQ(range, MakeRange(20, 20));
    // Used: 9 + 1 + 9 glyphs and the hanging space (114 pt) plus both paddings.
    EXPECT_EQ(manager->lineFragmentUsedRectForGlyphAtIndex_effectiveRange(0, &range), MakeRect(0, 0, 124, 12));
    // Nine glyphs and both paddings: 9 * 6 + 10 = 64.
    EXPECT_EQ(manager->lineFragmentUsedRectForGlyphAtIndex_effectiveRange(45, &range), MakeRect(0, 24, 64, 12));
    // Locations are relative to their line's rectangle: glyph 20 opens the line at y 12, yet its y
    // is 8, the baseline's distance from the line's top.
    EXPECT_EQ(manager->locationForGlyphAtIndex(20), (ns::Point{5, 8}));
    // 5 for the padding, 54 for nine letters and 3 for the space.
    EXPECT_EQ(manager->locationForGlyphAtIndex(10), (ns::Point{62, 8}));
    // Past the text: nothing, so callers walking lines see no progress.
    EXPECT_EQ(manager->lineFragmentRectForGlyphAtIndex_effectiveRange(49, &range), ns::Rect{});
    EXPECT_EQ(range, MakeRange(0, 0));
    EXPECT_EQ(manager->usedRectForTextContainer(*container), MakeRect(0, 0, 124, 36));
}

TEST_F(LayoutManagerTests, BoundingRectOfARangeCoversEachLineItTouches) {
    setText(kThreeLines);
    // From the first "b" over two and a half lines.
    const auto range = MakeRange(10, 35);
    std::vector<ns::Rect> perLine;
    manager->enumerateLineFragmentsForGlyphRange_usingBlock(range, [&](ns::Rect rect, ns::Rect, ui::TextContainer&, ns::Range, bool&) {
        perLine.push_back(rect);
    });
    EXPECT_EQ(perLine.size(), 3u);
    // Within one line the box runs from the first glyph's left edge to the last one's right edge:
    // x 62, nine glyphs of 6.
    EXPECT_EQ(manager->boundingRectForGlyphRange_inTextContainer(MakeRange(10, 9), *container), MakeRect(62, 0, 54, 12));
    EXPECT_EQ(manager->boundingRectForGlyphRange_inTextContainer(MakeRange(40, 5), *container), MakeRect(5, 24, 30, 12));
    // Over several lines it is the union of the pieces: the left edge 5 comes from the second and
    // third line, the right edge 119 from the space that ends the first, so it is 114 wide.
    EXPECT_EQ(manager->boundingRectForGlyphRange_inTextContainer(range, *container), MakeRect(5, 0, 114, 36));
    // An empty range is a zero-wide box at its place.
    EXPECT_EQ(manager->boundingRectForGlyphRange_inTextContainer(MakeRange(22, 0), *container), MakeRect(17, 12, 0, 12));
    // The index just past the last glyph is a valid place too: 5 + 9 * 6 = 59 on the last line.
    EXPECT_EQ(manager->boundingRectForGlyphRange_inTextContainer(MakeRange(49, 0), *container), MakeRect(59, 24, 0, 12));
}

TEST_F(LayoutManagerTests, ExtraLineFragmentFollowsAFinalLineBreakOnly) {
    struct Row {
        const char* name;
        std::u16string text;
        ns::Rect extra;
        ns::Rect used;
    };
    // Used widths are glyphs plus the paddings, 2 * 6 + 10 = 22, and the used height counts the
    // extra line, hence 24 after a final break. With no text the paddings alone remain.
    const Row rows[] = {
        {"FinalNewline", u"ab\n", MakeRect(0, 12, 130, 12), MakeRect(0, 0, 22, 24)},
        {"FinalLineSeparator", u"ab\u2028", MakeRect(0, 12, 130, 12), MakeRect(0, 0, 22, 24)},
        {"NoFinalBreak", u"ab", ns::Rect{}, MakeRect(0, 0, 22, 12)},
        // No character to take a font from: the typing attributes give it.
        {"EmptyText", u"", MakeRect(0, 0, 130, 12), MakeRect(0, 0, 10, 12)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        setText(row.text);
        manager->setTypingAttributes(attributes(10));
        EXPECT_EQ(manager->extraLineFragmentRect(), row.extra);
        EXPECT_EQ(manager->extraLineFragmentTextContainer() != nullptr, !row.extra.isEmpty());
        EXPECT_EQ(manager->usedRectForTextContainer(*container), row.used);
    }
    setText(u"ab\n");
    EXPECT_EQ(manager->boundingRectForGlyphRange_inTextContainer(MakeRange(3, 0), *container), MakeRect(5, 12, 0, 12));
    double fraction = -1;
    // A point in the extra line means the end of the text, index 3, even far right of its start.
    // The fraction begins at -1 so that the 0 is known to be written.
    EXPECT_EQ(manager->characterIndexForPoint_inTextContainer_fractionOfDistanceBetweenInsertionPoints({40, 15}, *container, &fraction), 3);
    EXPECT_EQ(fraction, 0);
}

// Stops are measured from the padding, so 5 is added to each. With no style "a" ends at 6 and the
// next multiple of 28 gives 33. With the own stop at 10, b starts at 15 and ends 16 from the
// padding, past the last stop, so the next tab goes to 40 and a further one to 80.
TEST_F(LayoutManagerTests, TabsAdvanceToStopsThenToTheDefaultInterval) {
    auto style = std::make_shared<ui::MutableParagraphStyle>();
    style->setTabStops({ui::TextTab::tabWithAlignment_location_options(ui::TextAlignmentLeft, 10)});
    style->setDefaultTabInterval(40);
    struct Row {
        const char* name;
        std::u16string text;
        ui::ParagraphStylePtr style;
        ns::Integer glyph;
        double x;
    };
    const Row rows[] = {
        {"PlatformStopsEvery28", u"a\tb", nullptr, 2, 33},
        {"OwnStop", u"a\tb\tc", style, 2, 15},
        {"PastTheLastStopTheInterval", u"a\tb\tc", style, 4, 45},
        {"TwoTabsTwoIntervals", u"a\tb\t\tc", style, 5, 85},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        setText(row.text, row.style);
        EXPECT_EQ(manager->locationForGlyphAtIndex(row.glyph).x, row.x);
    }
}

TEST_F(LayoutManagerTests, LineHeightsTakeTheLargestFontAndTheParagraphSpacing) {
    auto style = std::make_shared<ui::MutableParagraphStyle>();
    style->setLineSpacing(2);
    style->setParagraphSpacing(4);
    style->setFirstLineHeadIndent(10);
    setText(u"ab\u2028cd\nef", style);
    // Lines of one paragraph are 12 + 2 high; its last one gets 4 more below.
    EXPECT_EQ(fragments()[0].second, MakeRect(0, 0, 130, 14));
    // The second line ends its paragraph: 12 + 2 + 4 = 18, starting where the first line's 14
    // ended.
    EXPECT_EQ(fragments()[1].second, MakeRect(0, 14, 130, 18));
    EXPECT_EQ(fragments()[2].second, MakeRect(0, 32, 130, 18));
    // The used rectangle starts at the 10 pt indent and leaves out the 4 pt below the paragraph: 2
    // * 6 + 10 wide and 12 + 2 high.
    EXPECT_EQ(manager->lineFragmentUsedRectForGlyphAtIndex_effectiveRange(7, nullptr), MakeRect(10, 32, 22, 14));
    // The first-line indent applies to a paragraph's first line only.
    EXPECT_EQ(manager->locationForGlyphAtIndex(0).x, 15);
    EXPECT_EQ(manager->locationForGlyphAtIndex(3).x, 5);
    EXPECT_EQ(manager->locationForGlyphAtIndex(6).x, 15);

    setText(u"ab");
    storage->addAttribute_value_range(ns::FontAttributeName, ns::Id(ui::Font::systemFontOfSize(20)), MakeRange(1, 1));
    ns::Range range;
    // One 20 pt glyph raises the whole line to 24 and moves the baseline from 8 to 16.
    EXPECT_EQ(manager->lineFragmentRectForGlyphAtIndex_effectiveRange(0, &range), MakeRect(0, 0, 130, 24));
    EXPECT_EQ(manager->locationForGlyphAtIndex(1), (ns::Point{11, 16}));
}

// Glyphs and UTF-16 units match one to one here, so the mark and the second half of the pair need
// glyphs of their own; they take no width, and the glyph after each has the same x.
TEST_F(LayoutManagerTests, CombiningMarksAndSurrogateTailsAreZeroWideGlyphs) {
    setText(u"e\u0301x\U0001F600y");
    ASSERT_EQ(manager->numberOfGlyphs(), 6);
    EXPECT_EQ(manager->propertyForGlyphAtIndex(1), ui::GlyphPropertyNonBaseCharacter);
    EXPECT_EQ(manager->propertyForGlyphAtIndex(3), 0);
    EXPECT_EQ(manager->propertyForGlyphAtIndex(4), ui::GlyphPropertyNull);
    EXPECT_EQ(manager->glyphAtIndex(4), 0u);
    EXPECT_EQ(manager->glyphIndexForCharacterAtIndex(4), 4);
    const double expectedX[] = {5, 11, 11, 17, 23, 23};
    for (ns::Integer g = 0; g < 6; ++g) EXPECT_EQ(manager->locationForGlyphAtIndex(g).x, expectedX[g]) << "glyph " << g;
    // A glyph index past the end throws here, while the line queries answer one with an empty
    // range.
    EXPECT_THROW(manager->glyphAtIndex(6), ns::Exception);
}

TEST_F(LayoutManagerTests, PointsFindTheGlyphAndCharacterUnderThem) {
    struct Row {
        const char* name;
        std::u16string text;
        ns::Point point;
        ns::Integer glyph;
        ns::Integer character;
        double fraction;  // between insertion points
    };
    // (27.5 - 5) / 6 = 3.75 gives the fourth glyph of the line, 23, with fraction 0.75. A point
    // outside a line goes to its nearest end, and right of "ab\n" that is after the b and not
    // after the break, so an insertion point stays on the line it was asked for. A base with its
    // mark, or a surrogate pair, counts as one step, with the index at its start.
    const Row rows[] = {
        {"InsideAGlyph", kThreeLines, {27.5, 13}, 23, 23, 0.75},
        {"LeftOfTheLine", kThreeLines, {0, 13}, 20, 20, 0},
        {"PastTheLineEnd", u"ab\ncd", {100, 5}, 1, 1, 1},
        {"BelowTheText", kThreeLines, {6, 500}, 40, 40, 1.0 / 6},
        {"BaseWithCombiningMark", u"e\u0301x", {7, 5}, 0, 0, 2.0 / 6},
        {"SurrogatePair", u"x\U0001F600", {14, 5}, 1, 1, 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        setText(row.text);
        EXPECT_EQ(manager->glyphIndexForPoint_inTextContainer(row.point, *container), row.glyph);
        double fraction = -1;
        EXPECT_EQ(manager->characterIndexForPoint_inTextContainer_fractionOfDistanceBetweenInsertionPoints(row.point, *container, &fraction),
                  row.character);
        EXPECT_DOUBLE_EQ(fraction, row.fraction);
    }
}

TEST_F(LayoutManagerTests, AnEditBatchInvalidatesLayoutFromTheEditedParagraph) {
    setText(u"first\n" + kThreeLines);
    manager->ensureLayoutForTextContainer(*container);
    // 55 is the length of the text, 6 + 49, so this means that nothing is left to lay out.
    EXPECT_EQ(manager->firstUnlaidCharacterIndex(), 55);
    storage->beginEditing();
    storage->replaceCharactersInRange_withString(MakeRange(6, 9), u"a");
    storage->addAttribute_value_range(u"NSColor", ns::Id(u"red"), MakeRange(6, 1));
    EXPECT_EQ(manager->firstUnlaidCharacterIndex(), 55);  // nothing happens inside the batch
    storage->endEditing();
    // The edit starts at 6, right behind the first line break, and the paragraph before it keeps
    // its line.
    EXPECT_EQ(manager->firstUnlaidCharacterIndex(), 6);
    // "a bbbbbbbbb ccccccccc " fits one line now (22 glyphs, 120 pt up to the last "c").
    EXPECT_EQ(lineRanges(), (std::vector<ns::Range>{MakeRange(0, 6), MakeRange(6, 22), MakeRange(28, 19)}));

    // An edit at a paragraph's start lays out the paragraph before it again.
    storage->deleteCharactersInRange(MakeRange(5, 1));
    // The deleted break joined both paragraphs, so the paragraph of the edit now starts at 0. Its
    // first line holds "firsta bbbbbbbbb ", 6 + 1 + 9 + 1 = 17 units.
    EXPECT_EQ(manager->firstUnlaidCharacterIndex(), 0);
    EXPECT_EQ(lineRanges().front(), MakeRange(0, 17));
}

TEST_F(LayoutManagerTests, LinesAfterAnEditedParagraphMoveWithIt) {
    setText(u"aaaaaaaaa bbbbbbbbb ccccccccc\nlast\nend");
    manager->ensureLayoutForTextContainer(*container);
    EXPECT_EQ(manager->lineFragmentRectForGlyphAtIndex_effectiveRange(36, nullptr), MakeRect(0, 36, 130, 12));
    // The first paragraph shrinks to one line; then a second edit lands in
    // the next paragraph before anything is laid out again.
    storage->replaceCharactersInRange_withString(MakeRange(0, 9), u"a");
    // 24 counts in the text after the first edit, whose first paragraph is 22 units long, so
    // "last" becomes "laXst".
    storage->replaceCharactersInRange_withString(MakeRange(24, 0), u"X");
    EXPECT_EQ(lineRanges(), (std::vector<ns::Range>{MakeRange(0, 22), MakeRange(22, 6), MakeRange(28, 3)}));
    ns::Range range;
    // The line moved up by one line height, from 36 to 24, though neither edit touched its
    // paragraph.
    EXPECT_EQ(manager->lineFragmentRectForGlyphAtIndex_effectiveRange(29, &range), MakeRect(0, 24, 130, 12));
    EXPECT_EQ(range, MakeRange(28, 3));
    EXPECT_EQ(manager->locationForGlyphAtIndex(29), (ns::Point{11, 8}));
    EXPECT_EQ(manager->extraLineFragmentRect(), ns::Rect{});
}

TEST_F(LayoutManagerTests, LayoutAfterAnEditEqualsAFreshLayoutOfTheNewText) {
    struct Row {
        const char* name;
        std::u16string text;
        ns::Range replaced;
        std::u16string replacement;
    };
    // The rows change paragraph and line borders as well as plain text. In
    // NewlineJoinsACarriageReturn the \n completes a \r\n, so the first line must grow from 3 to 4
    // units although the insertion is at the start of the second paragraph.
    const Row rows[] = {
        {"AppendToTheLastParagraph", u"ab", MakeRange(2, 0), u"cd"},
        {"NewlineJoinsACarriageReturn", u"ab\rcd", MakeRange(3, 0), u"\n"},
        {"DeletedBreakJoinsParagraphs", u"ab\ncd\nef", MakeRange(2, 1), u""},
        {"InsertAtAParagraphStart", u"ab\ncd\nef", MakeRange(3, 0), u"xx"},
        {"SplitAWrappedParagraph", kThreeLines + u"\nlast", MakeRange(10, 0), u"\n"},
        {"GrownParagraphPushesLaterLinesDown", u"ab\ncd\nef", MakeRange(0, 0), std::u16string(30, u'x')},
        {"DeleteInsideAWrappedMiddleLine", kThreeLines + u"\nx\ny", MakeRange(25, 3), u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::u16string edited = row.text;
        edited.replace(static_cast<size_t>(row.replaced.location), static_cast<size_t>(row.replaced.length), row.replacement);
        // The expected lines come first, from the edited text set in one go; then the old text is
        // set and edited through the storage.
        setText(edited);
        const auto fresh = fragments();
        const auto freshExtra = manager->extraLineFragmentRect();
        setText(row.text);
        // Without a full layout before the edit there would be no old lines to keep or move, and
        // the comparison would prove nothing.
        manager->ensureLayoutForTextContainer(*container);
        storage->replaceCharactersInRange_withString(row.replaced, ns::String(row.replacement));
        EXPECT_EQ(fragments(), fresh);
        EXPECT_EQ(manager->extraLineFragmentRect(), freshExtra);
    }
}

TEST_F(LayoutManagerTests, ManyMixedEditsKeepLayoutEqualToAFreshOne) {
    // Edits of every kind at random places, with questions in between that
    // lay out only part of the text; a fixed seed keeps the run repeatable.
    const std::u16string pieces[] = {u"word ", u"longerwordthanoneline" + std::u16string(10, u'z'), u"\n", u"\r", u"\r\n",
                                     u"\t", u"e\u0301", u"\U0001F600", u"\u2028", u"  "};
    std::mt19937 random(7);
    setText(u"start\nof the text");
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const auto length = storage->length();
        // Both ends are included, so text is also added at the very end; the removal is cut to
        // what is left there.
        std::uniform_int_distribution<ns::Integer> place(0, length);
        const ns::Integer at = place(random);
        const ns::Integer removed = std::min<ns::Integer>(length - at, static_cast<ns::Integer>(random() % 4));
        const auto& piece = pieces[random() % std::size(pieces)];
        // Never split a surrogate pair: the fresh layout would see other text.
        const auto units = storage->string().view();
        // 0xDC00 under the mask 0xFC00 marks the second half of a surrogate pair, DC00 to DFFF.
        // Both ends of the range are tested, since a cut in front of such a unit leaves half a
        // character; index 0 and the end of the text cannot split one.
        auto splitsPair = [&](ns::Integer i) { return i > 0 && i < length && (units[static_cast<size_t>(i)] & 0xFC00) == 0xDC00; };
        if (splitsPair(at) || splitsPair(at + removed)) continue;
        // About one step in five changes a font size, so that line heights vary; the others insert
        // a piece, and about a third of those also remove up to 3 units.
        if (random() % 5 == 0) {
            const double size = random() % 2 ? 20 : 10;
            storage->addAttribute_value_range(ns::FontAttributeName, ns::Id(ui::Font::systemFontOfSize(size)), MakeRange(at, removed));
        } else {
            storage->replaceCharactersInRange_withString(MakeRange(at, random() % 3 == 0 ? removed : 0), ns::String(piece));
        }
        // Lays out up to a random glyph, so the next edits meet text that is laid out in part. The
        // + 1 lets the index be the length, one past the last glyph.
        manager->lineFragmentRectForGlyphAtIndex_effectiveRange(static_cast<ns::Integer>(random() % (storage->length() + 1)), nullptr);
        // The comparison also finishes the layout, so nine steps in ten skip it and edits pile up
        // on unfinished lines.
        if (step % 10 != 9) continue;
        auto layoutNow = [&] {
            std::vector<ns::Point> locations;
            for (ns::Integer g = 0; g < manager->numberOfGlyphs(); ++g) locations.push_back(manager->locationForGlyphAtIndex(g));
            return std::make_pair(fragments(), locations);
        };
        const auto incremental = layoutNow();
        // A new storage with the same styled text is laid out from scratch.
        const ns::AttributedString text(*storage);
        // The loop goes on editing this new storage, which the comparison below lays out to its
        // end.
        storage = std::make_shared<ui::TextStorage>(text);
        storage->addLayoutManager(manager);
        ASSERT_EQ(incremental, layoutNow());
    }
}

TEST_F(LayoutManagerTests, EditsBetweenLayoutsKeepLinesAndUsedRectEqualToAFreshLayout) {
    // Several edits before any question leave holes among the kept lines
    // (paragraphs edited earlier and not laid out again); layout must take
    // back only the runs without a hole, and the used rectangle, kept
    // without walking the lines, must stay that of a fresh layout.
    setParagraphsLaidOut(40, 7, 6);
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        for (int edit = 0; edit < 1 + round % 4; ++edit) {
            const auto length = storage->length();
            const ns::Integer at = static_cast<ns::Integer>(random() % static_cast<unsigned>(length + 1));
            const ns::Integer removed = std::min<ns::Integer>(length - at, static_cast<ns::Integer>(random() % 3));
            // The empty piece makes a pure deletion, or with nothing removed an edit that changes
            // nothing.
            const char16_t* pieces[] = {u"w", u"wide words ", u"\n", u"" };
            storage->replaceCharactersInRange_withString(MakeRange(at, removed), ns::String(pieces[random() % 4]));
        }
        // Half the rounds lay out only up to the middle first.
        if (round % 2) manager->lineFragmentRectForGlyphAtIndex_effectiveRange(storage->length() / 2, nullptr);
        const auto incremental = layoutNow();
        const auto used = manager->usedRectForTextContainer(*container);
        layOutAFreshStorage();
        ASSERT_EQ(incremental, layoutNow());
        ASSERT_EQ(used, manager->usedRectForTextContainer(*container));
    }
}

TEST_F(LayoutManagerTests, LongTextsKeepAFreshLayoutThroughLargeEditsAndManyParagraphStyles) {
    // Thousands of lines, so that the room kept for lines grows under a
    // paste of thousands of lines in the middle and shrinks after a cut of
    // half the text, and paragraph styles made one by one, more than the
    // lines keep at once, each checked again by a later style edit.
    const std::u16string text = setParagraphsLaidOut(3000, 5, 8);
    // Makes a new object on each call, even though the indents 0, 4 and 8 repeat, so styles that
    // are equal in value arrive as different objects.
    auto indented = [](double indent) {
        auto style = std::make_shared<ui::MutableParagraphStyle>();
        style->setHeadIndent(indent);
        style->setFirstLineHeadIndent(indent);
        return style;
    };
    std::mt19937 random(3);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Rounds 0 and 3 paste half of the first text here, 1 and 4 cut half of the current text
        // around this point, and 2 and 5 restyle paragraphs.
        const ns::Integer middle = storage->length() / 2;
        if (round % 3 == 0) {
            storage->replaceCharactersInRange_withString(MakeRange(middle, 0), ns::String(text.substr(0, text.size() / 2)));
        } else if (round % 3 == 1) {
            storage->deleteCharactersInRange(MakeRange(middle / 2, middle));
        } else {
            for (int edit = 0; edit < 1000; ++edit) {
                const auto at = static_cast<ns::Integer>(random() % static_cast<unsigned>(storage->length()));
                const ns::Range paragraph = storage->string().paragraphRangeForRange(MakeRange(at, 0));
                storage->addAttribute_value_range(ns::ParagraphStyleAttributeName, ns::Id(indented(4.0 * (random() % 3))), paragraph);
                // A question after each edit forces layout up to that place, so a new style is put
                // to use before the next one comes.
                manager->lineFragmentRectForGlyphAtIndex_effectiveRange(at, nullptr);
            }
        }
        manager->lineFragmentRectForGlyphAtIndex_effectiveRange(static_cast<ns::Integer>(random() % static_cast<unsigned>(storage->length())), nullptr);
        const auto incremental = fragments();
        const auto used = manager->usedRectForTextContainer(*container);
        layOutAFreshStorage();
        ASSERT_EQ(incremental, fragments());
        ASSERT_EQ(used, manager->usedRectForTextContainer(*container));
    }
}

TEST_F(LayoutManagerTests, DrawnAttributesKeepTheLinesAndLaidOutOnesLayOutAgain) {
    auto withIndent = std::make_shared<ui::MutableParagraphStyle>();
    withIndent->setHeadIndent(12);
    struct Row {
        const char* name;
        ns::String attribute;
        ns::Id value;
        bool keepsLines;
    };
    const Row rows[] = {
        {"ForegroundColour", ns::ForegroundColorAttributeName, ns::Id(u"red"), true},
        {"AnEqualFont", ns::FontAttributeName, ns::Id(ui::Font::systemFontOfSize(10)), true},
        {"AnEqualParagraphStyle", ns::ParagraphStyleAttributeName, ns::Id(ui::ParagraphStyle::defaultParagraphStyle()), true},
        {"ALargerFont", ns::FontAttributeName, ns::Id(ui::Font::systemFontOfSize(20)), false},
        {"AnotherParagraphStyle", ns::ParagraphStyleAttributeName, ns::Id(std::static_pointer_cast<const ui::ParagraphStyle>(withIndent)), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        setText(u"first\n" + kThreeLines);
        manager->ensureLayoutForTextContainer(*container);
        storage->addAttribute_value_range(row.attribute, row.value, MakeRange(6, 20));
        // The range lies inside the second paragraph, 6 to 55. Where the new value equals the old
        // one, or changes only the drawing, 55 shows that no line was given up; otherwise layout
        // starts again at the paragraph's 6.
        EXPECT_EQ(manager->firstUnlaidCharacterIndex(), row.keepsLines ? 55 : 6);
        const auto edited = layoutNow();
        storage = std::make_shared<ui::TextStorage>(ns::AttributedString(*storage));
        storage->addLayoutManager(manager);
        EXPECT_EQ(edited, layoutNow());
    }
}

// Hides the spaces after the first paragraph (null glyphs) once `hidden` is set.
struct HiddenSpacesDelegate : ui::LayoutManagerDelegate {
    bool hidden = false;
    // Returning 0 keeps the proposed glyphs; a replacement is handed over through the manager, and
    // the count returned says how many glyphs were set. Only properties change here, the glyph
    // numbers go back as they came.
    ns::UInteger layoutManager_shouldGenerateGlyphs_properties_characterIndexes_font_forGlyphRange(
        ui::LayoutManager& manager, std::span<const ui::Glyph> glyphs, std::span<const ns::Integer> properties,
        std::span<const ns::UInteger> characterIndexes, const std::shared_ptr<const ui::Font>& font, ns::Range range) override {
        if (!hidden) return 0;
        // The proposals are read-only spans, so the changes go into a copy.
        std::vector<ns::Integer> shown(properties.begin(), properties.end());
        for (size_t i = 0; i < shown.size(); ++i)
            if (characterIndexes[i] > 6 && glyphs[i] == ' ') shown[i] = ui::GlyphPropertyNull;
        manager.setGlyphs_properties_characterIndexes_font_forGlyphRange(glyphs, shown, characterIndexes, font, range);
        return shown.size();
    }
};

TEST_F(LayoutManagerTests, GlyphsMadeAgainKeepTheLinesUnlessTheirPropertiesChange) {
    auto delegate = std::make_shared<HiddenSpacesDelegate>();
    setText(u"first\n" + kThreeLines);
    manager->setDelegate(delegate);
    const auto plain = layoutNow();
    const ns::Range everything = MakeRange(0, storage->length());
    // Has the glyphs made again without a change of text. The delegate still returns 0, so the new
    // glyphs match the old ones and the lines can stay.
    manager->invalidateGlyphsForCharacterRange_changeInLength_actualCharacterRange(everything, 0, nullptr);
    EXPECT_EQ(layoutNow(), plain);
    EXPECT_EQ(manager->firstUnlaidCharacterIndex(), 55);

    delegate->hidden = true;
    manager->invalidateGlyphsForCharacterRange_changeInLength_actualCharacterRange(everything, 0, nullptr);
    const auto hidden = layoutNow();
    // The space before it no longer takes its 3 pt, so x is 5 + 54 = 59 and not 62.
    EXPECT_EQ(manager->locationForGlyphAtIndex(16).x, 59);  // the first "b", right after the hidden space
    // The delegate stays with the manager, so the fresh layout hides the same spaces.
    storage = std::make_shared<ui::TextStorage>(ns::AttributedString(*storage));
    storage->addLayoutManager(manager);
    EXPECT_EQ(layoutNow(), hidden);
}

TEST_F(LayoutManagerTests, LayoutIsLazyAndEnsureLayoutCompletesIt) {
    std::u16string text;
    for (int i = 0; i < 50; ++i) text += u"paragraph\n";
    setText(text);
    manager->setAllowsNonContiguousLayout(true);
    manager->lineFragmentRectForGlyphAtIndex_effectiveRange(12, nullptr);
    // Glyph 12 is in the second paragraph of 10 units; layout stops at that paragraph's end, 20 of
    // 500.
    EXPECT_EQ(manager->firstUnlaidCharacterIndex(), 20);
    // True while the permission is given and text is still to be laid out; it turns false below
    // once layout is complete.
    EXPECT_TRUE(manager->hasNonContiguousLayout());
    manager->ensureLayoutForCharacterRange(MakeRange(0, storage->length()));
    EXPECT_FALSE(manager->hasNonContiguousLayout());
    // Below 50 lines of 12 pt.
    EXPECT_EQ(manager->extraLineFragmentRect(), MakeRect(0, 600, 130, 12));
    manager->setAllowsNonContiguousLayout(false);
    EXPECT_FALSE(manager->hasNonContiguousLayout());
}

TEST_F(LayoutManagerTests, ManagerOutlivingItsStorageAnswersAsForAnEmptyText) {
    setText(kThreeLines);
    manager->ensureLayoutForTextContainer(*container);
    // The manager has laid out 49 units by now, and none of those lines may be served once their
    // text is gone.
    storage.reset();
    EXPECT_EQ(manager->numberOfGlyphs(), 0);
    // Starts with odd values so that the zeros below are known to be written.
    ns::Range range{7, 7};
    EXPECT_EQ(manager->lineFragmentRectForGlyphAtIndex_effectiveRange(0, &range), ns::Rect{});
    EXPECT_EQ(range, MakeRange(0, 0));
    EXPECT_EQ(manager->boundingRectForGlyphRange_inTextContainer(MakeRange(0, 5), *container).size.width, 0);
    EXPECT_EQ(manager->characterIndexForPoint_inTextContainer_fractionOfDistanceBetweenInsertionPoints({20, 5}, *container, nullptr), 0);
}

TEST_F(LayoutManagerTests, NarrowerContainerLaysTheTextOutAgain) {
    setText(std::u16string(20, u'a'));
    EXPECT_EQ(lineRanges().size(), 1u);
    // 70 - 2 * 5 leaves 60 pt, ten glyphs a line. The test calls nothing on the manager here:
    // changing the container is enough to have the text laid out again.
    container->setSize({70, 1000});
    EXPECT_EQ(lineRanges(), (std::vector<ns::Range>{MakeRange(0, 10), MakeRange(10, 10)}));
    container->setLineFragmentPadding(0);
    // With no padding 11 glyphs of 6 pt fit in 70, so glyph 10 is back on the first line at 10 * 6
    // = 60; with the old lines it would open the second.
    EXPECT_EQ(manager->locationForGlyphAtIndex(10).x, 60);
}

// Shows no-break spaces as middle dots, as an editor may.
struct MiddleDotDelegate : ui::LayoutManagerDelegate {
    // Counts calls, which shows how many font runs had glyphs made and whether an edit makes more
    // of them than it needs.
    int calls = 0;
    ns::UInteger layoutManager_shouldGenerateGlyphs_properties_characterIndexes_font_forGlyphRange(
        ui::LayoutManager& manager, std::span<const ui::Glyph> glyphs, std::span<const ns::Integer> properties,
        std::span<const ns::UInteger> characterIndexes, const std::shared_ptr<const ui::Font>& font, ns::Range range) override {
        ++calls;
        std::vector<ui::Glyph> shown(glyphs.begin(), glyphs.end());
        bool changed = false;
        for (auto& glyph : shown) {
            // Glyph numbers equal character codes with the font used here, so a no-break space can
            // be found by its code.
            if (glyph == 0xA0) {
                glyph = 0xB7;
                changed = true;
            }
        }
        if (!changed) return 0;
        manager.setGlyphs_properties_characterIndexes_font_forGlyphRange(shown, properties, characterIndexes, font, range);
        return shown.size();
    }
};

TEST_F(LayoutManagerTests, DelegateMayReplaceTheProposedGlyphs) {
    auto delegate = std::make_shared<MiddleDotDelegate>();
    setText(u"a\u00A0b c");
    storage->addAttribute_value_range(ns::FontAttributeName, ns::Id(ui::Font::systemFontOfSize(20)), MakeRange(4, 1));
    manager->setDelegate(delegate);
    EXPECT_EQ(manager->glyphAtIndex(1), 0xB7u);
    EXPECT_EQ(manager->glyphAtIndex(3), ui::Glyph{' '});
    EXPECT_EQ(delegate->calls, 2);  // one call per font run
    // The shown glyph keeps the space's width and its property.
    EXPECT_EQ(manager->propertyForGlyphAtIndex(1), ui::GlyphPropertyElastic);
    // 5 for the padding, 6 for the a and 3 for the dot that stands for the space.
    EXPECT_EQ(manager->locationForGlyphAtIndex(2).x, 14);
    // Only the edited glyphs are made again.
    storage->replaceCharactersInRange_withString(MakeRange(0, 1), u"\u00A0");
    EXPECT_EQ(manager->glyphAtIndex(0), 0xB7u);
    // One call more for the replaced first character; the run at 20 pt is not asked about again.
    EXPECT_EQ(delegate->calls, 3);
}

}  // namespace
