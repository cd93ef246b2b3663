// The panel base: hook order, triggers only while shown, natural size, the
// region of interest, the auto-repeat as one undo step and usage counting.
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/Keyboard.hpp"
#include "Platform/Foundation/Values/Clock.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives a RecordingPanel on a simulated landscape pad whose keyboard is already up, then checks
// what the panel logged or worked out. Some tests open it through the bar, which runs its hooks;
// others link it straight to the bar or the text view and call one method. Delayed work such as
// triggers, keyboard changes and repeats shows only after advanceBy, so expectations about it
// follow that call.
class PanelBaseTests : public AccessoryTest {
protected:
    void SetUp() override {
        AccessoryTest::SetUp();
        useScreen(ui::UserInterfaceIdiom::Pad, 1366, 1024);
        bind();
        showKeyboard();
        panel = std::make_shared<RecordingPanel>(300, 150);
    }
    std::shared_ptr<RecordingPanel> panel;
};

TEST_F(PanelBaseTests, HooksRunInOrderAndClosedPanelsGetNoTriggers) {
    bar->openKeyboardPopoverWith_onButton(panel, bar->pCursorViewButton);
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"willOpen", "didOpen"}));
    EXPECT_TRUE(panel->pVisible);
    bar->textViewDidChangeSelection(*view);
    bar->closeKeyboardPopover();
    advanceBy(0.2);
    // The trigger scheduled while it was open found it closed.
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"willOpen", "didOpen", "willClose"}));
    EXPECT_TRUE(panel->pROI.isNotFound());
    bar->textViewDidChange(*view);
    advanceBy(0.2);
    // Still the same three calls: a text change after the close adds nothing, even once its delay
    // has passed.
    EXPECT_EQ(panel->calls.size(), 3u);
}

TEST_F(PanelBaseTests, NaturalSizeIsTheKeyboardOrAShareOfTheScreenAtMost993Wide) {
    panel->setPAccessoryViewController(bar);
    // The screen is 1366 wide, so the upper limit decides here. The panel itself keeps its 300 by
    // 150 until shouldResizeIfNeeded runs with pResizeable set.
    EXPECT_EQ(panel->getNaturalWidth(), 993);
    EXPECT_EQ(panel->getNaturalHeight(), bar->pKeyboardHeight);
    panel->pResizeable = true;
    panel->shouldResizeIfNeeded();
    EXPECT_EQ(panel->view()->frame().size, (ui::Size{993, bar->pKeyboardHeight}));
    // With an external keyboard: half the landscape screen less the arrow.
    ui::Keyboard::sharedKeyboard()->setHardwareKeyboardConnected(true);
    advanceBy(0.3);
    ASSERT_TRUE(bar->isExternalKeyboard());
    // 512 less 22 gives 490.
    EXPECT_EQ(panel->getNaturalHeight(), 1024 / 2 - 22);
}

TEST_F(PanelBaseTests, RegionOfInterestIsTheSelectionTheNearestWordOrTheCaret) {
    panel->setPTextView(view);
    struct Case {
        const char* name;
        ns::Range selection;
        ns::Range roi;
        size_t highlights;
    };
    // "One two three. Four five six."
    const Case cases[] = {
        {"selection", {4, 9}, {4, 9}, 0},
        {"caret in a word", {5, 0}, {4, 3}, 1},
        {"caret at a word start", {15, 0}, {15, 4}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setSelectedRange(c.selection);
        // The cases share one text view, so the third still expecting a single layer shows that an
        // update replaces the earlier highlight instead of adding to it.
        panel->updateROI();
        EXPECT_EQ(panel->pROI, c.roi);
        EXPECT_EQ(view->pHighlightLayers.size(), c.highlights);
    }
    view->setText(ns::String());
    panel->updateROI();
    // With no word to find, the region is an empty range at the caret, which differs from the
    // not-found value a close leaves.
    EXPECT_EQ(panel->pROI, (ns::Range{0, 0}));
    // A second update without a change reports none; the first after a close does.
    view->setText(ns::String(u"Hello"));
    view->setSelectedRange({1, 0});
    // Puts the region back to what a close leaves, so the next update must count as a change.
    panel->pROI = ns::Range::none();
    EXPECT_TRUE(panel->updateROI());
    EXPECT_FALSE(panel->updateROI());
    EXPECT_FALSE(panel->calculateROIWithoutModifyingTextView());
}

TEST_F(PanelBaseTests, HeldButtonRepeatsFasterDownToAnEightiethAndUndoesInOneStep) {
    bar->openKeyboardPopoverWith_onButton(panel, bar->pCursorViewButton);
    // The caret stands at the start so that each repeat's x lands before "One" and the prefix
    // counts them.
    view->setSelectedRange({0, 0});
    auto button = ui::Button::buttonWithType(ui::ButtonType::System);
    panel->view()->addSubview(button);
    panel->wireRepeatingButton(button);
    const double start = ns::Clock::current().monotonicNow();
    button->setHighlighted(true);
    button->sendActionsForControlEvents(ui::ControlEventTouchDown);
    advanceBy(2.0);
    button->setHighlighted(false);
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    std::vector<double> offsets;
    // Rounded to hundredths, so the times can be compared exactly with the literals.
    for (double at : panel->performedAt) offsets.push_back(std::round((at - start) * 100) / 100);
    // The gaps shrink from 0.5 to 0.44, 0.38, 0.32 and 0.26. Six actions fit into the two seconds
    // held, matching the six x's below.
    EXPECT_EQ(offsets, (std::vector<double>{0, 0.5, 0.94, 1.32, 1.64, 1.9}));
    EXPECT_TRUE(view->text().hasPrefix(u"xxxxxxOne"));
    view->undoManager()->undo();
    EXPECT_TRUE(view->text().hasPrefix(u"One"));
    double interval = 0.5;
    // Twenty steps are more than the interval needs to reach its lower limit, so this checks that
    // it stays there.
    for (int i = 0; i < 20; ++i) interval = VLNAccessoryChildViewController::nextRepeatInterval(interval);
    EXPECT_NEAR(interval, 0.08, 1e-9);
}

TEST_F(PanelBaseTests, UsageCountsARunOfOneButtonOnceAndReportsAtTheClose) {
    struct Case {
        const char* usage;
        std::vector<ns::UInteger> tags;
        ns::UInteger count;
        size_t tagReports;
    };
    // Only neighbouring repeats merge: 1, 2, 1, 2 counts four. The magic usage also reports each
    // press, merged or not, hence three reports for a count of two.
    const Case cases[] = {
        {"EDIT_Test", {7, 7, 7, 7, 7}, 1, 0},
        {"EDIT_Test", {1, 2, 1, 2}, 4, 0},
        {"EDIT_Magic", {3, 3, 4}, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usage);
        auto counted = std::make_shared<RecordingPanel>(300, 150, ns::String(c.usage));
        bar->openKeyboardPopoverWith_onButton(counted, bar->pCursorViewButton);
        // Cleared after the opening, so that only reports made by the presses are counted.
        environment->reports.clear();
        for (auto tag : c.tags) counted->incrementGA_UsageCount(tag);
        EXPECT_EQ(counted->pGA_UsageCount, c.count);
        EXPECT_EQ(environment->reports.size(), c.tagReports);
        bar->closeKeyboardPopover();
        EXPECT_EQ(environment->reports.back(), "EDIT/" + std::string(c.usage) + "/use/" + std::to_string(c.count));
    }
    // Nothing used, nothing reported.
    bar->openKeyboardPopoverWith_onButton(panel, bar->pCursorViewButton);
    environment->reports.clear();
    bar->closeKeyboardPopover();
    EXPECT_TRUE(environment->reports.empty());
}

}  // namespace
