// Cursor and selection moves of the editor: the smart setter, the guarded
// platform setter, moves by character, word, sentence and line, selections
// by unit, the next unknown word, and the editor's steps of scripted sessions.
#include "Editor/Testing/VLNTextViewTest.hpp"

#include "Editor/TextView/VLNTextViewSteps.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/StepScript.hpp"

#include <gtest/gtest.h>

namespace {

class VLNTextViewMovesTests : public VLNTextViewTest {
protected:
    void SetUp() override {
        VLNTextViewTest::SetUp();
        view->pEnableSelection = true;
    }
    void show(const char16_t* text, ns::Range selection) {
        view->setText(ns::String(text));
        view->setSelectedRange(selection);
    }
    ns::Range selection() const { return view->selectedRange(); }
    int countLogLines(const std::string& needle) {
        int count = 0;
        for (const auto& line : log().lines()) count += line.find(needle) != std::string::npos;
        return count;
    }
    // A registered nothing-found sound, as the set-up registers "Bell.aif".
    ui::SystemSoundID registerBell() {
        const std::string path = sandboxHome() + "/Bell.aif";
        EXPECT_TRUE(ns::Data::fromString("FORM").writeToFile_options_error(ns::String(path), 0, nullptr));
        ui::SystemSoundID sound = 0;
        ui::SystemSounds::createSystemSoundID(*ns::URL::fileURLWithPath(ns::String(path)), &sound);
        view->pSoundIDNothingFound = sound;
        return sound;
    }
    size_t playedBells(ui::SystemSoundID sound) {
        size_t count = 0;
        for (const auto& played : ui::SystemSounds::playedSounds()) count += played.soundID == sound;
        return count;
    }
};

struct MoveCase {
    const char16_t* text;
    ns::Range before;
    ns::Integer after;
};

void expectMoves(VLNTextView& view, void (VLNTextView::*move)(), const std::vector<MoveCase>& cases, const char* name) {
    for (const auto& c : cases) {
        view.setText(ns::String(c.text));
        view.setSelectedRange(c.before);
        (view.*move)();
        EXPECT_EQ(view.selectedRange(), (ns::Range{c.after, 0}))
            << name << " in \"" << ns::String(c.text).UTF8String() << "\" from " << c.before.location << "+" << c.before.length;
    }
}

TEST_F(VLNTextViewMovesTests, SmartSelectionGrowsOverNullGlyphsAndLogsEachStep) {
    // U+200B and U+2060 are invisible format characters: null glyphs.
    show(u"ab\u200B\u2060cd\u200B", {0, 0});
    view->setSelectedRangeSmart_focusOn({3, 2}, 1);
    EXPECT_EQ(selection(), (ns::Range{1, 4}));
    EXPECT_EQ(countLogLines("Loc: 1 == NSGlyphPropertyNull"), 2);
    view->setSelectedRangeSmart_focusOn({4, 2}, 1);
    EXPECT_EQ(selection(), (ns::Range{4, 3}));
    EXPECT_EQ(countLogLines("Max: 1 == NSGlyphPropertyNull"), 1);
    // A selection ending inside a surrogate pair takes the whole pair.
    show(u"x\U0001F600y", {0, 0});
    view->setSelectedRangeSmart_focusOn({0, 2}, -1);
    EXPECT_EQ(selection(), (ns::Range{0, 3}));
    // Carets stay as they are; ranges outside the text are ignored.
    view->setSelectedRangeSmart_focusOn({3, 0}, 0);
    EXPECT_EQ(selection(), (ns::Range{3, 0}));
    view->setSelectedRangeSmart_focusOn({2, 9}, 0);
    view->setSelectedRangeSmart_focusOn(ns::Range::none(), 0);
    EXPECT_EQ(selection(), (ns::Range{3, 0}));
}

TEST_F(VLNTextViewMovesTests, ThePlatformSetterIsGuardedAndRepairsNil) {
    show(u"hello", {1, 0});
    view->pEnableSelection = false;
    view->setSelectedTextRange(ui::TextRange::withRange({3, 1}));
    EXPECT_EQ(selection(), (ns::Range{1, 0}));
    view->pEnableSelection = true;
    view->setSelectedTextRange(ui::TextRange::withRange({3, 1}));
    EXPECT_EQ(selection(), (ns::Range{3, 1}));
    view->setSelectedTextRange(nullptr);
    EXPECT_EQ(selection(), (ns::Range{3, 1}));
    EXPECT_EQ(countLogLines("setSelectedTextRange fix: nil -> {3, 1}"), 1);
    // A check-box switch keeps the view where it is for one selection change.
    view->pSwitchingCheckbox = true;
    view->setSelectedTextRange(ui::TextRange::withRange({0, 0}));
    EXPECT_FALSE(view->pSwitchingCheckbox);
}

TEST_F(VLNTextViewMovesTests, CharacterMovesTakeWholeClustersAndCollapseSelections) {
    expectMoves(*view, &VLNTextView::cursorLeft,
                {{u"abc", {2, 0}, 1},
                 {u"abc", {0, 0}, 0},
                 {u"abc", {1, 2}, 1},
                 // a letter with two combining marks, an emoji of two units
                 {u"xe\u0301\u0302", {4, 0}, 1},
                 {u"a\U0001F600", {3, 0}, 1},
                 {u"", {0, 0}, 0}},
                "cursorLeft");
    expectMoves(*view, &VLNTextView::cursorRight,
                {{u"abc", {1, 0}, 2},
                 {u"abc", {3, 0}, 3},
                 {u"abc", {0, 2}, 2},
                 {u"xe\u0301\u0302y", {1, 0}, 4},
                 {u"\U0001F600a", {0, 0}, 2},
                 {u"", {0, 0}, 0}},
                "cursorRight");
}

TEST_F(VLNTextViewMovesTests, RightToLeftParagraphsSwapLeftAndRight) {
    // Hebrew: reading order runs to the left, so "left" moves towards the end.
    expectMoves(*view, &VLNTextView::cursorLeft, {{u"\u05E9\u05DC\u05D5\u05DD", {1, 0}, 2}}, "cursorLeft");
    expectMoves(*view, &VLNTextView::cursorRight, {{u"\u05E9\u05DC\u05D5\u05DD", {2, 0}, 1}}, "cursorRight");
    // A paragraph style's direction wins over the letters.
    ns::MutableAttributedString text(u"abc");
    auto style = std::make_shared<ui::MutableParagraphStyle>();
    style->setBaseWritingDirection(ui::WritingDirectionRightToLeft);
    text.addAttribute_value_range(ns::ParagraphStyleAttributeName, std::static_pointer_cast<const ui::ParagraphStyle>(style),
                                  {0, 3});
    view->setAttributedText(text);
    view->setSelectedRange({1, 0});
    view->cursorLeft();
    EXPECT_EQ(selection(), (ns::Range{2, 0}));
}

TEST_F(VLNTextViewMovesTests, WordMovesGoToThePreviousStartAndTheNextEnd) {
    expectMoves(*view, &VLNTextView::cursorWordLeft,
                {{u"one two three", {8, 0}, 4},   // at a word's start: the previous word's start
                 {u"one two three", {6, 0}, 4},   // inside a word: its start
                 {u"one two", {4, 0}, 0},
                 {u"one   two", {5, 0}, 0},       // between blanks
                 {u"one", {1, 0}, 0},
                 {u"", {0, 0}, 0}},
                "cursorWordLeft");
    expectMoves(*view, &VLNTextView::cursorWordRight,
                {{u"one two three", {0, 0}, 3},
                 {u"one two three", {3, 0}, 7},
                 {u"one two three", {5, 0}, 7},
                 {u"one two", {7, 0}, 7},         // at the end: stays behind the last word
                 {u"one two  ", {9, 0}, 9},
                 {u"", {0, 0}, 0}},
                "cursorWordRight");
}

TEST_F(VLNTextViewMovesTests, SentenceMovesGoToThePreviousStartAndTheNextEnd) {
    const char16_t* text = u"One is here. Two is there. Three.";
    expectMoves(*view, &VLNTextView::cursorSentenceLeft,
                {{text, {13, 0}, 0},    // at a sentence start: the one before
                 {text, {14, 0}, 0},    // one after a sentence start too
                 {text, {20, 0}, 13},   // inside: its own start
                 {text, {2, 0}, 0},
                 {u"", {0, 0}, 0}},
                "cursorSentenceLeft");
    expectMoves(*view, &VLNTextView::cursorSentenceRight,
                {{text, {0, 0}, 12},
                 {text, {12, 0}, 26},   // at a sentence end: the next one's end
                 {text, {20, 0}, 26},
                 {text, {33, 0}, 33},
                 {u"", {0, 0}, 0}},
                "cursorSentenceRight");
}

TEST_F(VLNTextViewMovesTests, VerticalMovesKeepTheirXForTwoSeconds) {
    show(u"abcdefgh\nab\nabcdefgh", {6, 0});
    view->cursorDown();
    EXPECT_EQ(selection(), (ns::Range{10, 0}));  // the short line's last character
    EXPECT_TRUE(view->pVerticalFlag);
    view->cursorDown();
    EXPECT_EQ(selection(), (ns::Range{18, 0}));  // back at the first x
    view->cursorUp();
    view->cursorUp();
    EXPECT_EQ(selection(), (ns::Range{6, 0}));
    advanceBy(2.1);
    EXPECT_FALSE(view->pVerticalFlag);
    EXPECT_EQ(view->pVerticalXTarget, -1);
    // A new series takes its x anew: from the short line's end.
    view->setSelectedRange({11, 0});
    view->cursorUp();
    EXPECT_EQ(selection(), (ns::Range{2, 0}));
}

TEST_F(VLNTextViewMovesTests, CursorDownOnTheLastLineStepsOneCharacter) {
    show(u"ab\ncd", {3, 0});
    view->cursorDown();
    EXPECT_EQ(selection(), (ns::Range{4, 0}));
    view->cursorVerticalFlagReset();  // a new series: x from the caret
    view->cursorDown();
    EXPECT_EQ(selection(), (ns::Range{5, 0}));
    view->cursorVerticalFlagReset();
    view->cursorDown();  // at the text's end: stays
    EXPECT_EQ(selection(), (ns::Range{5, 0}));
    show(u"", {0, 0});
    view->cursorDown();
    view->cursorUp();
    EXPECT_EQ(selection(), (ns::Range{0, 0}));
}

TEST_F(VLNTextViewMovesTests, SelectionsByUnit) {
    struct Case {
        const char16_t* text;
        ns::Range at;
        void (VLNTextView::*select)(ns::Range);
        ns::Range selected;
    };
    const std::vector<Case> cases = {
        {u"one two", {5, 0}, &VLNTextView::selectWordAtRange, {4, 3}},
        {u"one   two", {4, 0}, &VLNTextView::selectWordAtRange, {0, 3}},
        {u"One. Two three. Four.", {7, 0}, &VLNTextView::selectSentenceAtRange, {5, 10}},
        // no sentence punctuation: the paragraph's text (a line break ends a sentence too)
        {u"one two\nthree four\nfive", {10, 0}, &VLNTextView::selectSentenceAtRange, {8, 10}},
        {u"one two\nthree four\nfive", {10, 0}, &VLNTextView::selectParagraphAtRange, {8, 11}},
    };
    for (const auto& c : cases) {
        show(c.text, c.at);
        (view.get()->*c.select)(c.at);
        EXPECT_EQ(selection(), c.selected) << ns::String(c.text).UTF8String();
    }
    show(u"", {0, 0});
    view->selectParagraphAtRange({0, 0});
    view->selectSentenceAtRange({0, 0});
    EXPECT_EQ(selection(), (ns::Range{0, 0}));
    show(u"one two three", {4, 0});
    view->expandSelectionBy_withDirection(2, 1);
    EXPECT_EQ(selection(), (ns::Range{4, 3}));
}

TEST_F(VLNTextViewMovesTests, NextUnknownWordAsksTheDictionaryAndWrapsOnce) {
    const auto bell = registerBell();
    fakes.dictionary->knownWords = {u"one", u"two", u"four"};
    show(u"one two thre four", {0, 3});
    view->selectNextUnknownAtRange_withDirection(view->selectedRange(), 1);
    runUntilIdle();
    EXPECT_EQ(selection(), (ns::Range{8, 4}));
    EXPECT_EQ(fakes.dictionary->calls.front(), "lookUp:two type 1 cancelling");
    EXPECT_EQ(playedBells(bell), 0u);

    // Backwards from the end, past the start and round again to it.
    fakes.dictionary->calls.clear();
    show(u"one two thre four", {13, 4});
    view->selectNextUnknownAtRange_withDirection({13, 4}, -1);
    runUntilIdle();
    EXPECT_EQ(selection(), (ns::Range{8, 4}));

    // Everything known: round once, the sound, the selection unchanged.
    fakes.dictionary->knownWords.insert(u"thre");
    show(u"one two thre four", {4, 3});
    view->selectNextUnknownAtRange_withDirection({4, 3}, 1);
    runUntilIdle();
    EXPECT_EQ(selection(), (ns::Range{4, 3}));
    EXPECT_EQ(playedBells(bell), 1u);
    // Words that cannot be looked up are passed on the next turns.
    show(u"12 34 56", {0, 2});
    view->selectNextUnknownAtRange_withDirection({0, 2}, 1);
    runUntilIdle();
    EXPECT_EQ(playedBells(bell), 2u);
    show(u"", {0, 0});
    view->selectNextUnknownAtRange_withDirection({0, 0}, 1);
    EXPECT_EQ(playedBells(bell), 3u);
}

TEST_F(VLNTextViewMovesTests, ACursorBehindASpace) {
    show(u"a b", {2, 0});
    EXPECT_TRUE(view->isCursorBehindSpace());
    view->setSelectedRange({1, 1});
    EXPECT_FALSE(view->isCursorBehindSpace());
    view->setSelectedRange({0, 0});
    EXPECT_FALSE(view->isCursorBehindSpace());
}

// ---- the editor's steps

class VLNTextViewStepsTests : public VLNTextViewMovesTests {
protected:
    std::optional<ns::String> run(const char* steps) {
        VLNTextViewSteps::registerStepVerbs();
        ns::ErrorPtr error;
        auto script = ui::testing::StepScript::read(steps, &error);
        if (!script) return error->localizedDescription();
        ui::testing::StepSession session(driver());
        session.setTextView(view);
        if (!script->runInSession(session, &error)) return error->localizedDescription();
        return std::nullopt;
    }
};

TEST_F(VLNTextViewStepsTests, CursorAndSelectUnitStepsMoveTheEditor) {
    view->setText(ns::String(u"One two. Three four."));
    EXPECT_EQ(run("caret 0\ncursor word-right\ncursor word-right\n"), std::nullopt);
    EXPECT_EQ(selection(), (ns::Range{7, 0}));
    EXPECT_EQ(run("cursor sentence-right\ncursor left\ncursor left\n"), std::nullopt);
    EXPECT_EQ(selection(), (ns::Range{18, 0}));
    EXPECT_EQ(run("select-unit word\n"), std::nullopt);
    EXPECT_EQ(selection(), (ns::Range{15, 4}));
    EXPECT_EQ(run("select-unit sentence\n"), std::nullopt);
    EXPECT_EQ(selection(), (ns::Range{9, 11}));
    EXPECT_EQ(run("cursor word-left\n"), std::nullopt);
    EXPECT_EQ(selection(), (ns::Range{4, 0}));
}

TEST_F(VLNTextViewStepsTests, UnknownChoicesAreRefusedWhenTheScriptIsRead) {
    view->setText(ns::String(u"text"));
    EXPECT_EQ(run("cursor sideways\n"),
              ns::String(u"line 1: cursor needs one of left, right, word-left, word-right, sentence-left, sentence-right, up, down"));
    view->setSelectedRange({0, 0});
    EXPECT_EQ(run("caret 1\nselect-unit\n"), ns::String(u"line 2: select-unit needs one of word, sentence, paragraph"));
    EXPECT_EQ(selection(), (ns::Range{0, 0}));  // nothing ran
}

}  // namespace
