// The pad's quick-controls row: its items by width, the controls carried
// out by their panels (the cursor steppers in character mode, undo with
// nothing to undo, the bracket panel keeping its marks) and the held
// forward delete with its quickening repeat, one undo step per press.
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Accessory/Panels/VLNAccessoryBracketViewController.hpp"
#include "Accessory/Panels/VLNAccessoryCursorViewController.hpp"
#include "Accessory/QuickControls/VLNAccessoryQuickControlsNib.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/UI/ValueControls.hpp"
#include "Shell/Themes/VLNDefaultTheme.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace Nib = VLNAccessoryQuickControlsNib;

class QuickControlsTests : public AccessoryTest {
protected:
    // A pad of that width with the row shown over the editor holding `text`.
    void start(double width, const ns::String& text, ns::Range selection = {0, 0}) {
        VLNAccessoryViewController::releaseInstance();
        useScreen(ui::UserInterfaceIdiom::Pad, width, 768);
        bind();
        view->setText(text);
        view->undoManager()->removeAllActions();
        view->setSelectedRange(selection);
        showKeyboard();
        bar->showQuickControls(true);
        advanceBy(0.3);
        ASSERT_TRUE(bar->isQuickControlsVisible());
    }
    ui::BarButtonItemPtr item(ns::Integer tag) const { return bar->quickControlsToolbarButtonItemWithTag(tag); }
    std::shared_ptr<ui::Control> control(ns::Integer tag) const {
        auto found = item(tag);
        return found ? std::dynamic_pointer_cast<ui::Control>(found->customView()) : nullptr;
    }
    std::string text() const { return view->text().UTF8String(); }
};

TEST_F(QuickControlsTests, TheRowThinsOutAndCentresByWidth) {
    struct Case {
        double width;
        std::vector<ns::Integer> controls;
        // The first and last item's width when they are the centring spaces.
        double edge;
    };
    const std::vector<ns::Integer> all = {25, 26, 30, 31, 32, 33, 40, 34, 35, 36, 37, 41, 42, 43, 44, 46, 47};
    const Case cases[] = {
        {1366, all, 95.5},
        {1024, all, 0},
        {1000, all, 0},
        {768, {25, 26, 30, 31, 33, 40, 34, 35, 36, 37, 41, 42, 46}, 0},
        {699, {25, 26, 31, 33, 34, 35, 36, 37, 41, 42, 46}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        start(c.width, u"text");
        std::vector<ns::Integer> controls;
        std::vector<double> gapsBeforeControls;
        const auto& items = bar->pQuickControlsToolbar->items();
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i]->isSpace()) continue;
            controls.push_back(items[i]->tag());
            // Each of 25, 33 and 40 stands behind a gap of its own (grown on wide bars).
            if (items[i]->tag() == 25 || items[i]->tag() == 33 || items[i]->tag() == 40) {
                ASSERT_GT(i, 0u);
                gapsBeforeControls.push_back(items[i - 1]->width());
            }
        }
        EXPECT_EQ(controls, c.controls);
        const double gap = c.width > 1025 ? 20 : 10;
        for (double width : gapsBeforeControls) EXPECT_EQ(width, gap);
        EXPECT_FALSE(bar->pQuickControlsToolbar->itemWithTag(Nib::cOldSystemGapTag));
        // Otherwise the row starts with the gap before the first stepper.
        EXPECT_EQ(items.front()->width(), c.edge > 0 ? c.edge : 10);
        if (c.edge > 0) {
            EXPECT_EQ(items.back()->width(), c.edge);
        }
        // The stepper gap loses two points on narrow bars, grows by ten on wide ones.
        auto stepperGap = bar->pQuickControlsToolbar->itemWithTag(Nib::cStepperGapTag);
        ASSERT_TRUE(stepperGap);
        EXPECT_EQ(stepperGap->width(), c.width <= 768 ? 6 : (c.width > 1025 ? 18 : 8));
    }
}

TEST_F(QuickControlsTests, StepperMovesByCharactersEvenInWordModeAndKeepsTheMode) {
    start(1024, u"alpha beta gamma", {6, 0});
    bar->openCursorView(bar->pCursorViewButton);
    auto cursor = std::dynamic_pointer_cast<VLNAccessoryCursorViewController>(bar->openPanel());
    ASSERT_TRUE(cursor);
    cursor->pModeButton->setSelectedSegmentIndex(VLNAccessoryCursorViewController::ModeWord);
    bar->closeKeyboardPopover();
    auto stepper = std::dynamic_pointer_cast<ui::Stepper>(control(VLNAccessoryCursorViewController::cStepTag));
    ASSERT_TRUE(stepper);
    stepper->performStep(1);
    EXPECT_EQ(view->selectedRange(), (ns::Range{7, 0}));
    stepper->performStep(-1);
    stepper->performStep(-1);
    EXPECT_EQ(view->selectedRange(), (ns::Range{5, 0}));
    EXPECT_EQ(cursor->pModeButton->selectedSegmentIndex(), VLNAccessoryCursorViewController::ModeWord);
    EXPECT_FALSE(cursor->pVisible);
    // The line stepper moves the caret a line down.
    view->setText(u"one\ntwo");
    view->setSelectedRange({1, 0});
    std::dynamic_pointer_cast<ui::Stepper>(control(VLNAccessoryCursorViewController::cLineTag))->performStep(1);
    EXPECT_EQ(view->selectedRange(), (ns::Range{5, 0}));
}

TEST_F(QuickControlsTests, UndoButtonsFollowTheUndoManagerAndTheirTint) {
    VLNThemeManager::sharedManager()->registerTheme_withID(VLNDefaultTheme::theme(), VLNThemeIDDefault);
    ASSERT_TRUE(VLNThemeManager::sharedManager()->useThemeWithID(VLNThemeIDDefault));
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    start(1024, u"One two", {3, 0});
    // Nothing to undo: the text stays and undo is off, in the disabled tint.
    bar->executeQuickControl(item(31));
    EXPECT_EQ(text(), "One two");
    EXPECT_FALSE(item(31)->isEnabled());
    EXPECT_EQ(item(31)->tintColor(), theme->pBarButtonItemDisabledTintColor());
    ASSERT_TRUE(driver().tapBarButtonItem(item(30)));
    EXPECT_EQ(text(), "One\t two");
    EXPECT_TRUE(item(31)->isEnabled());
    EXPECT_EQ(item(31)->tintColor(), theme->pBarButtonItemEnabledTintColor());
    EXPECT_FALSE(item(32)->isEnabled());
    ASSERT_TRUE(driver().tapBarButtonItem(item(31)));
    EXPECT_EQ(text(), "One two");
    EXPECT_FALSE(item(31)->isEnabled());
    EXPECT_TRUE(item(32)->isEnabled());
    // Styles act on the word at the caret through the style panel, unseen.
    view->setAllowsEditingTextAttributes(true);
    view->setText(u"One two");
    view->setSelectedRange({1, 0});
    ASSERT_TRUE(driver().tapBarButtonItem(item(41)));
    EXPECT_FALSE(bar->openPanel());
    EXPECT_TRUE(item(31)->isEnabled());
    EXPECT_TRUE(item(41)->accessibilityLabel().has_value());
}

TEST_F(QuickControlsTests, BracketControlOpensItsPanelThereAndKeepsTheMarks) {
    start(1024, u"f(a, b)", {3, 0});
    ASSERT_TRUE(driver().tapBarButtonItem(item(37)));
    EXPECT_TRUE(std::dynamic_pointer_cast<VLNAccessoryBracketViewController>(bar->openPanel()));
    EXPECT_EQ(bar->pPopoverButton, item(37));
    EXPECT_FALSE(view->pHighlightLayers.empty());
    // Other controls clear what their panel marked.
    bar->closeKeyboardPopover();
    ASSERT_TRUE(driver().tapBarButtonItem(item(34)));
    EXPECT_TRUE(view->pHighlightLayers.empty());
}

TEST_F(QuickControlsTests, HeldForwardDeleteQuickensAndIsOneUndoStep) {
    start(1024, u"abcdefghij", {0, 0});
    auto remove = control(33);
    ASSERT_TRUE(remove);
    const double begin = ns::Clock::current().monotonicNow();
    std::vector<double> deletions;
    auto length = view->text().length();
    remove->setHighlighted(true);
    remove->sendActionsForControlEvents(ui::ControlEventTouchDown);
    for (int tick = 0; tick <= 200; ++tick) {
        if (view->text().length() != length) {
            length = view->text().length();
            deletions.push_back(std::round((ns::Clock::current().monotonicNow() - begin) * 100) / 100);
        }
        if (tick < 200) advanceBy(0.01);
    }
    remove->setHighlighted(false);
    remove->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(deletions, (std::vector<double>{0, 0.5, 0.94, 1.32, 1.64, 1.9}));
    EXPECT_EQ(text(), "ghij");
    EXPECT_FALSE(bar->pButtonRepeatTimer);
    view->undoManager()->undo();
    EXPECT_EQ(text(), "abcdefghij");

    // A tap deletes once and leaves no timer.
    remove->setHighlighted(true);
    remove->sendActionsForControlEvents(ui::ControlEventTouchDown);
    remove->setHighlighted(false);
    remove->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(text(), "bcdefghij");
    EXPECT_FALSE(bar->pButtonRepeatTimer);
    {
        // A timer left over from a press that ended is stopped with its log line.
        ns::testing::LogCapture log;
        advanceBy(1);
        EXPECT_EQ(text(), "bcdefghij");
    }

    // After ten repetitions the wait stays at 0.08 s.
    view->setText(ns::String(std::u16string(40, u'x')));
    view->setSelectedRange({0, 0});
    remove->setHighlighted(true);
    remove->sendActionsForControlEvents(ui::ControlEventTouchDown);
    advanceBy(4);
    EXPECT_DOUBLE_EQ(bar->pButtonRepeatInterval, 0.08);
    remove->setHighlighted(false);
    remove->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(view->text().length(), 14);  // 11 deletions in the first 2.75 s, then one every 0.08 s
    view->undoManager()->undo();
    EXPECT_EQ(view->text().length(), 40);
}

}  // namespace
