// Line ranges and numbers, rectangles, visibility and scrolling of the editor.
#include "Editor/Testing/VLNTextViewTest.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using VLNTextViewGeometryTests = VLNTextViewTest;

// Enough words for `lines` laid-out lines of the 320-point view.
ns::String wrappingParagraph(VLNTextView& view, int lines) {
    // Adds one word at a time and asks the view for its line count until the text is one line too
    // long, then takes the last word back. The result is the longest such text that still fits the
    // wanted lines. The view is left holding the longer text, so a caller has to set the returned
    // one itself.
    std::u16string text;
    for (;;) {
        text += u"word ";
        view.setText(ns::String(text));
        if (view.countLines() > lines) {
            // Five is the length of "word " with its space, the piece that opened the extra line.
            text.resize(text.size() - 5);
            return ns::String(text);
        }
    }
}

TEST_F(VLNTextViewGeometryTests, LineNumbersCountLaidOutLinesAndTheLineAfterABreak) {
    struct Case {
        const char16_t* text;
        ns::Integer position;
        ns::Integer line;
    };
    const std::vector<Case> cases = {
        {u"", 0, 1},         {u"", 5, 1},           {u"a\nb", 0, 1},    {u"a\nb", 1, 1},
        {u"a\nb", 2, 2},     {u"a\nb", 3, 2},       {u"a\nb\n", 4, 3},  {u"\n\n", 1, 2},
        {u"\n\n", 2, 3},     {u"ab", 99, 1},
    };
    for (const auto& c : cases) {
        view->setText(ns::String(c.text));
        EXPECT_EQ(view->lineNumberAtCharacterPosition(c.position), c.line)
            << ns::String(c.text).UTF8String() << " @" << c.position;
    }
    view->setText(ns::String(u"one\ntwo\n"));
    // The empty line after a final line break counts, and so does the single line of an empty text
    // below.
    EXPECT_EQ(view->countLines(), 3);
    view->setText(ns::String());
    EXPECT_EQ(view->countLines(), 1);
}

TEST_F(VLNTextViewGeometryTests, ASoftWrappedParagraphCountsEachLaidOutLine) {
    const ns::String paragraph = wrappingParagraph(*view, 3);
    view->setText(paragraph);
    EXPECT_EQ(view->countLines(), 3);
    // The inner call gives the first line, which starts at 0, so its length is the index of the
    // second line's first character.
    const ns::Range second = view->rangeOfLineAtCharacterPosition(view->rangeOfLineAtCharacterPosition(0).length);
    EXPECT_EQ(view->lineNumberAtCharacterPosition(second.location), 2);
    EXPECT_EQ(view->lineNumberAtCharacterPosition(second.location + 1), 2);
    // With non-contiguous layout on, the count lays out what it needs first.
    view->layoutManager()->setAllowsNonContiguousLayout(true);
    view->setText(paragraph);
    EXPECT_EQ(view->countLines(), 3);
}

TEST_F(VLNTextViewGeometryTests, LineRangesAtTheEndOfTheText) {
    struct Case {
        const char16_t* text;
        ns::Integer position;
        ns::Range line;
    };
    // A line's range includes its line break: position 1 of "ab\ncd" gives {0, 3}. After a final
    // break the range is empty, {3, 0}, while at the end of a text without one it is the last
    // line. Position 42 is treated as the end.
    const std::vector<Case> cases = {
        {u"", 0, {0, 0}},
        {u"ab\n", 3, {3, 0}},
        {u"ab\ncd", 5, {3, 2}},
        {u"ab\ncd", 1, {0, 3}},
        {u"ab\ncd", 42, {3, 2}},
    };
    for (const auto& c : cases) {
        view->setText(ns::String(c.text));
        const ns::Range line = view->rangeOfLineAtCharacterPosition(c.position);
        EXPECT_EQ(line.location, c.line.location) << c.position;
        EXPECT_EQ(line.length, c.line.length) << c.position;
    }
}

TEST_F(VLNTextViewGeometryTests, EmptyRangesAtALineStartAreWidenedToACharacter) {
    view->setText(ns::String(u"abc\n\ndef"));
    const ui::Rect atStart = view->rectOfRange({0, 0});
    const ui::Rect firstCharacter = view->rectOfRange({0, 1});
    EXPECT_EQ(atStart.width(), firstCharacter.width());
    // Without this check the equality above would also hold if both rectangles were just the
    // one-point fallback.
    EXPECT_GT(atStart.width(), 1);
    // The empty line holds only its line break: one point wide.
    EXPECT_EQ(view->rectOfRange({4, 0}).width(), 1);
    // In view coordinates: the container inset is added.
    EXPECT_EQ(atStart.minY(), view->textContainerInset().top);
    view->setText(ns::String());
    EXPECT_EQ(view->rectOfRange({0, 0}).width(), 1);
}

TEST_F(VLNTextViewGeometryTests, RangesGetOneRectanglePerLaidOutLine) {
    const ns::String paragraph = wrappingParagraph(*view, 3);
    view->setText(paragraph);
    const ns::Range second = view->rangeOfLineAtCharacterPosition(view->rangeOfLineAtCharacterPosition(0).length);
    // The second line's end is the third line's first index, as the ranges follow each other
    // without a gap.
    const ns::Range third = view->rangeOfLineAtCharacterPosition(second.location + second.length);
    // Two and a half lines: from the first line's middle into the third's.
    const ns::Integer from = 2;
    const ns::Integer to = third.location + third.length / 2;
    // One rectangle each for the rest of the first line, the full second line and the first half
    // of the third.
    EXPECT_EQ(view->rectsOfRange({from, to - from}).size(), 3u);
    EXPECT_EQ(view->rectsOfRange({from, 1}).size(), 1u);
    // An empty range still gets one rectangle, so a caller has something to place a mark on.
    EXPECT_EQ(view->rectsOfRange({from, 0}).size(), 1u);
    EXPECT_EQ(view->rectsOfRange({0, paragraph.length()}).size(), 3u);
}

TEST_F(VLNTextViewGeometryTests, TextRangesConvertBothWays) {
    view->setText(ns::String(u"hello world"));
    auto range = view->textRangeFromNSRange({6, 5});
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(view->rangeFromUITextRange(range).location, 6);
    EXPECT_EQ(view->rangeFromUITextRange(range).length, 5);
    // A range that runs past the 11 characters gives null and is not cut short, unlike the
    // positions in the line lookups above.
    EXPECT_EQ(view->textRangeFromNSRange({6, 50}), nullptr);
}

// A long text: 200 short lines, far taller than the view.
ns::String tallText() {
    // Each line takes 5 characters, so the index tells the line: 900 / 5 = 180 lines lie before
    // index 900 in these 1000 characters.
    std::u16string text;
    for (int i = 0; i < 200; ++i) text += u"line\n";
    return ns::String(text);
}

TEST_F(VLNTextViewGeometryTests, VisibilityAndForcingTheCaretIntoView) {
    view->setText(tallText());
    view->setSelectedRange({0, 0});
    view->setContentOffset({0, 0});
    EXPECT_TRUE(view->isCursorVisible());
    EXPECT_TRUE(view->isSelectionVisible());
    view->setSelectedRange({900, 0});
    // The offset goes back to the top after the selection is set, so the caret at 900 is out of
    // view even if selecting it scrolled.
    view->setContentOffset({0, 0});
    EXPECT_FALSE(view->isCursorVisible());
    view->forceCursorToBeVisible();
    EXPECT_TRUE(view->isCursorVisible());
}

TEST_F(VLNTextViewGeometryTests, ScrollCompletionComesOnceAfterTheScrollRested) {
    view->setText(tallText());
    view->setContentOffset({0, 0});
    int calls = 0;
    // Already visible: the completion comes after one poll.
    view->scrollRangeToVisible_withCompletion({0, 1}, [&] { ++calls; });
    // The poll comes 0.1 s after the call: nothing at 0.099 s, one call at 0.1 s, and none in the
    // second after that.
    advanceBy(0.099);
    EXPECT_EQ(calls, 0);
    advanceBy(0.001);
    EXPECT_EQ(calls, 1);
    advanceBy(1);
    EXPECT_EQ(calls, 1);
    // A nil completion leaves a pending one in place; a new call restarts the polls.
    view->scrollRangeToVisible_withCompletion({900, 1}, [&] { ++calls; });
    // Passing null must not drop the completion given just before; it still arrives after the next
    // poll.
    view->scrollRangeToVisible_withCompletion({900, 1}, nullptr);
    advanceBy(0.1);
    EXPECT_EQ(calls, 2);
}

TEST_F(VLNTextViewGeometryTests, ScrollCompletionWaitsWhileTheOffsetMoves) {
    view->setText(tallText());
    view->setContentOffset({0, 0});
    int calls = 0;
    view->scrollRangeToVisible_withCompletion({0, 1}, [&] { ++calls; });
    advanceBy(0.05);
    view->setContentOffset({0, 40});  // still moving at the first poll
    // The first poll at 0.1 s finds another offset than at the start and waits. The second at 0.2
    // s finds it unchanged and calls the completion.
    advanceBy(0.05);
    EXPECT_EQ(calls, 0);
    advanceBy(0.1);
    EXPECT_EQ(calls, 1);
}

TEST_F(VLNTextViewGeometryTests, PointOfInterestScrollingKeepsContextOrOnlyThePoint) {
    view->setText(tallText());
    view->setContentOffset({0, 0});
    // A short range: the range with a line of context comes into view, then the point.
    view->scrollPOIToVisible_withRange(502, {500, 5});
    advanceBy(1);
    // The caret is placed in the range just to probe it, as isCursorVisible looks at the caret's
    // place.
    view->setSelectedRange({500, 0});
    EXPECT_TRUE(view->isCursorVisible());
    // A range taller than the view: only the point of interest.
    view->setContentOffset({0, 0});
    // The range covers 160 lines from index 100 to 900 and cannot fit, so what counts is that
    // index 800 is in view.
    view->scrollPOIToVisible_withRange(800, {100, 800});
    view->setSelectedRange({800, 0});
    EXPECT_TRUE(view->isCursorVisible());
    view->scrollPOIToVisible_withRange(5000, {4000, 99});  // past the text: clamped, no crash
}

TEST_F(VLNTextViewGeometryTests, ContentOffsetGuards) {
    view->setText(tallText());
    view->setContentOffset({0, 100});
    view->pBlockScrolling = true;
    // While pBlockScrolling is set, a new offset is dropped, not kept for later: y stays at 100
    // after the flag is cleared too.
    view->setContentOffset({0, 300});
    EXPECT_EQ(view->contentOffset().y, 100);
    view->pBlockScrolling = false;
    // An infinite y is refused and logged, and the last good offset stays.
    view->setContentOffset({0, std::numeric_limits<double>::infinity()});
    EXPECT_EQ(view->contentOffset().y, 100);
    // back() on an empty list is undefined, so the test has to stop here if nothing was logged.
    ASSERT_FALSE(log().lines().empty());
    EXPECT_NE(log().lines().back().find("setContentOffset: y is infinite! | "), std::string::npos);
    view->stopScrolling();
    EXPECT_EQ(view->contentOffset().y, 100);
    view->scrollViewDidEndScrollingAnimation(*view);
    // The whole list is compared, so the accessory heard of this one event and of none of the
    // offset changes before it.
    EXPECT_EQ(fakes.accessory->calls, std::vector<std::string>{"scrollViewDidEndScrollingAnimation:"});
}

}  // namespace
