// Lists and check boxes of the editor: the toggle cycle, the rewrites of a
// paragraph's start, typing after leaving a list, and check-box taps.
#include "Editor/Testing/VLNTextViewTest.hpp"

#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"

#include <gtest/gtest.h>

namespace {

class VLNTextViewListsTests : public VLNTextViewTest {
protected:
    void SetUp() override {
        VLNTextViewTest::SetUp();
        view->pEnableSelection = true;
    }
    void show(const char16_t* text, ns::Integer caret) {
        view->setText(ns::String(text));
        view->setSelectedRange({caret, 0});
        runUntilIdle();
    }
    void toggle() {
        view->toggleParagraphListStyle_atRange(1, view->selectedRange());
        runUntilIdle();
    }
    std::string text() const { return view->text().UTF8String(); }
    bool listStyleAt(ns::Integer index) {
        auto style = view->textStorage()->attribute_atIndex_effectiveRange(ns::ParagraphStyleAttributeName, index, nullptr);
        return NSAttributedString_NYXAdditions::isParagraphListStyle(style.objectAs<const ui::ParagraphStyle>().get());
    }
};

TEST_F(VLNTextViewListsTests, ToggleOnAndOffAWord) {
    show(u"word", 2);
    toggle();
    EXPECT_EQ(text(), "\u2022\tword");
    EXPECT_TRUE(listStyleAt(0));
    EXPECT_TRUE(view->isParagraphListStyleAtRange({3, 0}));
    EXPECT_EQ(view->selectedRange(), (ns::Range{6, 0}));
    toggle();
    EXPECT_EQ(text(), "word");
    EXPECT_TRUE(view->textStorage()->attribute_atIndex_effectiveRange(ns::ParagraphStyleAttributeName, 0, nullptr).isNil());
    // The next typed character starts at the left margin.
    auto typing = NSAttributedString_NYXAdditions::paragraphStyleAttribute(view->typingAttributes());
    ASSERT_NE(typing, nullptr);
    EXPECT_EQ(typing->headIndent(), 0);
    EXPECT_EQ(typing->firstLineHeadIndent(), 0);
}

TEST_F(VLNTextViewListsTests, ThePrefixRewrites) {
    struct Case {
        const char16_t* before;
        ns::Integer caret;
        const char* after;
    };
    const std::vector<Case> cases = {
        {u"  \u25E6 x", 5, "\u2022\tx"},
        {u"\t\tx", 2, "\u2022\tx"},
        {u"  x", 2, "\u2022\tx"},
        {u" x", 1, "\u2022\t x"},                     // one space stays behind the prefix
        {u"  \t  x", 5, "\u2022\t\u2022\t\u2022\tx"},  // blanks right behind a prefix are rewritten too
        {u"\nsecond", 0, "\u2022\t\nsecond"},         // an empty first line stays apart
        {u"a", 0, "\u2022\ta"},
    };
    for (const auto& c : cases) {
        show(c.before, c.caret);
        toggle();
        EXPECT_EQ(text(), c.after) << ns::String(c.before).UTF8String();
    }
    // Lines inside a paragraph range each start with exactly the prefix.
    view->setText(ns::String(u"one\n\t\u2022\ttwo"));
    EXPECT_EQ(view->setParagraphListStylePrefix_atRange(u"\u2022\t", {0, 10}), (ns::Range{0, 11}));
    EXPECT_EQ(text(), "\u2022\tone\n\u2022\ttwo");
}

TEST_F(VLNTextViewListsTests, AnItemUnderAnItemCyclesThroughIndenting) {
    show(u"one\ntwo", 0);
    toggle();
    view->setSelectedRange({view->text().length(), 0});
    toggle();
    EXPECT_EQ(text(), "\u2022\tone\n\u2022\ttwo");
    toggle();
    EXPECT_EQ(text(), "\u2022\tone\n\t\u2022\ttwo");
    toggle();
    EXPECT_EQ(text(), "\u2022\tone\ntwo");
    EXPECT_FALSE(view->isParagraphListStyleAtRange({view->text().length(), 0}));
}

TEST_F(VLNTextViewListsTests, NothingOnAnEmptyText) {
    show(u"", 0);
    toggle();
    view->applyAttributes_toParagraphAtRange({{ns::UnderlineStyleAttributeName, ns::Integer(1)}}, {0, 0});
    EXPECT_EQ(text(), "");
    EXPECT_FALSE(view->undoManager()->canUndo());
}

TEST_F(VLNTextViewListsTests, CheckBoxesSwitchInTheirWindowUndoablyWithoutScrolling) {
    struct Case {
        const char16_t* before;
        ns::Integer tap;
        const char* after;
    };
    const std::vector<Case> cases = {
        {u"\u25FB\uFE0F task", 0, "\u2611\uFE0F task"},
        {u"ab\u25FB\uFE0F task", 5, "ab\u2611\uFE0F task"},          // window 2…6
        {u"ab\u25FB\uFE0F task", 7, "ab\u25FB\uFE0F task"},          // window 4…8: no box
        {u"\u25FB\uFE0F\u2611\uFE0F x", 3, "\u25FB\uFE0F\u25FB\uFE0F x"},  // the ticked one first
        {u"\u2611\uFE0F", 2, "\u2611\uFE0F"},                         // window past the end: empty
    };
    ASSERT_TRUE(view->becomeFirstResponder());
    for (const auto& c : cases) {
        show(c.before, 0);
        view->handleInteractiveCheckboxAt(c.tap);
        EXPECT_EQ(text(), c.after) << ns::String(c.before).UTF8String() << " @" << c.tap;
    }
    // One undo gives the box back; the caret move of the tap does not scroll.
    show(u"\u25FB\uFE0F task", 0);
    EXPECT_TRUE(view->handleInteractiveCheckboxAt(0));
    EXPECT_TRUE(view->pSwitchingCheckbox);
    view->setSelectedTextRange(ui::TextRange::withRange({0, 0}));
    EXPECT_FALSE(view->pSwitchingCheckbox);
    runUntilIdle();
    view->undoManager()->undo();
    EXPECT_EQ(text(), "\u25FB\uFE0F task");
    // A tap resolved near the box's caret goes through the position hook.
    const ui::Rect caret = view->caretRectForPosition(std::make_shared<ui::TextPosition>(0));
    EXPECT_EQ(view->closestPositionToPoint(ui::RectCenter(caret))->offset(), 0);
    EXPECT_EQ(text(), "\u2611\uFE0F task");
    // Not editing: nothing switches.
    view->resignFirstResponder();
    EXPECT_FALSE(view->handleInteractiveCheckboxAt(0));
    EXPECT_EQ(text(), "\u2611\uFE0F task");
}

}  // namespace
