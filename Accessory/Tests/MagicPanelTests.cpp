// The magic panel: delete to the next stop (and its delayed recheck),
// forward delete held as one undo step, the checkbox, the undo buttons,
// quick share and the panels it opens in its place.
#include "Accessory/Panels/VLNAccessoryBracketViewController.hpp"
#include "Accessory/Panels/VLNAccessoryMagicViewController.hpp"
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Services/Controllers/ActivityViewController.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/UI/Button.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using M = VLNAccessoryMagicViewController;

// Works the magic panel's actions by tag or by simulated taps and checks the text, the selection
// and the undo state they leave behind. open() puts the text in place, clears the undo manager and
// only then opens the panel, so every undo step seen later comes from the action under test.
// Delayed deletion, key repeat and the share sheet all need the clock moved on with advanceBy
// before their effect can be read. Sharing is tried both with a root controller on screen and
// without one.
class MagicPanelTests : public AccessoryTest {
protected:
    void SetUp() override {
        AccessoryTest::SetUp();
        useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
        bind();
        showKeyboard();
    }
    std::shared_ptr<M> open(const char16_t* text, ns::Range selection) {
        view->setText(ns::String(text));
        // Setting the text may leave undo actions behind; without this the undo button could start
        // out enabled.
        view->undoManager()->removeAllActions();
        view->setSelectedRange(selection);
        bar->openMagicView(bar->pMagicViewButton);
        return std::dynamic_pointer_cast<M>(bar->openPanel());
    }
    std::string text() const { return view->text().UTF8String(); }
};

TEST_F(MagicPanelTests, TheNextStopEndsTheDeletion) {
    struct Case {
        const char* name;
        const char16_t* text;
        ns::Integer caret;
        std::optional<ns::Range> range;
    };
    // The character before the caret is the one searched for, and the range runs from the caret
    // through the next match, which is included. In the first case the text inside the quotes
    // takes 10 units from 9 on, and the closing quote at 19 makes it 11. The full stop in the next
    // line does not count, so that range ends before the break at 15: 15 - 5 = 10. In the last
    // case the letter and the two units of the pair give 3.
    const Case cases[] = {
        // After an opening „ the closing “ of its family is the stop.
        {"low-high quotes", u"Er rief \u201EHallo Welt\u201C und ging.", 9, ns::Range{9, 11}},
        // A full stop without another one deletes to the line end, not the break.
        {"full stop", u"Eins. Zwei drei\nvier.", 5, ns::Range{5, 10}},
        {"letter ignores case", u"xa bcd Aef", 2, ns::Range{2, 6}},
        {"dash family", u"a-b c\u2013d", 2, ns::Range{2, 4}},
        {"apostrophe family", u"it's \u2019x\u2019 ok", 3, ns::Range{3, 3}},
        {"caret at the start", u"abc", 0, std::nullopt},
        {"caret at the end", u"abc", 3, std::nullopt},
        {"nothing before the line end", u"ab\ncd", 2, std::nullopt},
        // A character outside the basic plane is matched whole.
        {"astral stop", u"a\U0001F600b\U0001F600c", 3, ns::Range{3, 3}},
    };
    for (const auto& c : cases) {
        auto range = M::rangeToNextStop(ns::String(c.text), c.caret);
        // Both sides must agree on whether there is a range before the values are compared; no
        // range means there is nothing to delete.
        ASSERT_EQ(range.has_value(), c.range.has_value()) << c.name;
        if (range) {
            EXPECT_EQ(range->location, c.range->location) << c.name;
            EXPECT_EQ(range->length, c.range->length) << c.name;
        }
    }
}

TEST_F(MagicPanelTests, DeleteToStopShowsTheRangeThenDeletesIt) {
    auto magic = open(u"Er rief \u201EHallo Welt\u201C und ging.", {9, 0});
    ASSERT_TRUE(magic);
    magic->buttonActionMagicView(M::cDeleteToStopTag);
    // At this point the text is only selected, so the user sees what will go; the deletion follows
    // after a short delay.
    EXPECT_EQ(view->selectedRange(), (ns::Range{9, 11}));
    advanceBy(0.2);
    // The closing quote went with the words, while the opening one before the caret stays.
    EXPECT_EQ(text(), "Er rief \u201E und ging.");
    EXPECT_EQ(view->selectedRange(), (ns::Range{9, 0}));
    // A caret at the start only beeps.
    view->setSelectedRange({0, 0});
    magic->buttonActionMagicView(M::cDeleteToStopTag);
    advanceBy(0.2);
    EXPECT_EQ(text(), "Er rief \u201E und ging.");
}

TEST_F(MagicPanelTests, TypingWithinTheDelayKeepsTheText) {
    auto magic = open(u"Eins. Zwei drei\nvier.", {5, 0});
    magic->buttonActionMagicView(M::cDeleteToStopTag);
    // The user types over the shown range before it goes.
    view->replaceRange_withString_moveCursor(view->selectedRange(), u"X", VLNTextViewCursorMoveBehindInsertion);
    // The delay runs out here. By then the selection {5, 10} has become a single "X", so the
    // deletion must notice the change and leave the text alone.
    advanceBy(0.2);
    EXPECT_EQ(text(), "Eins.X\nvier.");
}

TEST_F(MagicPanelTests, HeldForwardDeleteIsOneUndoStep) {
    auto magic = open(u"Hello", {0, 0});
    auto button = std::dynamic_pointer_cast<ui::Control>(magic->view()->viewWithTag(M::cForwardDeleteTag));
    ASSERT_TRUE(button);
    // The events are sent by hand and no real touch is involved, so the test sets the highlight
    // itself.
    button->setHighlighted(true);
    button->sendActionsForControlEvents(ui::ControlEventTouchDown);
    advanceBy(1.0);
    button->setHighlighted(false);
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // One second of holding took three characters, "H", "e" and "l".
    EXPECT_EQ(text(), "lo");
    // A single undo must bring all three back, which shows that the repeats were grouped.
    view->undoManager()->undo();
    EXPECT_EQ(text(), "Hello");
    // At the end of the text nothing goes.
    view->setSelectedRange({5, 0});
    // Calls one repeat directly, without the timer.
    magic->accButtonRepeatDo(button);
    EXPECT_EQ(text(), "Hello");
    // A character outside the basic plane goes whole, never half a pair.
    view->setText(ns::String(u"a\U0001F600b"));
    view->setSelectedRange({1, 0});
    // The pair covers units 1 and 2; removing only the first would leave an invalid string.
    magic->accButtonRepeatDo(button);
    EXPECT_EQ(text(), "ab");
}

TEST_F(MagicPanelTests, UndoIsEnabledOnlyAfterAnEditAndFollowsTheManager) {
    auto magic = open(u"One two", {3, 0});
    EXPECT_FALSE(magic->pUndoButton->isEnabled());
    EXPECT_FALSE(magic->pRedoButton->isEnabled());
    // The tab goes in at caret 3, before the space. It is the first edit since open() cleared the
    // manager, so one undo empties the undo side again.
    tapOnScreen(magic->view()->viewWithTag(M::cTabTag));
    EXPECT_EQ(text(), "One\t two");
    EXPECT_TRUE(magic->pUndoButton->isEnabled());
    tapOnScreen(magic->pUndoButton);
    EXPECT_EQ(text(), "One two");
    EXPECT_FALSE(magic->pUndoButton->isEnabled());
    EXPECT_TRUE(magic->pRedoButton->isEnabled());
}

TEST_F(MagicPanelTests, CheckboxReplacesTheSelectionAndClosesThePanel) {
    auto magic = open(u"One two three", {4, 3});
    magic->buttonActionMagicView(M::cCheckboxTag);
    // The first of the two spaces comes with the box, the second was already in the text. Sign,
    // variation selector and space are 3 units, so the caret lands at 4 + 3 = 7.
    EXPECT_EQ(text(), "One \u25FB\uFE0F  three");
    EXPECT_EQ(view->selectedRange(), (ns::Range{7, 0}));
    EXPECT_FALSE(bar->openPanel());
}

TEST_F(MagicPanelTests, CaseToggleActsOnTheWordAtTheCaret) {
    auto magic = open(u"One two", {5, 0});
    // Nothing is selected; caret 5 lies in "two" (4 to 7), and the word around it is taken.
    magic->buttonActionMagicView(M::cCaseTag);
    EXPECT_EQ(text(), "One Two");
}

TEST_F(MagicPanelTests, QuickShareOffersTheWordWithoutTheAppsOwnExtension) {
    auto root = std::make_shared<ui::ViewController>();
    // The sheet needs a controller to be presented from, so a root is shown and the text view is
    // put into its window.
    showRoot(root);
    window().addSubview(view);
    auto magic = open(u"One two three", {5, 0});
    magic->buttonActionMagicView(M::cQuickShareTag);
    ASSERT_TRUE(magic->pShareSheet);
    ASSERT_EQ(magic->pShareSheet->activityItems().size(), 1u);
    EXPECT_EQ(magic->pShareSheet->activityItems()[0].stringValue(), ns::String(u"two"));
    EXPECT_EQ(magic->pShareSheet->excludedActivityTypes(), std::vector<ns::String>{M::shareExtensionIdentifier()});
    EXPECT_FALSE(bar->openPanel());
    // The sheet is up over the root, the keyboard away.
    advanceBy(0.5);
    EXPECT_EQ(root->presentedViewController(), magic->pShareSheet);
    EXPECT_GE(page->finishes, 1);
    EXPECT_FALSE(view->isFirstResponder());
    // The excluded type cannot finish the sheet, so it is still open for the next call, which ends
    // it with Mail.
    EXPECT_FALSE(magic->pShareSheet->finishWithActivityType_completed(M::shareExtensionIdentifier(), true));
    EXPECT_TRUE(magic->pShareSheet->finishWithActivityType_completed(svc::ActivityTypeMail, true));
    const std::string report = std::string("SHARE/SHARE_QuickShare/") + svc::ActivityTypeMail.UTF8String() + "/0";
    EXPECT_NE(std::find(environment->reports.begin(), environment->reports.end(), report), environment->reports.end());
    // Its completion took it away and gave the page the keyboard back.
    advanceBy(0.5);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(view->isFirstResponder());
}

TEST_F(MagicPanelTests, QuickShareWithNowhereToShowTheSheetEndsItAsCancelled) {
    auto magic = open(u"One two three", {5, 0});
    // Starts listening before the action, because without a root controller the sheet ends during
    // the call itself.
    ns::testing::LogCapture log;
    magic->buttonActionMagicView(M::cQuickShareTag);
    ASSERT_TRUE(magic->pShareSheet);
    EXPECT_TRUE(magic->pShareSheet->isFinished());
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Quick-Share: ((null) | NO)"), lines.end());
    // A cancelled share is logged but not reported, and the keyboard stays where it was.
    EXPECT_TRUE(std::none_of(environment->reports.begin(), environment->reports.end(),
                             [](const std::string& r) { return r.starts_with("SHARE/"); }));
    EXPECT_TRUE(view->isFirstResponder());
}

TEST_F(MagicPanelTests, OpenersPutTheirPanelAtTheMagicButton) {
    auto magic = open(u"One two", {3, 0});
    magic->buttonActionMagicView(M::cBracketsTag);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLNAccessoryBracketViewController>(bar->openPanel()));
    // The new panel takes the place of the old one, so its popover still points at the magic
    // button and not at a bracket button.
    EXPECT_EQ(bar->pPopoverButton, bar->pMagicViewButton);
}

}  // namespace
