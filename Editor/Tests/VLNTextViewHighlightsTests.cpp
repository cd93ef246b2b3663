// Visual highlights of the editor: frames per line, the caret dot, the dots
// at a range's ends, kept and fading marks with their IDs, and the caret dot
// while the text is dragged.
#include "Editor/Testing/VLNTextViewTest.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <gtest/gtest.h>

namespace {

// Checks the marks the editor draws over its text as sublayers of its own layer. Each call to show
// a highlight turns a range into frames or dots and files them either as kept marks in
// pHighlightLayers or as fading ones in pFadingHighlightLayers. The tests compare those lists with
// the sublayers present and with rectangles the view reports for the same text. Kept marks stay
// until they are cleared, while fading ones lose opacity on a timer, so the tests move the clock
// to see them go. Frames are compared within 1e-9, as sums of coordinates can round differently.
void expectNear(const ui::Rect& actual, const ui::Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

class VLNTextViewHighlightsTests : public VLNTextViewTest {
protected:
    // Counts kept and fading marks alike, so it can be larger than either of the view's two lists.
    size_t marks() const { return view->layer()->sublayers().size(); }
    ui::Rect markFrame(size_t index) const { return view->layer()->sublayers().at(index)->frame(); }
    // Enough words for `lines` laid-out lines of the view.
    ns::String wrapping(int lines) {
        std::u16string text;
        for (;;) {
            text += u"word ";
            view->setText(ns::String(text));
            // Drops the last "word ", five characters, which opened the extra line. The view still
            // holds the longer text, so the caller sets its own afterwards.
            if (view->countLines() > lines) return ns::String(text.substr(0, text.size() - 5));
        }
    }
    const ui::ColorPtr red = ui::Color::redColor();
};

TEST_F(VLNTextViewHighlightsTests, FramesOnePerLaidOutLineWithoutATrailingLineBreak) {
    const ns::String two = wrapping(2);
    view->setText(two.stringByAppendingString(ns::String(u" more words\nend")));
    struct Case {
        ns::Range range;
        size_t frames;
    };
    const ns::Integer length = view->textStorage()->length();
    // The text ends in "words\nend", nine characters, so length - 9 is the start of "words" and
    // length - 4 is the line break. An empty range and one past the end give no frame.
    const std::vector<Case> cases = {
        {{0, two.length() + 4}, 3},       // two and a half lines
        {{length - 4, 1}, 0},             // only a line break
        {{length - 9, 6}, 1},             // "words\n": the line break left out
        {{0, 0}, 0},
        {{length + 3, 2}, 0},
    };
    for (const auto& c : cases) {
        // Clearing first removes the marks of the case before, so each count belongs to its own
        // row.
        view->showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeFrame, red, c.range, true, false);
        EXPECT_EQ(marks(), c.frames) << c.range.location << "+" << c.range.length;
        EXPECT_EQ(view->pHighlightLayers.size(), c.frames);
    }
    // A frame is the line's rectangle grown by 2 pt sideways and 0.5 pt up and down.
    view->showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeFrame, red, {0, 4}, true, false);
    const ui::Rect line = view->rectOfRange({0, 4});
    // Growing by 2 on both sides moves the left edge by 2 and adds 4 to the width; in the same way
    // 0.5 up and down adds 1 to the height.
    expectNear(markFrame(0), ui::MakeRect(line.minX() - 2, line.minY() - 0.5, line.width() + 4, line.height() + 1));
    const auto& layer = *view->pHighlightLayers.front();
    EXPECT_EQ(layer.borderWidth(), 1);
    EXPECT_EQ(layer.cornerRadius(), 1);
    EXPECT_TRUE(layer.borderColor()->isEqual(*red));
}

TEST_F(VLNTextViewHighlightsTests, TheCaretDotSitsOnTheCaretEvenForAnEmptyRange) {
    view->setText(ns::String(u"hello\nworld"));
    view->showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeCursor,
                                                        ui::Color::colorWithRed_green_blue_alpha(0, 0, 1, 0.5), {8, 0},
                                                        false, false);
    const ui::Rect caret = view->caretRectForPosition(std::make_shared<ui::TextPosition>(8));
    // The dot is 5 pt larger than the caret above and below. For a caret 2 wide and 20 high, d is
    // 30, and the dot starts (30 - 2) / 2 = 14 to its left and 5 above it, centred on it.
    const double d = caret.height() + 10;
    ASSERT_EQ(marks(), 1u);
    expectNear(markFrame(0), ui::MakeRect(caret.minX() - (d - caret.width()) / 2, caret.minY() - 5, d, d));
    // A radius of half the side turns the square layer into a circle.
    EXPECT_EQ(view->pHighlightLayers.front()->cornerRadius(), d / 2);
    // The colour's alpha becomes the layer's opacity, which is also the value that fading counts
    // down from.
    EXPECT_FLOAT_EQ(view->pHighlightLayers.front()->opacity(), 0.5f);
}

TEST_F(VLNTextViewHighlightsTests, RangeEndDotsKeepTheFirstSizeUnderATallLastLine) {
    ns::MutableAttributedString text(u"small\nBIG", {{ns::FontAttributeName, view->pBaseFont}});
    // Makes the second line far taller than the first, so a dot sized by its own line would be
    // much larger than the other.
    text.addAttribute_value_range(ns::FontAttributeName, ui::Font::fontWithName_size(u"HelveticaNeue", 80), {6, 3});
    view->setAttributedText(text);
    view->showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeRangeEnds, red, {0, 9}, false, false);
    ASSERT_EQ(marks(), 2u);
    const ui::Rect first = view->rectOfRange({0, 1});
    // The first dot's diameter is the height of the line it sits on.
    EXPECT_EQ(markFrame(0).size.width, first.height());
    EXPECT_EQ(markFrame(1).size.width, first.height());  // not the 80-point line's height
    // Without the tall line the second dot takes its own line's height.
    view->setText(ns::String(u"ab cd"));
    view->showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeRangeEnds, red, {0, 5}, true, false);
    const ui::Rect last = view->rectOfRange({4, 1});
    // The second dot is centred sideways on the range's last character: it is as wide as the line
    // is high, and the extra width is split between both sides.
    expectNear(markFrame(1), ui::MakeRect(last.minX() - (last.height() - last.width()) / 2, last.minY(), last.height(),
                                          last.height()));
    // A range ending in a line break puts the second dot at the left inset below it.
    view->setText(ns::String(u"ab\ncd"));
    view->showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeRangeEnds, red, {0, 3}, true, false);
    EXPECT_EQ(marks(), 2u);
}

TEST_F(VLNTextViewHighlightsTests, ClearingByIDLeavesOthersAndFadingMarksFinish) {
    view->setText(ns::String(u"one two three"));
    // Sets up one mark of each kind: kept with an ID, kept without one, and fading.
    view->showHighlight_withColor_atRange_clear_fadeOut_ID(VLNTextViewHighlightTypeFrame, red, {0, 3}, false, false,
                                                           ns::String(u"menu"));
    view->showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeFrame, red, {4, 3}, false, false);
    view->showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeFrame, red, {8, 5}, false, true);
    EXPECT_EQ(marks(), 3u);
    view->clearHighlight(u"menu");
    // One kept mark is left in the list, while two layers remain because the fading one is still
    // on screen.
    EXPECT_EQ(view->pHighlightLayers.size(), 1u);
    EXPECT_EQ(marks(), 2u);
    view->clearHighlights();
    EXPECT_TRUE(view->pHighlightLayers.empty());
    // clearHighlights takes the kept marks away at once but leaves the fading one to run out by
    // itself.
    EXPECT_EQ(view->pFadingHighlightLayers.size(), 1u);
    EXPECT_EQ(marks(), 1u);
}

TEST_F(VLNTextViewHighlightsTests, FadingStepsOnOneChain) {
    view->setText(ns::String(u"one two"));
    struct Case {
        double alpha;
        int stepsToGo;
    };
    // stepsToGo is the step on which the mark is removed, so a fainter colour is gone sooner.
    for (const auto& c : std::vector<Case>{{1.0, 22}, {0.75, 16}}) {
        view->showHighlight_withColor_atRange_clear_fadeOut(
            VLNTextViewHighlightTypeCursor, ui::Color::colorWithRed_green_blue_alpha(1, 0, 0, c.alpha), {0, 0}, false, true);
        // The test holds the mark itself, so it can still look at it after the view has let go of
        // it.
        auto mark = view->pFadingHighlightLayers.back();
        // The extra hundredth puts the clock just past a step, so rounding in the sums below
        // cannot decide whether a step has run.
        advanceBy(VLNTextView::cHighlightFadeInterval * 1.01);
        EXPECT_FLOAT_EQ(mark->opacity(), static_cast<float>(c.alpha) - VLNTextView::cHighlightFadeStep);
        // Together with the first step this makes stepsToGo - 1, for example 21 of 22, so the mark
        // must still be there; one more interval removes it.
        advanceBy(VLNTextView::cHighlightFadeInterval * (c.stepsToGo - 2));
        EXPECT_EQ(marks(), 1u) << c.alpha;
        advanceBy(VLNTextView::cHighlightFadeInterval);
        EXPECT_EQ(marks(), 0u) << c.alpha;
        EXPECT_EQ(mark->superlayer(), nullptr);
        EXPECT_TRUE(view->pFadingHighlightLayers.empty());
    }
    // Two fading marks share one timer.
    view->showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeCursor, red, {0, 0}, false, true);
    view->showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeFrame, red, {0, 3}, false, true);
    // The second mark joins the timer already running. A request for each mark would step both of
    // them twice per interval.
    EXPECT_EQ(ns::RunLoop::main().pendingPerformRequestCount(view, ns::String(u"fadeHighlights")), 1);
    advanceBy(1.0);
    // Once the last mark is gone, the chain does not ask for another step.
    EXPECT_EQ(ns::RunLoop::main().pendingPerformRequestCount(view, ns::String(u"fadeHighlights")), 0);
}

TEST_F(VLNTextViewHighlightsTests, AnOrangeCaretDotWhileDraggingFadesAtRest) {
    view->setText(ns::String(u"one two"));
    view->setSelectedRange({4, 0});
    ASSERT_TRUE(view->becomeFirstResponder());
    // The scroll events are sent by hand, in the order a real drag gives them: begin, end with
    // deceleration, then the deceleration's end.
    view->scrollViewWillBeginDragging(*view);
    ASSERT_EQ(view->pHighlightLayers.size(), 1u);
    double r = 0, g = 0, b = 0, a = 0;
    view->pHighlightLayers.front()->backgroundColor()->getRed_green_blue_alpha(&r, &g, &b, &a);
    EXPECT_EQ(std::vector<double>({r, g, b, a}), std::vector<double>({1, 0.5, 0, 1}));
    view->scrollViewDidEndDragging_willDecelerate(*view, true);
    EXPECT_EQ(view->pHighlightLayers.size(), 1u);  // still moving: the dot stays
    // The dot moves from the kept list to the fading one at this point, so it is still on screen
    // until the clock moves on.
    view->scrollViewDidEndDecelerating(*view);
    EXPECT_TRUE(view->pHighlightLayers.empty());
    EXPECT_EQ(view->pFadingHighlightLayers.size(), 1u);
    advanceBy(0.9);
    EXPECT_EQ(marks(), 0u);
    // Not editing: the end of a deceleration clears the kept marks.
    view->showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeFrame, red, {0, 3}, false, false);
    view->resignFirstResponder();
    view->scrollViewDidEndDecelerating(*view);
    // The clock has not moved since, so the mark was removed at once and not faded as it is while
    // editing.
    EXPECT_EQ(marks(), 0u);
}

}  // namespace
