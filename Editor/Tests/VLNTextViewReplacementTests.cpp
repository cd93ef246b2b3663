// Undoable replacement, keeping capitalisation, inserting a word behind a
// word and the massive undo of the editor.
#include "Editor/Testing/VLNTextViewTest.hpp"

#include "Editor/TextView/VLNProgressOverlay.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

// Checks undoable text replacement in the editor. The tests put text and a selection into the
// fixture's view, replace ranges in it, and compare text, selection and styling afterwards. Where
// undo is at stake, they let the run loop go idle between changes, because that closes an undo
// step, and then walk the undo manager back and forth. A counting delegate on the same view shows
// which changes are announced, and the fake app shell and dictionary supply the theme colour and
// the language.
class ChangeCounter : public ui::TextViewDelegate {
public:
    int changes = 0;
    void textViewDidChange(ui::TextView&) override { ++changes; }
};

class VLNTextViewReplacementTests : public VLNTextViewTest {
protected:
    void SetUp() override {
        VLNTextViewTest::SetUp();
        // The fixture keeps its own reference, so the count can be read at any time and the
        // delegate lives as long as the test, however the view refers to it.
        counter = std::make_shared<ChangeCounter>();
        view->setDelegate(counter);
    }
    // Ends the turn so the next change is an undo step of its own.
    void endTurn() { runUntilIdle(); }
    ns::AttributedString styled() const { return view->attributedText(); }

    std::shared_ptr<ChangeCounter> counter;
};

// Gives the attribute as an untyped Id, which is why callers wrap the font they expect in ns::Id
// before comparing. The null pointer declines the range over which the font runs.
ns::Id fontAt(const ns::AttributedString& text, ns::Integer index) {
    return text.attribute_atIndex_effectiveRange(ns::FontAttributeName, index, nullptr);
}

TEST_F(VLNTextViewReplacementTests, CursorMovesAfterAReplacement) {
    struct Case {
        ns::UInteger move;
        ns::Range selectionBefore;
        ns::Range selectionAfter;
    };
    // "hello world": "world" (6, 5) becomes "moon" (4).
    const std::vector<Case> cases = {
        {VLNTextViewCursorMoveToRangeStart, {0, 0}, {6, 0}},
        {VLNTextViewCursorMoveBehindInsertion, {0, 0}, {10, 0}},
        {VLNTextViewCursorMoveSelectInsertion, {0, 0}, {6, 4}},
        {VLNTextViewCursorMoveKeepSelection, {0, 2}, {0, 2}},
        {VLNTextViewCursorMoveNone, {1, 0}, {1, 0}},
    };
    // Text and selection are set anew for each row, so no row depends on the one before. "moon"
    // ends at 6 + 4 = 10, which is the caret behind the insertion. The "!" shows that text behind
    // the range survives.
    for (const auto& c : cases) {
        view->setText(ns::String(u"hello world!"));
        view->setSelectedRange(c.selectionBefore);
        view->replaceRange_withString_moveCursor({6, 5}, u"moon", c.move);
        EXPECT_EQ(view->text(), ns::String(u"hello moon!"));
        EXPECT_EQ(view->selectedRange().location, c.selectionAfter.location) << c.move;
        EXPECT_EQ(view->selectedRange().length, c.selectionAfter.length) << c.move;
    }
    // Keep selection with the caret behind the range: it stays on the same character.
    view->setText(ns::String(u"hello world!"));
    view->setSelectedRange({11, 1});
    view->replaceRange_withString_moveCursor({6, 5}, u"moon", VLNTextViewCursorMoveKeepSelection);
    // The selection covered the "!" at 11. Five characters became four, so it moves to 11 + 4 - 5
    // = 10 and keeps its length.
    EXPECT_EQ(view->selectedRange().location, 10);
    EXPECT_EQ(view->selectedRange().length, 1);
}

TEST_F(VLNTextViewReplacementTests, UndoRestoresTextAndSelectionAndRedoRepeatsTheMove) {
    view->setText(ns::String(u"hello world"));
    view->setSelectedRange({2, 3});
    // Closes the turn before the replacement, so that the undo below takes back the replacement
    // alone.
    endTurn();
    view->replaceRange_withString_moveCursor({6, 5}, u"there", VLNTextViewCursorMoveSelectInsertion);
    endTurn();
    // One notice, the replacement's own: setText has not been counted.
    EXPECT_EQ(counter->changes, 1);
    view->undoManager()->undo();
    EXPECT_EQ(view->text(), ns::String(u"hello world"));
    // Undo brings back the selection {2, 3} from before the call, not a range derived from the
    // replaced characters.
    EXPECT_EQ(view->selectedRange().location, 2);
    EXPECT_EQ(view->selectedRange().length, 3);
    view->undoManager()->redo();
    EXPECT_EQ(view->text(), ns::String(u"hello there"));
    // Redo applies the cursor move again as well: the insertion is selected, {6, 5}, although undo
    // had put the selection elsewhere.
    EXPECT_EQ(view->selectedRange().location, 6);
    EXPECT_EQ(view->selectedRange().length, 5);
    // Undo and redo each announce a change, so one replacement, one undo and one redo make three.
    EXPECT_EQ(counter->changes, 3);
}

// Undo of a plain replacement puts back the replaced characters' own styles.
TEST_F(VLNTextViewReplacementTests, UndoOfAPlainReplacementRestoresTheReplacedStyles) {
    auto bold = std::const_pointer_cast<ui::Font>(ui::Font::fontWithName_size(u"HelveticaNeue-Bold", 30));
    ns::MutableAttributedString text(u"say bold", {{ns::FontAttributeName, view->pBaseFont}});
    // Characters 4 to 7, the word "bold", get the other font; "say " keeps the base font.
    text.addAttribute_value_range(ns::FontAttributeName, bold, {4, 4});
    view->setAttributedText(text);
    const ns::AttributedString before = styled();
    endTurn();
    // The range {3, 5} takes the blank in the base font and the bold word together. Undo therefore
    // has to put back two style runs; a single style for the whole range would fail the comparison
    // below.
    view->replaceRange_withString_moveCursor({3, 5}, u"!", VLNTextViewCursorMoveNone);
    endTurn();
    view->undoManager()->undo();
    EXPECT_TRUE(styled().isEqualToAttributedString(before));
    EXPECT_TRUE(fontAt(styled(), 5).isEqual(ns::Id(bold)));
}

TEST_F(VLNTextViewReplacementTests, AnIdenticalReplacementIsUndoableButTellsNobody) {
    view->setText(ns::String(u"same"));
    endTurn();
    view->replaceRange_withString_moveCursor({0, 2}, u"sa", VLNTextViewCursorMoveNone);
    EXPECT_EQ(counter->changes, 0);
    // setText by itself leaves nothing to undo, so this step comes from the identical replacement,
    // even though the delegate heard nothing.
    EXPECT_TRUE(view->undoManager()->canUndo());
}

TEST_F(VLNTextViewReplacementTests, RangesPastTheTextAreIgnoredAndSurrogatePairsKeptWhole) {
    view->setText(ns::String(u"ab\U0001F600c"));
    endTurn();
    // The text has five units, as the emoji takes two. {3, 3} would end at 6, {6, 0} starts behind
    // the end and {-1, 1} starts before the text, so all three calls must leave it alone.
    view->replaceRange_withString_moveCursor({3, 3}, u"x", VLNTextViewCursorMoveNone);
    view->replaceRange_withAttributedString_moveCursor({6, 0}, ns::AttributedString(u"x"), VLNTextViewCursorMoveNone);
    view->replaceRange_withString_moveCursor_keepCapitalization({-1, 1}, u"x", VLNTextViewCursorMoveNone, true);
    EXPECT_EQ(view->text(), ns::String(u"ab\U0001F600c"));
    // An ignored call must not leave an empty undo step behind either.
    EXPECT_FALSE(view->undoManager()->canUndo());
    // A range starting inside the pair starts at the pair.
    view->replaceRange_withString_moveCursor({3, 1}, u"x", VLNTextViewCursorMoveNone);
    // Unit 3 is the second half of the emoji, so {3, 1} widens to {2, 2} and the whole emoji gives
    // way to "x".
    EXPECT_EQ(view->text(), ns::String(u"abxc"));
}

TEST_F(VLNTextViewReplacementTests, WholeTextReplacementResetsStylingToBaseFontAndThemeColour) {
    auto bold = ui::Font::fontWithName_size(u"HelveticaNeue-Bold", 30);
    view->setAttributedText(ns::AttributedString(u"styled", {{ns::FontAttributeName, bold}}));
    // {0, 6} is all of "styled". With no text left around it to take a style from, the new text
    // gets the base font instead of the bold one.
    view->replaceRange_withString_moveCursor({0, 6}, u"plain", VLNTextViewCursorMoveNone);
    EXPECT_TRUE(fontAt(styled(), 0).isEqual(ns::Id(std::const_pointer_cast<ui::Font>(view->pBaseFont))));
    EXPECT_TRUE(styled().attribute_atIndex_effectiveRange(ns::ForegroundColorAttributeName, 0, nullptr)
                    .isEqual(ns::Id(std::const_pointer_cast<ui::Color>(ui::Color::blackColor()))));
    // Into an empty text with a theme colour.
    fakes.appShell->textColor = ui::Color::whiteColor();
    view->setText(ns::String());
    // In an empty text the empty range {0, 0} is the whole text too, so the same reset applies and
    // picks up the colour set just before.
    view->replaceRange_withString_moveCursor({0, 0}, u"new", VLNTextViewCursorMoveNone);
    EXPECT_TRUE(styled().attribute_atIndex_effectiveRange(ns::ForegroundColorAttributeName, 0, nullptr)
                    .isEqual(ns::Id(std::const_pointer_cast<ui::Color>(ui::Color::whiteColor()))));
}

TEST_F(VLNTextViewReplacementTests, StyledReplacementTakesTheThemeColourAndAWordKeepsTheStyleBeforeIt) {
    auto bold = ui::Font::fontWithName_size(u"HelveticaNeue-Bold", 30);
    ns::MutableAttributedString text(u"bold plain", {{ns::FontAttributeName, view->pBaseFont}});
    text.addAttribute_value_range(ns::FontAttributeName, std::const_pointer_cast<ui::Font>(bold), {0, 4});
    view->setAttributedText(text);
    // The range lies inside the bold word and leaves "bo" in front of it, so the plain string
    // continues that bold font.
    view->replaceRange_withString_moveCursor({2, 2}, u"LD", VLNTextViewCursorMoveNone);
    EXPECT_TRUE(fontAt(styled(), 2).isEqual(ns::Id(std::const_pointer_cast<ui::Font>(bold))));

    fakes.appShell->textColor = ui::Color::grayColor();
    // The inserted string carries no attributes of its own. In "boLD new" index 6 is the "e" of
    // "new", so the check below reads the colour given to the insertion.
    view->replaceRange_withAttributedString_moveCursor({5, 5}, ns::AttributedString(u"new"), VLNTextViewCursorMoveNone);
    EXPECT_EQ(view->text(), ns::String(u"boLD new"));
    EXPECT_TRUE(styled().attribute_atIndex_effectiveRange(ns::ForegroundColorAttributeName, 6, nullptr)
                    .isEqual(ns::Id(std::const_pointer_cast<ui::Color>(ui::Color::grayColor()))));
}

TEST_F(VLNTextViewReplacementTests, KeepingCapitalisationFollowsTheOldWord) {
    struct Case {
        const char16_t* old;
        const char16_t* replacement;
        const char16_t* result;
    };
    // An old word all in capitals makes the whole replacement upper case. A leading capital raises
    // just the first letter, even with an apostrophe or hyphen later on: "o'neill" becomes
    // "O'neill", not "O'Neill". Old words starting in lower case, mixed ones such as "hElLo"
    // included, give lower case.
    const std::vector<Case> cases = {
        {u"HELLO", u"world", u"WORLD"},   {u"Hello", u"world", u"World"},
        {u"hello", u"World", u"world"},   {u"hElLo", u"world", u"world"},
        {u"Hello", u"it's", u"It's"},     {u"Hello", u"o'neill", u"O'neill"},
        {u"Hello", u"hello-world", u"Hello-world"},
    };
    for (const auto& c : cases) {
        view->setText(ns::String(c.old));
        view->replaceRange_withString_moveCursor_keepCapitalization({0, ns::String(c.old).length()}, c.replacement,
                                                                    VLNTextViewCursorMoveNone, true);
        EXPECT_EQ(view->text(), ns::String(c.result)) << ns::String(c.old).UTF8String();
    }
    // The dictionary's language decides: Turkish uppercases i with a dot.
    fakes.dictionary->language = u"tr_TR";
    // "ABC" is all capitals, so both letters of "iz" are raised: i becomes U+0130 under Turkish
    // rules and z becomes Z.
    view->setText(ns::String(u"ABC"));
    view->replaceRange_withString_moveCursor_keepCapitalization({0, 3}, u"iz", VLNTextViewCursorMoveNone, true);
    EXPECT_EQ(view->text(), ns::String(u"\u0130Z"));
}

TEST_F(VLNTextViewReplacementTests, InsertingAWordBehindAWord) {
    struct Case {
        const char16_t* text;
        ns::Range word;
        ns::Integer caret;
        const char16_t* result;
    };
    // With the caret at 3, the word's end, the new word follows directly, with blanks added where
    // letters would touch but none before a comma. With the caret at 5, behind the punctuation and
    // its blank, it goes in there instead, and starts with a capital after a full stop but not
    // after a comma.
    const std::vector<Case> cases = {
        {u"one two", {0, 3}, 3, u"one new two"},
        {u"onetwo", {0, 3}, 3, u"one new two"},
        {u"one, two", {0, 3}, 3, u"one new, two"},
        {u"one. two", {0, 3}, 5, u"one. New two"},
        {u"one, two", {0, 3}, 5, u"one, new two"},
        {u"one", {0, 3}, 3, u"one new "},
    };
    for (const auto& c : cases) {
        view->setText(ns::String(c.text));
        // The call below receives just the word's range, so the caret has to be placed first. The
        // two "one, two" rows differ in nothing but this caret and end up with different texts.
        view->setSelectedRange({c.caret, 0});
        view->insertAdjacent_forWordAtRange(u"new", c.word);
        EXPECT_EQ(view->text(), ns::String(c.result)) << ns::String(c.text).UTF8String();
    }
}

TEST_F(VLNTextViewReplacementTests, MassiveUndoOfSixtyHitsIsOneStepBehindAnOverlay) {
    std::u16string text;
    for (int i = 0; i < 60; ++i) text += u"cat ";
    view->setText(ns::String(text));
    endTurn();
    view->beginMassiveUndo(u"Replacing…");
    ASSERT_TRUE(view->isMassiveUndoInProgress());
    // Keeps the overlay reachable for the checks made after the massive undo has ended.
    auto overlay = view->pProgressHUD;
    EXPECT_EQ(overlay->superview().get(), view.get());
    for (int i = 0; i < 60; ++i) {
        // "cat " is four units long, so hit i starts at i * 4. "dog" is as long as "cat", so
        // earlier replacements don't shift later hits.
        view->replaceRange_withString_moveCursor({i * 4, 3}, u"dog", VLNTextViewCursorMoveNone);
        // Ending the turn here would normally make each hit an undo step of its own; the open
        // massive undo has to hold all sixty together.
        endTurn();
    }
    view->endMassiveUndo(u"");
    view->endMassiveUndo(u"");  // a second end finds no overlay and closes nothing
    EXPECT_FALSE(view->isMassiveUndoInProgress());
    // The massive undo is over at once, but the overlay stays in the view for another 0.25 seconds
    // plus the fade.
    EXPECT_EQ(overlay->superview().get(), view.get());
    advanceBy(0.25 + VLNProgressOverlay::cFadeDuration);
    EXPECT_EQ(overlay->superview(), nullptr);
    endTurn();
    EXPECT_EQ(view->text().rangeOfString(u"cat").location, ns::NotFound);
    view->undoManager()->undo();
    EXPECT_EQ(view->text(), ns::String(text));
    // A single undo has restored all sixty hits, and no step is left over from the turns in
    // between.
    EXPECT_FALSE(view->undoManager()->canUndo());
    const auto lines = log().lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.find("Show HUD") != std::string::npos; }), lines.end());
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.find("Hide HUD") != std::string::npos; }), lines.end());
}

// Random plain and styled replacements with every cursor move, undone all
// and redone all, give back the exact styled texts and selections.
TEST_F(VLNTextViewReplacementTests, RandomReplacementsUndoAndRedoExactly) {
    auto bold = std::const_pointer_cast<ui::Font>(ui::Font::fontWithName_size(u"HelveticaNeue-Bold", 20));
    ns::MutableAttributedString start(u"The quick brown fox\njumps over the lazy dog.", {{ns::FontAttributeName, view->pBaseFont}});
    start.addAttribute_value_range(ns::FontAttributeName, bold, {4, 11});
    view->setAttributedText(start);
    view->setSelectedRange({3, 2});
    endTurn();

    // The fixed seed makes a failing run repeatable with the same standard library.
    std::mt19937 random(20261214);
    struct State {
        ns::AttributedString text;
        ns::Range selection;
    };
    // states[i] is what the view held after i replacements, so the list starts with the untouched
    // text and ends one longer than the number of steps.
    std::vector<State> states{{styled(), view->selectedRange()}};
    const std::vector<ns::String> words = {u"", u"a", u"zebra", u"two words", u"\n", u"\u00E9t\u00E9"};
    for (int step = 0; step < 40; ++step) {
        const ns::Integer length = view->text().length();
        std::uniform_int_distribution<ns::Integer> at(0, length);
        const ns::Integer location = at(random);
        // Limits the span to what is left behind the location: with 10 characters and location 8
        // it is at most 2. A longer one would be ignored as past the text, and the undo walk would
        // then be one step short.
        const ns::Integer span = std::uniform_int_distribution<ns::Integer>(0, std::min<ns::Integer>(6, length - location))(random);
        const ns::String& word = words[random() % words.size()];
        const ns::UInteger move = random() % 5;
        view->setSelectedRange({std::uniform_int_distribution<ns::Integer>(0, length)(random), 0});
        endTurn();
        // The caret has just moved at random, and undo returns to the selection held right before
        // the change. The stored state must take over this caret, or the comparison on the way
        // back would fail.
        states.back().selection = view->selectedRange();
        if (random() % 2)
            view->replaceRange_withString_moveCursor({location, span}, word, move);
        else
            view->replaceRange_withAttributedString_moveCursor({location, span},
                                                               ns::AttributedString(word, {{ns::FontAttributeName, bold}}), move);
        endTurn();
        states.push_back({styled(), view->selectedRange()});
    }
    // Undoing from state i must give state i - 1. Stopping at 1 keeps the unsigned index from
    // running below zero.
    for (size_t i = states.size() - 1; i > 0; --i) {
        view->undoManager()->undo();
        endTurn();
        // Stops at the first difference, since every later state would be compared one wrong step
        // on.
        ASSERT_TRUE(styled().isEqualToAttributedString(states[i - 1].text)) << "undo to " << i - 1;
        EXPECT_EQ(view->selectedRange().location, states[i - 1].selection.location) << i - 1;
        EXPECT_EQ(view->selectedRange().length, states[i - 1].selection.length) << i - 1;
    }
    EXPECT_FALSE(view->undoManager()->canUndo());
    for (size_t i = 1; i < states.size(); ++i) {
        view->undoManager()->redo();
        endTurn();
        ASSERT_TRUE(styled().isEqualToAttributedString(states[i].text)) << "redo to " << i;
    }
    // Just the last selection is compared after redo. The earlier states had theirs overwritten
    // with the random caret of the following step, so they no longer hold what the replacement
    // itself selected.
    EXPECT_EQ(view->selectedRange().location, states.back().selection.location);
}

}  // namespace
