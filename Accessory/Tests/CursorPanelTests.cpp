// The cursor panel: slider windows in character, word and scroll mode, the
// drag phases, the throttled scroll steps, the steppers' decoding and
// resting value, the combining-mark skip and the usage tags of drags.
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Accessory/Panels/VLNAccessoryCursorViewController.hpp"
#include "Platform/UI/ValueControls.hpp"

#include <gtest/gtest.h>

namespace {

class CursorPanelTests : public AccessoryTest {
protected:
    void SetUp() override {
        AccessoryTest::SetUp();
        useScreen(ui::UserInterfaceIdiom::Pad, 1366, 1024);
        bind();
        showKeyboard();
    }
    // Opens the panel on `text` with the caret at `caret`, in `mode`.
    std::shared_ptr<VLNAccessoryCursorViewController> open(const ns::String& text, ns::Integer caret,
                                                           ns::Integer mode = VLNAccessoryCursorViewController::ModeCharacter) {
        view->setText(text);
        view->setSelectedRange({caret, 0});
        advanceBy(0.2);
        bar->openCursorView(bar->pCursorViewButton);
        auto cursor = std::dynamic_pointer_cast<VLNAccessoryCursorViewController>(bar->openPanel());
        EXPECT_TRUE(cursor);
        if (cursor && mode != cursor->mode()) {
            EXPECT_TRUE(driver().tapSegment(cursor->pModeButton, mode));
        }
        return cursor;
    }
    void drag(const std::shared_ptr<ui::Slider>& slider, const std::vector<float>& values) {
        auto it = values.begin();
        ASSERT_TRUE(driver().slideBegin(slider, *it));
        for (++it; it != values.end(); ++it) ASSERT_TRUE(driver().slideTo(slider, *it));
        ASSERT_TRUE(driver().slideEnd(slider));
    }
    static std::pair<float, float> range(const VLNAccessoryCursorViewController& cursor) {
        return {cursor.pSlider->minimumValue(), cursor.pSlider->maximumValue()};
    }
};

const char16_t* const k40 = u"abcdefghij abcdefghij abcdefghij abcdefg";  // 40 characters

TEST_F(CursorPanelTests, CharacterWindowsFollowTheCaretsLine) {
    struct Case {
        const char* name;
        ns::String text;
        ns::Integer caret;
        std::pair<float, float> window;
    };
    const Case cases[] = {
        // A long line is its own window, up to the position of its break.
        {"FortyCharacterLine", ns::String(std::u16string(k40) + u"\nnext line here"), 12, {0, 40}},
        // A 5-character line takes in the line before and the line after in one pass.
        {"ShortLineGrowsBothWays", ns::String(u"twenty characters ok\nabcde\ntwenty characters ok"), 23, {0, 47}},
        {"CaretAtTheTextsEnd", ns::String(u"one\ntwo"), 7, {0, 7}},
        {"EmptyText", ns::String(), 0, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cursor = open(c.text, c.caret);
        ASSERT_TRUE(cursor);
        EXPECT_EQ(range(*cursor), c.window);
        EXPECT_EQ(cursor->pSlider->value(), static_cast<float>(c.caret));
        EXPECT_EQ(cursor->pSlider->isEnabled(), c.window.first != c.window.second);
        bar->closeKeyboardPopover();
    }
}

TEST_F(CursorPanelTests, DraggingToTheLinesEndMovesTheWindowOnByBorderUpdate) {
    auto cursor = open(u"abcdefghij abcdefghij abcdefghi\nxy\nthe line after this", 5);
    ASSERT_EQ(range(*cursor), (std::pair<float, float>{0, 31}));
    drag(cursor->pSlider, {5, 20, 31});
    // The last 10 characters of the line, then the following lines while
    // the window is at most 14 long.
    EXPECT_EQ(view->selectedRange().location, 31);
    EXPECT_EQ(range(*cursor), (std::pair<float, float>{21, 54}));
    // Characters are usage tag 1.
    EXPECT_EQ(cursor->pGA_RepeatingButton, 1u);
}

TEST_F(CursorPanelTests, WordWindowsCoverWholeWordsAndDragsTakeWordEndsOrStarts) {
    auto cursor = open(u"one two three", 5, VLNAccessoryCursorViewController::ModeWord);
    // Three words grow until both steps reach the text's ends.
    EXPECT_EQ(range(*cursor), (std::pair<float, float>{0, 12}));
    ASSERT_TRUE(driver().slideBegin(cursor->pSlider, 5));
    ASSERT_TRUE(driver().slideTo(cursor->pSlider, 9));
    EXPECT_EQ(view->selectedRange().location, 13) << "dragging right gives word ends";
    ASSERT_TRUE(driver().slideTo(cursor->pSlider, 2));
    EXPECT_EQ(view->selectedRange().location, 0) << "dragging left gives word starts";
    ASSERT_TRUE(driver().slideEnd(cursor->pSlider));
    EXPECT_EQ(cursor->pGA_RepeatingButton, 2u);
    // Values beyond the range are clamped.
    ASSERT_TRUE(driver().slideBegin(cursor->pSlider, 500));
    EXPECT_EQ(cursor->pSlider->value(), 12);
    ASSERT_TRUE(driver().slideEnd(cursor->pSlider));
}

TEST_F(CursorPanelTests, WordWindowsStayShortBetweenLongBlankRuns) {
    // Two words 100,000 blanks apart: the window stops growing at its limit.
    auto cursor = open(ns::String(u"a" + std::u16string(100000, u' ') + u"b"), 0, VLNAccessoryCursorViewController::ModeWord);
    EXPECT_EQ(cursor->pSlider->minimumValue(), 0);
    EXPECT_LE(cursor->pSlider->maximumValue(), VLNAccessoryCursorViewController::cWordWindowLongest + 5);
}

TEST_F(CursorPanelTests, NoWordGivesAnEmptyDisabledSlider) {
    auto cursor = open(u"", 0, VLNAccessoryCursorViewController::ModeWord);
    EXPECT_EQ(range(*cursor), (std::pair<float, float>{0, 0}));
    EXPECT_FALSE(cursor->pSlider->isEnabled());
}

TEST_F(CursorPanelTests, ScrollModeLeavesItselfWhenTheTextFits) {
    auto cursor = open(u"short", 0);
    EXPECT_FALSE(driver().tapSegment(cursor->pModeButton, VLNAccessoryCursorViewController::ModeScroll));
    cursor->pModeButton->setSelectedSegmentIndex(VLNAccessoryCursorViewController::ModeScroll);
    cursor->updateSlider();
    EXPECT_EQ(cursor->mode(), VLNAccessoryCursorViewController::ModeCharacter);
}

TEST_F(CursorPanelTests, ScrollStepsAreCappedPacedAndKeepTheNewestThreeTargets) {
    std::u16string lines;
    for (int i = 0; i < 25000; ++i) lines += u"x\n";
    auto cursor = open(ns::String(lines), 0);
    ASSERT_TRUE(driver().tapSegment(cursor->pModeButton, VLNAccessoryCursorViewController::ModeScroll));
    const float far = 350000;
    ASSERT_GT(cursor->pSlider->maximumValue(), far);
    ASSERT_TRUE(driver().slideBegin(cursor->pSlider, 0));
    ASSERT_TRUE(driver().slideTo(cursor->pSlider, far));
    // A tall text waits 0.2 s per step, and a step moves at most 100000 points.
    advanceBy(0.15);
    EXPECT_EQ(view->contentOffset().y, 0);
    for (double expected : {100000.0, 200000.0, 300000.0, 350000.0}) {
        advanceBy(0.2);
        EXPECT_EQ(view->contentOffset().y, expected);
    }
    // Moves faster than the steps: only the three newest targets stay.
    for (float target : {1000.f, 2000.f, 3000.f, 4000.f, 5000.f}) ASSERT_TRUE(driver().slideTo(cursor->pSlider, target));
    advanceBy(0.2);
    EXPECT_LE(cursor->pScrollTargets.size(), 3u);
    ASSERT_TRUE(driver().slideEnd(cursor->pSlider));
    advanceBy(2);
    EXPECT_EQ(view->contentOffset().y, 5000);
    EXPECT_EQ(cursor->pGA_RepeatingButton, 3u);
}

TEST_F(CursorPanelTests, SteppersDecodeTheirHalfAndRestAgain) {
    struct Case {
        ns::Integer tag;
        int direction;
        ns::Integer caretAfter;
    };
    // "First one. Second one.\nThird line here" with the caret at 14; the
    // text view's next sentence stops at the line break.
    const Case cases[] = {
        {VLNAccessoryCursorViewController::cSentenceTag, 1, 22},
        {VLNAccessoryCursorViewController::cSentenceTag, -1, 11},
        {VLNAccessoryCursorViewController::cStepTag, 1, 15},
        {VLNAccessoryCursorViewController::cStepTag, -1, 13},
        {VLNAccessoryCursorViewController::cHomeEndTag, 1, 38},
        {VLNAccessoryCursorViewController::cHomeEndTag, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << " direction " << c.direction);
        auto cursor = open(u"First one. Second one.\nThird line here", 14);
        auto stepper = cursor->stepperWithTag(c.tag);
        ASSERT_TRUE(stepper);
        const double resting = stepper->value();
        ASSERT_TRUE(driver().step(stepper, c.direction));
        EXPECT_EQ(view->selectedRange().location, c.caretAfter);
        EXPECT_EQ(stepper->value(), resting);
        EXPECT_EQ(cursor->pGA_RepeatingButton, static_cast<ns::UInteger>(c.tag));
        bar->closeKeyboardPopover();
    }
}

TEST_F(CursorPanelTests, ADragNeverLeavesTheCaretInsideACharacter) {
    struct Case {
        const char* name;
        const char16_t* text;
        std::vector<float> drag;
        ns::Integer caret;
    };
    // "e" + combining acute three times; a smiling face (two units) between letters.
    const Case cases[] = {
        {"CombiningMarkRight", u"e\u0301e\u0301e\u0301", {0, 1}, 2},
        {"CombiningMarkLeft", u"e\u0301e\u0301e\u0301", {4, 3}, 2},
        {"SurrogatePairRight", u"a\U0001F600b", {0, 2}, 3},
        {"SurrogatePairLeft", u"a\U0001F600b", {4, 2}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cursor = open(c.text, 0);
        drag(cursor->pSlider, c.drag);
        EXPECT_EQ(view->selectedRange().location, c.caret);
        bar->closeKeyboardPopover();
    }
}

TEST_F(CursorPanelTests, ScriptedStepsReachTheValueControls) {
    auto cursor = open(u"one two three", 0);
    auto slider = cursor->pSlider;
    EXPECT_FALSE(driver().slideTo(slider, 3)) << "no drag under way";
    EXPECT_FALSE(driver().slideEnd(slider));
    ASSERT_TRUE(driver().slideBegin(slider, 4));
    EXPECT_FALSE(driver().slideBegin(slider, 4)) << "one finger at a time";
    ASSERT_TRUE(driver().slideEnd(slider));
    EXPECT_FALSE(cursor->pIsSliding);
}

}  // namespace
