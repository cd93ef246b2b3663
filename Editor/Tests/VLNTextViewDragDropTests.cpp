// Drag, drop and paste in the editor, replayed through the platform's drop
// sequence: separators chosen from the text around the drop point, the
// platform's space before punctuation removed once, moves within the view,
// the drop dialog asked once per drop, styled and markup items, items that
// fail or never load, and the follow-up steps that run once per drop and
// keep to their own characters when the text changes meanwhile.
#include "Editor/Testing/VLNTextViewTest.hpp"
#include "Editor/TextView/VLNTextDropServices.hpp"
#include "Editor/TextView/VLNTextViewDropSteps.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/DriverTextDragDrop.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/ViewController.hpp"

#include <gtest/gtest.h>

namespace {

using ui::testing::TextDragDropDriver;

// Counts what the drop asks of the bar, the root screen and the page.
class CountingDropServices : public VLNTextDropServices {
public:
    int closes = 0, reopens = 0, swipingOff = 0, swipingOn = 0;
    // Counts the call and then lets the base class do the work, so the tests can check the first
    // responder state as well as the count.
    void closeKeyboard(VLNTextView& view) override {
        ++closes;
        VLNTextDropServices::closeKeyboard(view);
    }
    void beginEditingOfPageWithTextView(VLNTextView& view) override {
        ++reopens;
        VLNTextDropServices::beginEditingOfPageWithTextView(view);
    }
    // Swiping is only counted; the base class is not called for it.
    void disablePageViewController() override { ++swipingOff; }
    void enablePageViewController() override { ++swipingOn; }
};

// Fixture for drops replayed by the drag and drop driver on a view inside a window. A test sets
// the text, drops or moves something by character position, and then advances the clock:
// answered() gets past the dialog's dismissal, settle() past the delayed steps. Text read before
// settle() can still hold the platform's extra space or the source of a move.
class VLNTextViewDragDropTests : public VLNTextViewTest {
protected:
    void SetUp() override {
        VLNTextViewTest::SetUp();
        view->pEnableSelection = true;
        services = std::make_shared<CountingDropServices>();
        // Registered before any drop, since the view reaches these services through the shared
        // registry and not through the fixture.
        VLNTextDropServicesRegistry::setShared(services);
        // The drop dialog is presented over the window's root.
        showRoot(std::make_shared<ui::ViewController>());
        window().addSubview(view);
    }
    void TearDown() override {
        // The registry and the user defaults outlive the fixture. Without this reset the next test
        // would start with this test's counters and drop setting.
        VLNTextDropServicesRegistry::setShared(nullptr);
        ns::UserDefaults::standardUserDefaults()->removeObjectForKey(VLNTextView::cSettingTextDrop);
        VLNTextViewTest::TearDown();
    }
    // Values used here: 0 inserts with spaces as needed, 2 puts the items on lines of their own, 3
    // makes paragraphs, and cDropProcedureAsk brings up the dialog. An unknown value such as 7
    // works like 0.
    void setProcedure(ns::Integer procedure) {
        ns::UserDefaults::standardUserDefaults()->setInteger_forKey(procedure, VLNTextView::cSettingTextDrop);
    }
    ui::TextDropPtr dropTexts(ns::Integer at, const std::vector<ns::String>& texts) {
        std::vector<ui::DragItemPtr> items;
        for (const auto& text : texts) items.push_back(TextDragDropDriver::plainItem(text));
        // The driver drops at a point, so the character position is converted first. The
        // conversion uses the view's current text, so setText() has to come before this call.
        return dnd.dropItems(view, TextDragDropDriver::pointForPosition(*view, at), items);
    }
    ui::TextDropPtr move(ns::Range range, ns::Integer to) {
        // The same view is source and target, which makes this a move: the text is inserted at the
        // target first and the source is removed later. The target position counts in the text as
        // it is before the move.
        return dnd.dragText(view, range, view, TextDragDropDriver::pointForPosition(*view, to));
    }
    std::string text() const { return view->text().UTF8String(); }
    // The dialog's dismissal ends before its answer arrives.
    void answered() { advanceBy(1); }
    // Past the follow-up steps.
    void settle() { advanceBy(VLNTextView::cPostDropDelay + 0.01); }

    std::shared_ptr<CountingDropServices> services;
    // Takes the driver from the base fixture, which is complete by then because base classes are
    // constructed before members.
    TextDragDropDriver dnd{driver()};
};

// ---- separators ----------------------------------------------------------------------------------------

struct SeparatorCase {
    const char* name;
    const char16_t* text;
    ns::Integer at;
    std::vector<ns::String> items;
    ns::Integer procedure;  // -1: no setting
    const char* expected;
};

TEST_F(VLNTextViewDragDropTests, SeparatorsComeFromTheCharactersAroundTheDropPoint) {
    // Only missing separators are added. "Theend" at 3 has letters on both sides and gets two
    // spaces; "The end" at 4 already has one in front and gets one behind. For paragraphs,
    // "First.\nLast" at 7 has one line break in front and gets a second, while "First.\n\nLast" at
    // 8 has two and gets none. Before a full stop nothing is put behind the last item.
    const SeparatorCase cases[] = {
        {"WordAfterAWord", u"Theend", 3, {u"big"}, -1, "The big end"},
        {"WordAfterASpace", u"The end", 4, {u"big"}, 0, "The big end"},
        {"WordBeforeAFullStop", u"It is good.", 10, {u"very"}, 0, "It is good very."},
        {"AtTheEnd", u"Done", 4, {u"now"}, 0, "Done now "},
        {"TwoItemsExactly", u"ab", 1, {u"x", u"y"}, 0, "a x\ny b"},
        {"NewLine", u"One two", 3, {u"A"}, 2, "One\nA\n two"},
        {"ParagraphsAfterALineBreak", u"First.\nLast", 7, {u"A", u"B"}, 3, "First.\n\nA\n\nB\n\nLast"},
        {"ParagraphsBetweenEmptyLines", u"First.\n\nLast", 8, {u"A", u"B"}, 3, "First.\n\nA\n\nB\n\nLast"},
        {"ParagraphsBeforeAFullStop", u"One two.", 7, {u"A", u"B"}, 3, "One two\n\nA\n\nB."},
        {"OtherSettingValueUsedAsExactly", u"Theend", 3, {u"big"}, 7, "The big end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing setting is a case of its own, so the key is removed instead of being set to
        // some number; the result is the same as for 0.
        if (c.procedure < 0) ns::UserDefaults::standardUserDefaults()->removeObjectForKey(VLNTextView::cSettingTextDrop);
        else setProcedure(c.procedure);
        view->setText(ns::String(c.text));
        auto drop = dropTexts(c.at, c.items);
        ASSERT_TRUE(drop->isFinished());
        // The insertion is finished, but the platform's space before a full stop is taken out only
        // by the delayed step, so the text is compared after it.
        settle();
        EXPECT_EQ(text(), c.expected);
    }
}

TEST_F(VLNTextViewDragDropTests, ThePlatformsSpaceBeforeAFullStopIsRemovedOnce) {
    view->setText(ns::String(u"It is good. Yes."));
    // Position 10 lies between "good" and its full stop.
    dropTexts(10, {u"very"});
    // The platform added a space behind the word; the editor takes it out later.
    EXPECT_EQ(text(), "It is good very . Yes.");
    settle();
    EXPECT_EQ(text(), "It is good very. Yes.");
    // Waits well past the delay: a second run of the clean-up would show up as another lost
    // character.
    advanceBy(5);
    EXPECT_EQ(text(), "It is good very. Yes.");
}

// ---- moves within the view ---------------------------------------------------------------------------------

TEST_F(VLNTextViewDragDropTests, MovingAWordRemovesTheSourceAndItsSpace) {
    struct Case {
        const char* name;
        const char16_t* text;
        ns::Range source;
        ns::Integer to;
        const char* expected;
    };
    // In the first case the word goes in before the full stop, then the old "quick" leaves with
    // one space. In the second, "world " at the start pushes the source from 10 to 16, and the
    // space in front of it goes too, because a full stop follows. The third drops at 5, inside its
    // own range {4, 3}, and changes nothing.
    const Case cases[] = {
        {"WordWithinALine", u"The quick brown fox.", {4, 5}, 19, "The brown fox quick."},
        {"LastWordOfASentenceToTheStart", u"Hello big world. Bye.", {10, 5}, 0, "world Hello big. Bye."},
        {"OntoItself", u"one two three", {4, 3}, 5, "one two three"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setText(ns::String(c.text));
        ASSERT_TRUE(move(c.source, c.to));
        settle();
        EXPECT_EQ(text(), c.expected);
        // Looks again later, so that a removal running twice would be noticed.
        advanceBy(2);
        EXPECT_EQ(text(), c.expected);
    }
}

TEST_F(VLNTextViewDragDropTests, TypingBeforeTheDelayedRemovalKeepsTheRightCharacters) {
    view->setText(ns::String(u"The quick brown fox."));
    move({4, 5}, 19);
    // The user types at the start before the source is removed.
    view->becomeFirstResponder();
    view->setSelectedRange({0, 0});
    // Two characters at the start move the source from 4 to 6. A removal that still used the range
    // {4, 5} would delete "e qui" instead of the word.
    view->insertText(u"A ");
    settle();
    EXPECT_EQ(text(), "A The brown fox quick.");
}

TEST_F(VLNTextViewDragDropTests, AnEditInsideTheSourceCancelsItsRemoval) {
    view->setText(ns::String(u"The quick brown fox."));
    move({4, 5}, 19);
    view->becomeFirstResponder();
    view->setSelectedRange({6, 0});
    // Position 6 lies between "u" and "i" of the source word. It no longer is the text that was
    // dragged, so it stays, and the moved copy stays as well.
    view->insertText(u"X");
    settle();
    // Nothing else is deleted in its place.
    EXPECT_EQ(text(), "The quXick brown fox quick.");
}

TEST_F(VLNTextViewDragDropTests, ASecondDropDoesNotRedirectTheFirstRemoval) {
    view->setText(ns::String(u"The quick brown fox."));
    move({4, 5}, 19);
    // Another drop before the first one's removal ran.
    dropTexts(0, {u"So"});
    settle();
    EXPECT_EQ(text(), "So The brown fox quick.");
}

// ---- the keyboard and page swiping --------------------------------------------------------------------------

TEST_F(VLNTextViewDragDropTests, TheKeyboardClosesForTheDragAndReopensOnceAfterIt) {
    view->setText(ns::String(u"The quick brown fox."));
    view->becomeFirstResponder();
    move({4, 5}, 19);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_EQ(services->closes, 1);
    EXPECT_EQ(services->swipingOff, 1);
    // Swiping may be turned on more than once, so only a minimum is checked; turning it off is
    // counted exactly.
    EXPECT_GE(services->swipingOn, 1);
    settle();
    // Time for a second reopening to show itself before the count is compared with one.
    advanceBy(2);
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_EQ(services->reopens, 1);
}

TEST_F(VLNTextViewDragDropTests, ADropProposalTurnsAnimationsOffForAMoment) {
    view->setText(ns::String(u"ab"));
    view->becomeFirstResponder();
    dropTexts(1, {u"x"});
    // Checked before the clock moves, because the flag comes back on after cAnimationsOffDelay.
    EXPECT_FALSE(ui::View_Animations::areAnimationsEnabled());
    advanceBy(VLNTextView::cAnimationsOffDelay);
    EXPECT_TRUE(ui::View_Animations::areAnimationsEnabled());
    settle();
    EXPECT_TRUE(view->isFirstResponder());
}

// ---- the drop dialog ----------------------------------------------------------------------------------------

TEST_F(VLNTextViewDragDropTests, TheDialogIsAskedOncePerDropAndAnsweredLater) {
    setProcedure(VLNTextView::cDropProcedureAsk);
    view->setText(ns::String(u"First.\nLast"));
    view->becomeFirstResponder();
    auto drop = dropTexts(7, {u"A", u"B"});
    ASSERT_TRUE(view->isDropDialogShown());
    advanceBy(1);  // the dialog comes up
    ASSERT_TRUE(driver().topAlert());
    // The tests tap these by index: 0 cancels, 1 inserts exactly, 3 makes new paragraphs.
    EXPECT_EQ(driver().topAlert()->buttonTitles.size(), 4u);
    // The loader waits for the answer; nothing is inserted meanwhile.
    advanceBy(4);
    EXPECT_EQ(text(), "First.\nLast");
    ASSERT_TRUE(driver().tapAlertButton(3));  // as a new paragraph
    answered();
    EXPECT_FALSE(driver().topAlert());
    // The same result as setting 3 gives for this text without the dialog, so the answer takes the
    // place of the setting.
    EXPECT_EQ(text(), "First.\n\nA\n\nB\n\nLast");
    EXPECT_TRUE(drop->isFinished());
    settle();
    EXPECT_TRUE(view->isFirstResponder());
    // The dialog comes between closing and reopening the keyboard, yet it reopens just once.
    EXPECT_EQ(services->reopens, 1);
}

TEST_F(VLNTextViewDragDropTests, CancelInTheDialogLeavesTheTextUnchanged) {
    setProcedure(VLNTextView::cDropProcedureAsk);
    view->setText(ns::String(u"The quick brown fox."));
    move({4, 5}, 19);
    advanceBy(1);
    ASSERT_TRUE(driver().tapAlertButton(0));
    answered();
    settle();
    // Cancelling must also cancel the removal of the source, otherwise the only "quick" in the
    // text would be lost.
    EXPECT_EQ(text(), "The quick brown fox.");
    EXPECT_EQ(view->pDropProcedureID, VLNTextView::cDropProcedureCancelled);
}

TEST_F(VLNTextViewDragDropTests, AMoveAnsweredInTheDialogRemovesItsSource) {
    setProcedure(VLNTextView::cDropProcedureAsk);
    view->setText(ns::String(u"The quick brown fox."));
    move({4, 5}, 19);
    advanceBy(1);
    ASSERT_TRUE(driver().tapAlertButton(1));  // exactly
    answered();
    settle();
    // Matches the move made without a dialog: the source is removed although the insertion had to
    // wait for the answer.
    EXPECT_EQ(text(), "The brown fox quick.");
}

// ---- items -------------------------------------------------------------------------------------------------

TEST_F(VLNTextViewDragDropTests, MarkupAndStyledItemsArriveInTheEditorsStyles) {
    view->setText(ns::String(u"ab"));
    // The marker at the end identifies the item as markup, so the asterisks turn into a style and
    // do not show up in the text.
    dropTexts(1, {ns::String(u"**bold**").stringByAppendingString(cMarkdownMarker)});
    settle();
    EXPECT_EQ(text(), "a bold b");
    EXPECT_TRUE(view->isStyledText());

    // A styled item from elsewhere: its link goes, its text stays.
    view->setText(ns::String(u"ab"));
    ns::MutableAttributedString styled(ns::String(u"link"));
    styled.addAttribute_value_range(u"NSLink", ns::Id(ns::String(u"https://example.org")), {0, 4});
    dnd.dropItems(view, TextDragDropDriver::pointForPosition(*view, 1), {TextDragDropDriver::styledItem(styled)});
    settle();
    EXPECT_EQ(text(), "a link b");
    // Index 2 is the "l" of "link", behind the "a" and the added space.
    EXPECT_TRUE(view->textStorage()->attribute_atIndex_effectiveRange(u"NSLink", 2, nullptr).isNil());
}

TEST_F(VLNTextViewDragDropTests, ItemsThatFailToLoadAreLeftOut) {
    view->setText(ns::String(u"ab"));
    // The failing item comes first. Were it counted as an empty item, a line break would stand
    // before "x"; instead the result is that of dropping "x" alone.
    dnd.dropItems(view, TextDragDropDriver::pointForPosition(*view, 1),
                  {TextDragDropDriver::failingItem(), TextDragDropDriver::plainItem(u"x")});
    settle();
    EXPECT_EQ(text(), "a x b");
}

TEST_F(VLNTextViewDragDropTests, AnItemThatNeverLoadsEndsTheDropWithNothingInserted) {
    view->setText(ns::String(u"ab"));
    view->becomeFirstResponder();
    // Unlike a failing item, a silent one never reports back. The drop can then only end by its
    // timeout, and "x" is not inserted either, although it could be loaded.
    auto drop = dnd.dropItems(view, TextDragDropDriver::pointForPosition(*view, 1),
                              {TextDragDropDriver::silentItem(), TextDragDropDriver::plainItem(u"x")});
    EXPECT_TRUE(drop->timedOut());
    EXPECT_TRUE(drop->isFinished());
    settle();
    EXPECT_EQ(text(), "ab");
    EXPECT_TRUE(view->isFirstResponder());
}

TEST_F(VLNTextViewDragDropTests, AnEmptyPlaceholderTakesTheDropAsItsText) {
    view->setText(ns::LocalizedString(u"VLN_General_EmptyPage"));
    dropTexts(view->text().length(), {u"Hello"});
    settle();
    // The placeholder disappears as a whole. The space behind "Hello" is the one added to any word
    // dropped at the end of the text, as in "Done now ".
    EXPECT_EQ(view->text(), ns::String(u"Hello "));
}

TEST_F(VLNTextViewDragDropTests, APasteOfSeveralItemsTakesTheFirstUnchanged) {
    view->setText(ns::String(u"ab"));
    view->setSelectedRange({1, 0});
    dnd.pasteItems(view, {ns::AttributedString(u"first"), ns::AttributedString(u"second")});
    settle();
    // A paste gets no separators: a drop at the same place would have given "a first b". The
    // second item is ignored.
    EXPECT_EQ(text(), "afirstb");
    EXPECT_TRUE(view->pDropIsTextPaste);
}

TEST_F(VLNTextViewDragDropTests, TheDropIsOneUndoStep) {
    view->setText(ns::String(u"ab"));
    dropTexts(1, {u"x"});
    settle();
    ASSERT_EQ(text(), "a x b");
    // Runs out pending work before undoing, so that the undo meets a finished step.
    driver().runUntilIdle();
    view->undoManager()->undo();
    // The word and both added spaces go together.
    EXPECT_EQ(text(), "ab");
}

// ---- scripted sessions -------------------------------------------------------------------------------------

TEST_F(VLNTextViewDragDropTests, StepsDragAndDropAndRefuseBadPositions) {
    // Must come before the script is read, as it makes the drag and drop verbs known to it.
    VLNTextViewDropSteps::registerStepVerbs();
    view->setText(ns::String(u"The quick brown fox."));
    ui::testing::StepSession session(driver());
    session.setTextView(view);
    ns::ErrorPtr error;
    // The drag gives "The brown fox quick.", the first drop puts "So " in front, and position 3
    // then lies right behind that space. The bar separates the items, which arrive on two lines.
    // Each position counts in the text the steps before it have left, so the waits matter.
    auto script = ui::testing::StepScript::read("drag 4 5 19\nwait 1\ndrop 0 So\nwait 1\ndrop-items 3 x|y\nwait 1\n", &error);
    ASSERT_TRUE(script) << error->localizedDescription().UTF8String();
    ASSERT_TRUE(script->runInSession(session, &error)) << error->localizedDescription().UTF8String();
    EXPECT_EQ(text(), "So x\ny The brown fox quick.");

    struct Bad {
        const char* script;
        const char* message;
    };
    // The order of these cases matters. The session above leaves 27 characters, and the second
    // script types an "a" before its drag is refused. That makes the 28 in its message, and in the
    // message of the third case too.
    const Bad bad[] = {
        {"drag 4 5\n", "line 1: drag needs FROM LENGTH TO (positions in the text)"},
        {"type a\ndrag 40 5 1\n", "line 2: drag range 40+5 is outside the text (length 28)"},
        {"drop 99 x\n", "line 1: drop position 99 is outside the text (length 28)"},
        {"drop 3\n", "line 1: drop needs a position and text"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.script);
        // Cleared for each case, so that an error left by the one before cannot satisfy the check.
        error = nullptr;
        auto bad_script = ui::testing::StepScript::read(b.script, &error);
        // An error can come from reading the script or from running it, so it runs only if it
        // could be read; the same variable receives either error.
        if (bad_script) bad_script->runInSession(session, &error);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->localizedDescription().UTF8String(), std::string(b.message));
    }
}

}  // namespace
