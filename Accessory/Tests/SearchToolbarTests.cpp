// The search row on the bar: stepping through hits, replacing, replace all
// behind its progress display, the phone's pasteboard replacement, the field
// widths, the one-time hint, the key commands and the exclusion with the
// quick controls.
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Accessory/Search/VLNAccessorySearchViewController.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Platform/UI/Pasteboard.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Search = VLNAccessorySearchViewController;

// Each test takes the same path: start() builds a fresh bar with the given text, the test fills
// the fields directly and calls the controller's trigger methods or a key command, and then it
// reads the text view's text and selection. Questions and errors arrive as alerts, which the tests
// answer by button index. Steps that run on a delay need advanceBy() before their result can be
// checked. The list of shown alerts is static and so outlives a test, which is why it is emptied
// on both sides of each one.
class SearchToolbarTests : public AccessoryTest {
protected:
    void SetUp() override {
        AccessoryTest::SetUp();
        // An alert left over from an earlier test would still be in this static list.
        NYXAlertView::getShownAlertViewsList().clear();
    }
    void TearDown() override {
        // Emptied before the base class takes its part down, the reverse of the set-up order.
        NYXAlertView::getShownAlertViewsList().clear();
        AccessoryTest::TearDown();
    }
    // A pad (two fields) or a phone (one field) with the editor holding `text`.
    std::shared_ptr<Search> start(ui::UserInterfaceIdiom idiom, const ns::String& text) {
        // A device of its own: the bar and its row are made for it.
        VLNAccessoryViewController::releaseInstance();
        // The idiom decides the layout: the pad gets a search and a replace field, the phone only
        // the search field.
        if (idiom == ui::UserInterfaceIdiom::Pad) useScreen(idiom, 1024, 768);
        else useScreen(idiom, 375, 667);
        // The screen has to be set before this, because the bar is laid out for it; text and caret
        // follow once the view is bound.
        bind();
        view->setText(text);
        // Searches start from the selection, so a known caret gives each test the same starting
        // point.
        view->setSelectedRange({0, 0});
        showKeyboard();
        return bar->pSearchViewController;
    }
    // The beep can be observed only through the log. The whole line must equal "Beep!", and the
    // capture has to exist before the action that may beep.
    bool beeped(const ns::testing::LogCapture& log) {
        const auto lines = log.lines();
        return std::find(lines.begin(), lines.end(), "Beep!") != lines.end();
    }
    // The action is the same dummy for each command, so input and modifier flags alone tell the
    // commands apart. The result says whether the bar took the key.
    bool keyCommand(const char16_t* input, ui::KeyModifierFlags flags) {
        return bar->searchToolbarKeyCommandExec(ui::KeyCommand::keyCommandWithInput_modifierFlags_action(input, flags, u"x:"));
    }
};

TEST_F(SearchToolbarTests, StepsThroughHitsAndBeepsAtTheEnds) {
    // The hits lie at 0, 8 and 16, each three characters long.
    auto search = start(ui::UserInterfaceIdiom::Pad, u"cat dog cat dog cat");
    ASSERT_TRUE(search);
    search->pSearchField->setText(u"cat");
    // One search from a given selection: the selection expected afterwards and whether the step
    // beeps.
    struct Step {
        ns::Integer mode;
        ns::Range selectionBefore;
        ns::Range selected;
        bool beep;
    };
    // Next looks from the end of the selection: {0, 0} finds the hit at 0, {0, 3} starts at 3 and
    // finds 8, and {16, 3} starts at 19, the end of the text, and finds none. A step without a
    // result leaves the selection as it was.
    const Step steps[] = {
        {Search::cNextTag, {0, 0}, {0, 3}, false},
        {Search::cNextTag, {0, 3}, {8, 3}, false},
        {Search::cLastTag, {0, 0}, {16, 3}, false},
        {Search::cNextTag, {16, 3}, {16, 3}, true},      // no further hit
        {Search::cPreviousTag, {1, 0}, {1, 0}, true},    // the caret inside the first hit: nothing earlier
        {Search::cPreviousTag, {16, 3}, {8, 3}, false},
        {Search::cFirstTag, {0, 3}, {0, 3}, true},       // the hit is already selected
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        // A new capture for each step, so that a beep from the step before is not counted again.
        ns::testing::LogCapture log;
        view->setSelectedRange(step.selectionBefore);
        // The return value is the number of hits in the whole text, so it stays 3 even when the
        // step beeps and nothing moves.
        EXPECT_EQ(search->triggerSearchWithMode(step.mode), 3u);
        EXPECT_EQ(view->selectedRange(), step.selected);
        EXPECT_EQ(beeped(log), step.beep);
    }
}

TEST_F(SearchToolbarTests, ReplaceTrimsBlanksAndKeepsCapitalisation) {
    struct Case {
        const char16_t* text;
        ns::Range selection;
        const char16_t* replacement;
        bool caseSensitive;
        const char16_t* expected;
    };
    // Taking out "cat" would leave two blanks in the first row, so one goes too. In the second row
    // the blank after the word goes but the line feed stays. "Cat" turns "dog" into "Dog" unless
    // case matters; then the replacement goes in as typed.
    const Case cases[] = {
        {u"one cat two", {4, 3}, u"", false, u"one two"},
        {u"x\ncat y", {2, 3}, u"", false, u"x\ny"},
        {u"A Cat sat", {2, 3}, u"dog", false, u"A Dog sat"},
        {u"A Cat sat", {2, 3}, u"dog", true, u"A dog sat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.text).UTF8String());
        auto search = start(ui::UserInterfaceIdiom::Pad, c.text);
        search->pSearchField->setText(u"cat");
        search->pReplaceField->setText(c.replacement);
        search->pCaseSensitive = c.caseSensitive;
        // Replace works on the selected text, so the hit has to be selected by hand here; start()
        // left the caret at 0.
        view->setSelectedRange(c.selection);
        search->triggerReplaceWithMode(Search::cReplaceTag);
        EXPECT_EQ(view->text(), ns::String(c.expected));
    }
}

TEST_F(SearchToolbarTests, ReplaceAllOfManyHitsShowsProgressFirstAndUndoesInOneStep) {
    std::u16string text;
    // Two hits in each of 60 repeats make 120, enough for the progress display to be used.
    for (int i = 0; i < 60; ++i) text += u"Cat and cat. ";
    auto search = start(ui::UserInterfaceIdiom::Pad, ns::String(text));
    search->pSearchField->setText(u"cat");
    search->pReplaceField->setText(u"dog");
    // This only asks; nothing is replaced until the alert is answered.
    search->triggerReplaceWithMode(Search::cReplaceAllTag);
    auto alert = driver().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, ns::String(u"Replace All"));
    // Button 1 confirms the replacement.
    driver().tapAlertButton(1);
    advanceBy(0.35);  // the alert's dismissal
    // The progress display is up; the work starts a second later.
    EXPECT_TRUE(view->isMassiveUndoInProgress());
    // The undo group is already open at this point, but the text must still be untouched.
    EXPECT_EQ(view->text(), ns::String(text));
    advanceBy(1.0);
    EXPECT_FALSE(view->isMassiveUndoInProgress());
    std::u16string expected;
    // Capitalisation is kept for each hit on its own: "Cat" becomes "Dog" and "cat" becomes "dog".
    for (int i = 0; i < 60; ++i) expected += u"Dog and dog. ";
    EXPECT_EQ(view->text(), ns::String(expected));
    // A single undo has to bring back all 120 hits; one group per hit would restore just the last.
    view->undoManager()->undo();
    EXPECT_EQ(view->text(), ns::String(text));
}

TEST_F(SearchToolbarTests, ReplaceAllSearchesAgainWhenTheTextChangedMeanwhile) {
    std::u16string text;
    for (int i = 0; i < 60; ++i) text += u"cat ";
    auto search = start(ui::UserInterfaceIdiom::Pad, ns::String(text));
    search->pSearchField->setText(u"cat");
    search->pReplaceField->setText(u"dog");
    // Called directly with the hit count, which skips the question and goes straight to the
    // delayed work.
    search->replaceAll(60);
    // Typing during the second before the work shifts every hit.
    view->replaceRange_withString_moveCursor({0, 0}, u"xy ", VLNTextViewCursorMoveBehindInsertion);
    // The insertion moved the hits from 0, 4, 8 to 3, 7, 11. Ranges remembered from before it
    // would overwrite "xy " first, since the old first hit was {0, 3}.
    advanceBy(1.0);
    std::u16string expected = u"xy ";
    for (int i = 0; i < 60; ++i) expected += u"dog ";
    EXPECT_EQ(view->text(), ns::String(expected));
}

// A size test: 300,000 characters with a hit at 1, 4, 7 and so on, replaced and undone as a whole.
TEST_F(SearchToolbarTests, HundredThousandHitsReplaceInOneUndoGroup) {
    std::u16string text;
    for (int i = 0; i < 100000; ++i) text += u"ab ";
    auto search = start(ui::UserInterfaceIdiom::Pad, ns::String(text));
    search->pSearchField->setText(u"b");
    search->pReplaceField->setText(u"c");
    // This variant works at once, without question or delay, and returns the number of
    // replacements.
    EXPECT_EQ(search->replaceAllNow(), 100000u);
    // Only the first three repeats are compared here; the undo below is checked against the full
    // text.
    EXPECT_EQ(view->text().substringToIndex(9), ns::String(u"ac ac ac "));
    view->undoManager()->undo();
    EXPECT_EQ(view->text(), ns::String(text));
}

TEST_F(SearchToolbarTests, CatastrophicPatternEndsInTheInvalidPatternAlertAndReplacesNothing) {
    // The final "!" keeps the pattern's "$" from matching behind the run of a's. A backtracking
    // matcher then tries the ways to split 40 letters into groups, 2^39 of them from the first
    // letter alone.
    const ns::String text(std::u16string(40, u'a') + u"!");
    auto search = start(ui::UserInterfaceIdiom::Pad, text);
    // The "grep:" prefix makes the rest of the field a regular expression.
    search->pSearchField->setText(u"grep:(a+)+$");
    search->pReplaceField->setText(u"x");
    search->triggerReplaceWithMode(Search::cReplaceAllTag);
    // The cause is kept apart as TooSlow, while the user sees the same alert as for a malformed
    // pattern.
    EXPECT_EQ(search->pLastFailure, VLNAccessorySearchFailure::TooSlow);
    auto alert = driver().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, ns::String(u"Invalid search pattern"));
    EXPECT_EQ(view->text(), text);
}

TEST_F(SearchToolbarTests, PhoneReplacesWithThePasteboardAndCommandOptionECopiesTheSelection) {
    auto search = start(ui::UserInterfaceIdiom::Phone, u"red green red");
    ASSERT_TRUE(search->isOneFieldVersion());
    // {4, 5} is "green".
    view->setSelectedRange({4, 5});
    // With no replace field on the phone, the command puts the selection on the pasteboard, and
    // the replacement below takes it from there.
    EXPECT_TRUE(keyCommand(u"e", ui::KeyModifierCommand | ui::KeyModifierAlternate));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard()->string(), ns::String(u"green"));
    search->pSearchField->setText(u"red");
    view->setSelectedRange({0, 3});
    search->triggerReplaceWithMode(Search::cReplaceFindTag);
    EXPECT_EQ(view->text(), ns::String(u"green green red"));
    // "green" is two characters longer than "red", so the remaining hit has moved from 10 to 12
    // and is now selected.
    EXPECT_EQ(view->selectedRange(), (ns::Range{12, 3}));
}

TEST_F(SearchToolbarTests, ConfirmationCutsALongReplacementTo18Characters) {
    auto search = start(ui::UserInterfaceIdiom::Pad, u"a b a");
    search->pSearchField->setText(u"a");
    // 25 letters, cut to the first 18 plus an ellipsis.
    search->pReplaceField->setText(u"abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(search->getReplaceStringShort(), ns::String(u"abcdefghijklmnopqr…"));
    // 20 letters stay whole, so the cut applies only to texts somewhat longer than the 18
    // characters it leaves.
    search->pReplaceField->setText(u"abcdefghijklmnopqrst");
    EXPECT_EQ(search->getReplaceStringShort(), ns::String(u"abcdefghijklmnopqrst"));
}

TEST_F(SearchToolbarTests, FieldWidthsFollowTheBarWidth) {
    struct Case {
        ui::UserInterfaceIdiom idiom;
        double width;
        double field;
        std::vector<ns::Integer> missing;
    };
    // On the pad, 1024 to 600 takes 424 points from the bar and 212 from each of two fields. From
    // 568 to 400 item 51 is gone and the one field loses the full 168. At 399 the items 55 and 56
    // go as well, which frees 100 points, so the field grows although the bar shrinks.
    const Case cases[] = {
        {ui::UserInterfaceIdiom::Pad, 1024, 313.25, {}},
        {ui::UserInterfaceIdiom::Pad, 600, 101.25, {}},
        {ui::UserInterfaceIdiom::Pad, 568, 289.5, {51, 57, 58, 59}},
        {ui::UserInterfaceIdiom::Pad, 400, 121.5, {51, 57, 58, 59}},
        {ui::UserInterfaceIdiom::Pad, 399, 220.5, {51, 55, 56, 57, 58, 59}},
        {ui::UserInterfaceIdiom::Phone, 568, 153.5, {}},
        {ui::UserInterfaceIdiom::Phone, 414, 86.5, {55, 56}},
        {ui::UserInterfaceIdiom::Phone, 400, 122.5, {55, 56, 59}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto search = start(c.idiom, u"text");
        // Lays the row out for the width alone; the screen set by start() stays as it is.
        search->updateSearchBarForSize({c.width, 768});
        EXPECT_DOUBLE_EQ(search->pSearchField->frame().width(), c.field);
        for (ns::Integer tag = 50; tag <= 59; ++tag) {
            // The phone has one field in any case, so its rows do not list item 51.
            if (tag == 51 && c.idiom == ui::UserInterfaceIdiom::Phone) continue;
            const bool gone = std::find(c.missing.begin(), c.missing.end(), tag) != c.missing.end();
            // Checked both ways: the listed items must be gone and the others must still be there.
            EXPECT_EQ(bar->pSearchToolbar->itemWithTag(tag) == nullptr, gone) << tag;
        }
    }
}

TEST_F(SearchToolbarTests, ReplaceHintShowsOnceAcrossARestart) {
    start(ui::UserInterfaceIdiom::Phone, u"text");
    const ns::String key(VLNAccessoryViewController::cReplaceIsNewKey);
    bar->toggleSearchToolbar(nullptr);
    advanceBy(0.3);
    auto alert = driver().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, ns::String(u"Replace"));
    // The hint comes instead of the row, which appears only once the alert is closed.
    EXPECT_FALSE(bar->isSearchToolbarVisible());
    driver().tapAlertButton(0);
    advanceBy(0.3);
    EXPECT_TRUE(bar->isSearchToolbarVisible());
    // The mark is stored in the user defaults and not in the bar, so it outlives releaseInstance()
    // below.
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey(key), ns::String(u"__used__"));
    // A new run (a new bar) finds the default and shows the row at once.
    bar->toggleSearchToolbar(nullptr);
    advanceBy(0.3);
    VLNAccessoryViewController::releaseInstance();
    // start() is not used again, since screen and text are to stay as they were; only the bar is
    // new.
    bind();
    showKeyboard();
    bar->toggleSearchToolbar(nullptr);
    advanceBy(0.3);
    EXPECT_FALSE(driver().topAlert());
    EXPECT_TRUE(bar->isSearchToolbarVisible());
}

TEST_F(SearchToolbarTests, PadNeverShowsTheHint) {
    start(ui::UserInterfaceIdiom::Pad, u"text");
    bar->toggleSearchToolbar(nullptr);
    advanceBy(0.3);
    EXPECT_FALSE(driver().topAlert());
    EXPECT_TRUE(bar->isSearchToolbarVisible());
    // The pad does not even write the mark. The test before leaves it set, so this also relies on
    // each test starting with fresh defaults.
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey(ns::String(VLNAccessoryViewController::cReplaceIsNewKey)).isNil());
}

TEST_F(SearchToolbarTests, KeyCommandsNeedCommandAndReachTheController) {
    auto search = start(ui::UserInterfaceIdiom::Pad, u"one two one");
    view->setSelectedRange({4, 3});
    struct Case {
        const char16_t* input;
        ui::KeyModifierFlags flags;
        bool taken;
    };
    // Option alone and Command with an unknown letter are refused. Command+E copies the selection
    // to the search field and, with Option, to the replace field.
    const Case cases[] = {
        {u"e", ui::KeyModifierAlternate, false},
        {u"d", ui::KeyModifierCommand, false},
        {u"w", ui::KeyModifierCommand, false},
        {u"e", ui::KeyModifierCommand, true},
        {u"e", ui::KeyModifierCommand | ui::KeyModifierAlternate, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.input).UTF8String());
        EXPECT_EQ(keyCommand(c.input, c.flags), c.taken);
    }
    EXPECT_EQ(search->pSearchField->text(), ns::String(u"two"));
    EXPECT_EQ(search->pReplaceField->text(), ns::String(u"two"));
    // Command+G searches with the row hidden.
    search->pSearchField->setText(u"one");
    // The caret is inside the first "one", so the next hit is the one at 8.
    view->setSelectedRange({1, 0});
    EXPECT_FALSE(bar->isSearchToolbarVisible());
    EXPECT_TRUE(keyCommand(u"g", ui::KeyModifierCommand));
    EXPECT_EQ(view->selectedRange(), (ns::Range{8, 3}));
    // Command+T replaces the selected hit and finds the next.
    search->pReplaceField->setText(u"three");
    view->setSelectedRange({0, 3});
    EXPECT_TRUE(keyCommand(u"t", ui::KeyModifierCommand));
    EXPECT_EQ(view->text(), ns::String(u"three two one"));
    // "three" is two characters longer than "one", which moves the second hit from 8 to 10.
    EXPECT_EQ(view->selectedRange(), (ns::Range{10, 3}));
    EXPECT_TRUE(keyCommand(u"f", ui::KeyModifierCommand));
    advanceBy(0.3);
    EXPECT_TRUE(bar->isSearchToolbarVisible());
}

TEST_F(SearchToolbarTests, SearchAndQuickControlsExcludeEachOther) {
    start(ui::UserInterfaceIdiom::Pad, u"text");
    bar->showQuickControls(true);
    advanceBy(0.3);
    ASSERT_EQ(bar->secondRow(), bar->pQuickControlsToolbar);
    bar->showSearchToolbar(true);
    // The rows change one after the other: at 0.29 s the search row is not yet in, and by 0.59 s
    // it is.
    advanceBy(0.29);
    EXPECT_FALSE(bar->isSearchToolbarVisible());
    advanceBy(0.3);
    EXPECT_TRUE(bar->isSearchToolbarVisible());
    bar->showQuickControls(true);
    advanceBy(0.29);
    // The same holds in the other direction, so neither row appears on top of the other.
    EXPECT_NE(bar->secondRow(), bar->pQuickControlsToolbar);
    advanceBy(0.3);
    EXPECT_EQ(bar->secondRow(), bar->pQuickControlsToolbar);
}

TEST_F(SearchToolbarTests, TheRowAndTheReplaceAllQuestionReadTheAppsTextsInEachLanguage) {
    const struct {
        const char16_t* language;
        const char16_t* searchPlaceholder;
        const char16_t* replacePlaceholder;
        const char16_t* caseTitle;
        const char16_t* title;
        const char16_t* question;
        const char16_t* noHits;
    } cases[] = {
        {u"en", u"Search", u"Replace with", u"Match case", u"Replace All", u"Replace every hit (2) with \"a very long replac…\"?",
         u"Nothing to replace: the search text does not occur in the text."},
        {u"de", u"Suchen", u"Ersetzen durch", u"Groß/klein beachten", u"Alle ersetzen",
         u"Jeden Treffer (2) durch „a very long replac…“ ersetzen?", u"Nichts zu ersetzen: Der Suchtext kommt im Text nicht vor."},
    };
    // The preferred languages are global to the process and are put back at the end for the tests
    // that follow.
    const auto languages = ns::Bundle::preferredLanguages();
    // Points the main bundle at the app's real resources, so the actual translations are compared
    // and not the keys.
    ns::Bundle::setMainBundlePath(ns::String(EDITOR_RESOURCES_DIR));
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.language).UTF8String());
        // Has to come before start(), because the row takes its texts when it is made.
        ns::Bundle::setPreferredLanguages({ns::String(c.language)});
        NYXAlertView::getShownAlertViewsList().clear();
        auto search = start(ui::UserInterfaceIdiom::Pad, u"cat dog cat");
        EXPECT_EQ(search->pSearchField->placeholder(), ns::String(c.searchPlaceholder));
        EXPECT_EQ(search->pReplaceField->placeholder(), ns::String(c.replacePlaceholder));
        EXPECT_TRUE(search->pCustomSwitch->text()->containsString(ns::String(c.caseTitle)));
        search->pSearchField->setText(u"cat");
        search->pReplaceField->setText(u"a very long replacement text");
        // The question names both hits and the replacement cut to 18 characters, in the quotation
        // marks of the language.
        search->triggerReplaceWithMode(Search::cReplaceAllTag);
        auto alert = driver().topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, ns::String(c.title));
        EXPECT_EQ(alert->message, ns::String(c.question));
        driver().tapAlertButton(0);
        advanceBy(0.35);

        // Without a hit the same call shows a plain notice in place of the question.
        search->pSearchField->setText(u"bird");
        search->triggerReplaceWithMode(Search::cReplaceAllTag);
        alert = driver().topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message, ns::String(c.noHits));
        driver().tapAlertButton(0);
        advanceBy(0.35);
    }
    ns::Bundle::setPreferredLanguages(languages);
}

}  // namespace
