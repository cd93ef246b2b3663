// The text view's keyboard path as the driver works it: typing, deleting,
// the delegate's answers and their order, undo steps and the caret's view.
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Platform/UI/Keyboard.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every delegate call by name; refuses changes while `refuse` is set.
class RecordingTextViewDelegate : public ui::TextViewDelegate {
public:
    // Calls are kept in order of arrival, so comparing the whole vector checks their sequence as
    // well as their presence.
    std::vector<std::string> calls;
    bool refuse = false;
    bool textViewShouldBeginEditing(ui::TextView&) override { return note("shouldBegin", true); }
    void textViewDidBeginEditing(ui::TextView&) override { calls.push_back("didBegin"); }
    bool textViewShouldEndEditing(ui::TextView&) override { return note("shouldEnd", true); }
    void textViewDidEndEditing(ui::TextView&) override { calls.push_back("didEnd"); }
    // Logs the question before answering it, so a refused change still leaves its entry. The range
    // is written as location+length: a backspace at the end of "keep" becomes `shouldChange 3+1
    // ""`.
    bool textView_shouldChangeTextInRange_replacementText(ui::TextView&, ns::Range range, const ns::String& text) override {
        calls.push_back("shouldChange " + std::to_string(range.location) + "+" + std::to_string(range.length) + " \"" +
                        text.UTF8String() + "\"");
        return !refuse;
    }
    void textViewDidChange(ui::TextView&) override { calls.push_back("didChange"); }
    void textViewDidChangeSelection(ui::TextView&) override { calls.push_back("didChangeSelection"); }
    void scrollViewDidScroll(ui::ScrollView&) override { calls.push_back("didScroll"); }

private:
    // Logs the name and hands the answer straight back, which lets an override do both in one
    // return statement.
    bool note(const char* name, bool answer) {
        calls.push_back(name);
        return answer;
    }
};

class TextViewEditingTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        view = ui::TextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 200));
        view->setFont(font);
        view->setDelegate(delegate);
        window().addSubview(view);
    }
    ui::FontPtr font = ui::Font::fontWithName_size(u"HelveticaNeue", 10);
    std::shared_ptr<RecordingTextViewDelegate> delegate = std::make_shared<RecordingTextViewDelegate>();
    std::shared_ptr<ui::TextView> view;

    // Replaces the text, then empties the log, so that a test sees only the calls its own actions
    // cause. Typing straight after a load goes in at the end of the loaded text.
    void load(const char16_t* text) {
        view->setText(ns::String(text));
        delegate->calls.clear();
    }
    // Ends the run-loop turn, so the undo manager closes its event group.
    void endTurn() { driver().runUntilIdle(); }
};

TEST_F(TextViewEditingTests, TypingInsertsAtTheCaretInTheTypingAttributes) {
    load(u"Hello world");
    driver().setCaret(view, 5);
    ASSERT_TRUE(driver().typeText(view, u", dear"));
    EXPECT_EQ(view->text(), ns::String(u"Hello, dear world"));
    // The typed ", dear" has 6 UTF-16 units, so the caret moves from 5 to 5 + 6 = 11.
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(11, 0));
    // Index 7 is the "d" of "dear", inside the typed run 5 to 10, so this reads the font of a new
    // character and not of a loaded one.
    EXPECT_EQ(view->attributedText().attribute_atIndex_effectiveRange(ns::FontAttributeName, 7, nullptr).objectAs<ui::Font>(), font);
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::sharedKeyboard()->isVisible());
}

TEST_F(TextViewEditingTests, BackspaceRemovesWholeComposedCharacters) {
    // `left` is what one backspace at the end of `text` must leave. Lengths count UTF-16 units:
    // the first text has 4 of them, and the single deletion has to take the last 2 together.
    struct Case {
        const char16_t* text;
        const char16_t* left;
    } cases[] = {
        {u"ab\U0001F600", u"ab"},                       // an emoji: a surrogate pair
        {u"ae\u0301\u0323", u"a"},                       // e with two combining marks
        {u"x\U0001F469\u200D\U0001F4BB", u"x"},         // a joined emoji sequence
        {u"a\r\n", u"a"},                                // a CR LF line break
    };
    driver().showKeyboard(view);
    for (const auto& c : cases) {
        // The cases share the same assertions, so the trace is what tells which text a failure
        // belongs to.
        SCOPED_TRACE(ns::String(c.text).UTF8String());
        load(c.text);
        ASSERT_TRUE(driver().deleteBackward(view));
        EXPECT_EQ(view->text(), ns::String(c.left));
        EXPECT_EQ(view->selectedRange(), ns::MakeRange(ns::String(c.left).length(), 0));
    }
}

TEST_F(TextViewEditingTests, ADelegateAnsweringNoDropsTheChange) {
    load(u"keep");
    driver().showKeyboard(view);
    delegate->refuse = true;
    // Showing the keyboard began editing and logged its own calls after the load. They are dropped
    // here so that the final comparison holds just the two refused changes.
    delegate->calls.clear();
    driver().typeText(view, u"x");
    driver().deleteBackward(view);
    EXPECT_EQ(view->text(), ns::String(u"keep"));
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(4, 0));
    EXPECT_FALSE(view->undoManager()->canUndo());
    // With the caret at 4, typing asks about the empty range 4+0 and backspace about the last
    // character, 3+1, with empty replacement text. No didChange or didChangeSelection follows a
    // refusal.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"shouldChange 4+0 \"x\"", "shouldChange 3+1 \"\""}));
}

TEST_F(TextViewEditingTests, DelegateHearsOfEditingAndEachChangeInThePlatformsOrder) {
    load(u"");
    // The keyboard was not shown beforehand: typing itself makes the view begin editing, which is
    // why shouldBegin and didBegin lead the expected list.
    driver().typeText(view, u"a");
    driver().hideKeyboard();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"shouldBegin", "didBegin", "shouldChange 0+0 \"a\"", "didChange",
                                                         "didChangeSelection", "shouldEnd", "didEnd"}));
}

TEST_F(TextViewEditingTests, UndoOfATypedWordGivesBackTextAndSelectionThenRedoTypesItAgain) {
    load(u"one three");
    driver().select(view, {4, 5});
    // Closes any undo group opened so far, so the typed word gets a group to itself.
    endTurn();
    driver().typeText(view, u"two");
    endTurn();
    EXPECT_EQ(view->text(), ns::String(u"one two"));
    view->undoManager()->undo();
    EXPECT_EQ(view->text(), ns::String(u"one three"));
    // Undo brings back the selection that the typing replaced, "three" at 4+5, and not just a
    // caret beside it.
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(4, 5));
    view->undoManager()->redo();
    EXPECT_EQ(view->text(), ns::String(u"one two"));
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(7, 0));
    // A single undo took back all three letters and a single redo used up the redo stack, so the
    // word is one step. Were each letter a step, the first undo would have left "one tw".
    EXPECT_FALSE(view->undoManager()->canRedo());
}

TEST_F(TextViewEditingTests, TypingStepsEndAtACaretMoveADeletionAndAReturn) {
    load(u"");
    driver().typeText(view, u"ab");      // one step
    // Both backspaces share one step: the undo list below goes from "" straight to "ab", with no
    // "a" between.
    driver().deleteBackward(view, 2);     // a second step: a deletion after typing
    driver().typeText(view, u"cd");      // a third
    driver().setCaret(view, 1);
    driver().typeText(view, u"x");       // a fourth: the caret moved
    driver().typeText(view, u"\n");      // a fifth: a return is a step of its own
    driver().typeText(view, u"y");       // a sixth
    endTurn();
    std::vector<std::u16string> seen;
    // The text before the first undo is "cx\nyd". Recording it after each undo gives one entry per
    // step, so both the number of steps and their borders show in the list.
    while (view->undoManager()->canUndo()) {
        view->undoManager()->undo();
        seen.push_back(view->text().utf16());
    }
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"cx\nd", u"cxd", u"cd", u"", u"ab", u""}));
}

TEST_F(TextViewEditingTests, CommandBAndItsUndoGiveBackEqualStyledTextAndSelection) {
    view->setAllowsEditingTextAttributes(true);
    load(u"make bold here");
    // Whole styled texts are compared later, so an undo that restored the characters but not their
    // fonts would fail.
    ns::AttributedString before = view->attributedText();
    driver().showKeyboard(view);
    driver().select(view, {5, 4});
    endTurn();
    ASSERT_TRUE(driver().pressKey(u"b", ui::KeyModifierCommand));
    endTurn();
    // Index 6 lies inside the selected word "bold", which covers 5 to 8.
    auto bold = view->attributedText().attribute_atIndex_effectiveRange(ns::FontAttributeName, 6, nullptr).objectAs<ui::Font>();
    // Stops the test if no font was found, as the next line dereferences it.
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->symbolicTraits() & ui::FontDescriptorTraitBold);
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(5, 4));
    ns::AttributedString styled = view->attributedText();

    ASSERT_TRUE(driver().pressKey(u"z", ui::KeyModifierCommand));
    // One Command-Z must remove the bold in full, and Shift with the same key must bring it back.
    // The selection stays on the word through both.
    EXPECT_TRUE(view->attributedText().isEqualToAttributedString(before));
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(5, 4));
    ASSERT_TRUE(driver().pressKey(u"z", ui::KeyModifierCommand | ui::KeyModifierShift));
    EXPECT_TRUE(view->attributedText().isEqualToAttributedString(styled));
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(5, 4));
}

TEST_F(TextViewEditingTests, CommandBWithACaretStylesWhatIsTypedNext) {
    view->setAllowsEditingTextAttributes(true);
    load(u"ab");
    driver().showKeyboard(view);
    // With nothing selected there is no text to restyle, so the effect can be seen only on the "c"
    // typed next, at index 2. The "b" before it, at index 1, must stay plain.
    driver().pressKey(u"b", ui::KeyModifierCommand);
    driver().typeText(view, u"c");
    auto font2 = view->attributedText().attribute_atIndex_effectiveRange(ns::FontAttributeName, 2, nullptr).objectAs<ui::Font>();
    EXPECT_TRUE(font2->symbolicTraits() & ui::FontDescriptorTraitBold);
    auto font1 = view->attributedText().attribute_atIndex_effectiveRange(ns::FontAttributeName, 1, nullptr).objectAs<ui::Font>();
    EXPECT_FALSE(font1->symbolicTraits() & ui::FontDescriptorTraitBold);
}

TEST_F(TextViewEditingTests, TheCaretStaysInViewWhileTypingPastTheBottom) {
    load(u"");
    // Lines in this font are 12 pt high, as the layout test below shows, so 30 returns put the
    // caret at 8 + 30 * 12 = 368 pt, well below a view 200 pt high.
    for (int i = 0; i < 30; ++i) driver().typeText(view, u"line\n");
    ui::Rect caret = view->caretRectForPosition(view->selectedTextRange()->start());
    // The caret rectangle is in content coordinates, so the visible band runs from the scroll
    // offset to the offset plus the view's height.
    double top = view->contentOffset().y;
    EXPECT_GT(top, 0);
    EXPECT_GE(caret.minY(), top);
    EXPECT_LE(caret.maxY(), top + view->bounds().height());
    // The caret stands on an empty last line after the final return, and the content height has to
    // include that line too.
    EXPECT_GE(view->contentSize().height, caret.maxY());
}

TEST_F(TextViewEditingTests, ArrowKeysMoveAndExtendTheSelection) {
    load(u"first line\nsecond");
    driver().showKeyboard(view);
    driver().setCaret(view, 3);
    driver().pressKey(ui::UIKeyInputRightArrow, ui::KeyModifierShift);
    driver().pressKey(ui::UIKeyInputRightArrow, ui::KeyModifierShift);
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(3, 2));
    // Without Shift an arrow collapses the selection to its near edge: Left from 3+2 gives 3, not
    // one character before either end.
    driver().pressKey(ui::UIKeyInputLeftArrow);
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(3, 0));
    // "first line" has 10 characters, so the end of the line is offset 10, in front of the line
    // break.
    driver().pressKey(ui::UIKeyInputRightArrow, ui::KeyModifierCommand);
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(10, 0));
    // The whole text has 17 units, so extending from 10 to its end selects 7.
    driver().pressKey(ui::UIKeyInputDownArrow, ui::KeyModifierCommand | ui::KeyModifierShift);
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(10, 7));
    // The move starts from the end that was extended, at 17, and so goes to the start of the
    // second line, 11, rather than to that of the first.
    driver().pressKey(ui::UIKeyInputLeftArrow, ui::KeyModifierCommand);
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(11, 0));
}

TEST_F(TextViewEditingTests, ReplaceRangeAndDictationGoThroughTheDelegate) {
    load(u"one two");
    driver().showKeyboard(view);
    delegate->calls.clear();
    // Replacing "two" leaves the caret after the "2", at 5, which is where the dictated phrases go
    // in.
    view->replaceRange_withText(ui::TextRange::withRange({4, 3}), u"2");
    // Phrases are joined as they come, without a separator: the space in "and three" belongs to
    // the first phrase.
    view->insertDictationResult({{u"and "}, {u"three"}});
    EXPECT_EQ(view->text(), ns::String(u"one 2and three"));
    EXPECT_EQ(delegate->calls.front(), "shouldChange 4+3 \"2\"");
    // An empty result changes nothing.
    view->insertDictationResult({});
    EXPECT_EQ(view->text(), ns::String(u"one 2and three"));
}

TEST_F(TextViewEditingTests, PositionsAndRectanglesFollowTheLayout) {
    // 10 pt: a glyph is 6 pt wide; the container is 320 wide with 5 pt padding, inset 8 on top.
    load(u"abc\ndef");
    auto start = view->beginningOfDocument();
    auto at5 = view->positionFromPosition_offset(start, 5);
    ASSERT_TRUE(at5);
    EXPECT_EQ(view->offsetFromPosition_toPosition(start, at5), 5);
    // The text has 7 units, the line break included, so offset 8 is past the end and gives no
    // position.
    EXPECT_FALSE(view->positionFromPosition_offset(start, 8));
    ui::Rect caret = view->caretRectForPosition(at5);
    // Offset 5 is after the "d" of the second line: one glyph past the padding and one line below
    // the inset, at x 11 and y 20.
    EXPECT_DOUBLE_EQ(caret.minX(), 5 + 6);
    EXPECT_DOUBLE_EQ(caret.minY(), 8 + 12);
    EXPECT_DOUBLE_EQ(caret.width(), ui::TextView::cCaretWidth);
    // The nearer edge of a 6 pt glyph wins: 1 pt into the "e" gives offset 5, while 5 pt is past
    // its middle and gives 6.
    EXPECT_EQ(view->closestPositionToPoint({caret.minX() + 1, caret.minY() + 2})->offset(), 5);
    EXPECT_EQ(view->closestPositionToPoint({caret.minX() + 5, caret.minY() + 2})->offset(), 6);
    auto range = view->characterRangeAtPoint({caret.minX() + 1, caret.minY() + 2});
    ASSERT_TRUE(range);
    EXPECT_EQ(range->range(), ns::MakeRange(5, 1));
    // The range runs over the line break, but only its part on the first line counts: "bc", two
    // glyphs or 12 pt, with no width for the break.
    ui::Rect first = view->firstRectForRange(ui::TextRange::withRange({1, 5}));
    EXPECT_DOUBLE_EQ(first.minY(), 8);
    EXPECT_DOUBLE_EQ(first.width(), 2 * 6 + 0);
    EXPECT_EQ(*view->textInRange(ui::TextRange::withRange({4, 3})), ns::String(u"def"));
}

// The editor's typing rules set typing attributes in their should-change answer.
class RestylingDelegate : public ui::TextViewDelegate {
public:
    ui::FontPtr font;
    // The attributes change while the view is still waiting for the answer, so the view has to
    // read them after this returns, not before it asks.
    bool textView_shouldChangeTextInRange_replacementText(ui::TextView& view, ns::Range, const ns::String&) override {
        view.setTypingAttributes({{ns::FontAttributeName, font}});
        return true;
    }
};

TEST_F(TextViewEditingTests, TypedTextTakesTypingAttributesTheDelegateSetWhileAsked) {
    auto restyling = std::make_shared<RestylingDelegate>();
    restyling->font = ui::Font::fontWithName_size(u"HelveticaNeue", 24);
    // Takes the place of the recording delegate, so `load` clears a log that nothing writes to in
    // this test.
    view->setDelegate(restyling);
    load(u"ab");
    driver().typeText(view, u"c");
    EXPECT_EQ(view->attributedText().attribute_atIndex_effectiveRange(ns::FontAttributeName, 2, nullptr).objectAs<ui::Font>(),
              restyling->font);
}

TEST_F(TextViewEditingTests, SettingTheTextForgetsTheUndoStepsOfTheOldOne) {
    load(u"");
    driver().typeText(view, u"long text typed");
    endTurn();
    view->setText(ns::String(u"new"));
    EXPECT_FALSE(view->undoManager()->canUndo());
    // A step left behind by an edit made on the storage directly is dropped, not applied out of range.
    driver().typeText(view, u" words");
    endTurn();
    // Going round the view leaves the undo step for " words" in place, although its range, 3+6, no
    // longer fits a text of one character.
    view->textStorage()->replaceCharactersInRange_withString({0, view->textStorage()->length()}, u"x");
    view->undoManager()->undo();
    EXPECT_EQ(view->text(), ns::String(u"x"));
    // The selection is brought within the shorter text as well: the caret ends at 1.
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(1, 0));
}

}  // namespace
