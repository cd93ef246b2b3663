// Panels in popovers: open, close and replace; the anchor; pass-through taps
// into the text on the pad; the reopen after a keyboard change or rotation;
// and the push-up above a popover that opens upwards over a hardware
// keyboard's bar, undone at the close also when the text rested at 0.
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Accessory/Bar/VLNAccessorySteps.hpp"
#include "Platform/UI/Keyboard.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

namespace {

class PanelPopoverTests : public AccessoryTest {
protected:
    // A pad in landscape, 1024 high: with only the bar on screen its
    // buttons stand at y 980, the anchor 22 below, and a popover 382 high
    // (arrow included: 402) starts at y 600.
    void usePadWithHardwareKeyboard(double restoreValue) {
        useScreen(ui::UserInterfaceIdiom::Pad, 1366, 1024);
        ui::Keyboard::sharedKeyboard()->setHardwareKeyboardConnected(true);
        bind(restoreValue);
        showKeyboard();
    }
    std::shared_ptr<RecordingPanel> panel = std::make_shared<RecordingPanel>(300, 382);
};

TEST_F(PanelPopoverTests, PushUpLiftsTheTextAboveTheUpwardPopoverAndTheCloseUndoesItAlsoFromZero) {
    for (double resting : {0.0, 12.0}) {
        SCOPED_TRACE(resting);
        usePadWithHardwareKeyboard(resting);
        ASSERT_TRUE(bar->isExternalKeyboard());
        EXPECT_EQ(bottom->constant(), resting);
        bar->openKeyboardPopoverWith_onButton(panel, bar->pCursorViewButton);
        EXPECT_TRUE(bar->isPopoverArrowDown());
        EXPECT_EQ(bar->pPopoverController->view()->frame().minY(), 600);
        EXPECT_EQ(bottom->constant(), 1024 - 600 - 54);
        bar->closeKeyboardPopover();
        EXPECT_EQ(bottom->constant(), resting);
        driver().hideKeyboard();
        advanceBy(0.3);
    }
}

TEST_F(PanelPopoverTests, ConnectingAHardwareKeyboardReopensTheOpenPanelDownwardsAndPushesUp) {
    useScreen(ui::UserInterfaceIdiom::Pad, 1366, 1024);
    bind();
    showKeyboard();
    const double docked = bottom->constant();
    bar->openKeyboardPopoverWith_onButton(panel, bar->pCursorViewButton);
    EXPECT_FALSE(bar->isPopoverArrowDown());
    EXPECT_EQ(bottom->constant(), docked);  // no push-up over on-screen keys
    ui::Keyboard::sharedKeyboard()->setHardwareKeyboardConnected(true);
    // Closed at the will-change, reopen pending until the did-change.
    EXPECT_FALSE(bar->pPopoverController);
    EXPECT_TRUE(bar->isPopoverOpen());
    advanceBy(0.3);
    ASSERT_TRUE(bar->pPopoverController);
    EXPECT_EQ(bar->openPanel(), panel);
    EXPECT_TRUE(bar->isPopoverArrowDown());
    EXPECT_EQ(bottom->constant(), 370);
    // The on-screen keys are gone: the close returns the text's bottom edge
    // to the bar alone, not to where the keys ended.
    bar->closeKeyboardPopover();
    EXPECT_EQ(bottom->constant(), 0);
    EXPECT_GT(docked, 0);
}

TEST_F(PanelPopoverTests, AnchorMovesTwentyTwoTowardsTheArrow) {
    useScreen(ui::UserInterfaceIdiom::Phone, 375, 812);
    auto toolbar = std::make_shared<ui::Toolbar>(ui::MakeRect(0, 700, 375, 44));
    auto button = ui::BarButtonItem::initWithTitle_style_target_action(u"b", ui::BarButtonItemStyle::Plain, nullptr, std::nullopt);
    toolbar->setItems({button});
    window().addSubview(toolbar);
    auto popover = std::make_shared<VLNPopoverController>(panel);
    popover->pCurrentButton = button;
    const std::pair<unsigned, double> cases[] = {
        {ui::PopoverArrowDirectionUp, 678}, {ui::PopoverArrowDirectionDown, 722}, {ui::PopoverArrowDirectionAny, 700}};
    for (auto [direction, y] : cases) {
        popover->pCurrentDirection = direction;
        EXPECT_EQ(popover->getRectOfCurrentButton().minY(), y);
    }
}

TEST_F(PanelPopoverTests, PadTapsIntoTheTextMoveTheCaretAndKeepThePanelPhoneTapsDismiss) {
    for (auto idiom : {ui::UserInterfaceIdiom::Pad, ui::UserInterfaceIdiom::Phone}) {
        const bool pad = idiom == ui::UserInterfaceIdiom::Pad;
        SCOPED_TRACE(pad ? "pad" : "phone");
        useScreen(idiom, pad ? 768 : 375, pad ? 1024 : 667);
        bind();
        showKeyboard();
        auto shown = std::make_shared<RecordingPanel>(300, 100);
        bar->openKeyboardPopoverWith_onButton(shown, bar->pCursorViewButton);
        view->setSelectedRange({0, 0});
        // The first line of the text, well away from the popover.
        const ui::Rect caret = view->caretRectForPosition(std::make_shared<ui::TextPosition>(8));
        auto taken = driver().tapScreenPoint(view->convertPoint_toView(ui::RectCenter(caret), nullptr));
        if (pad) {
            EXPECT_EQ(taken, view);
            EXPECT_EQ(view->selectedRange().location, 8);
            EXPECT_TRUE(bar->pPopoverController);
            // The bar's buttons stay usable: the toolbar takes its touches.
            const ui::Rect item = bar->pQuickControlsToolbarButton->frameInWindow();
            EXPECT_EQ(driver().tapScreenPoint(ui::RectCenter(item)), bar->pToolbar);
        } else {
            EXPECT_NE(taken, view);
            EXPECT_FALSE(bar->pPopoverController);
            EXPECT_EQ(shown->calls.back(), "willClose");
        }
        driver().hideKeyboard();
        advanceBy(0.3);
        view->removeFromSuperview();
    }
}

TEST_F(PanelPopoverTests, TappingTheOpenPanelsButtonClosesItAnotherButtonReplacesIt) {
    useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
    bind();
    showKeyboard();
    driver().tapBarButtonItem(bar->pCursorViewButton);
    EXPECT_EQ(bar->openPanel(), bar->pCursorViewController);
    driver().tapBarButtonItem(bar->pCursorViewButton);
    EXPECT_FALSE(bar->openPanel());
    driver().tapBarButtonItem(bar->pCursorViewButton);
    driver().tapBarButtonItem(bar->pSelectionViewButton);
    EXPECT_EQ(bar->openPanel(), bar->pSelectionViewController);
    EXPECT_EQ(bar->pPopoverButton, bar->pSelectionViewButton);
    // Panels opened from the magic panel take its place at its button.
    driver().tapBarButtonItem(bar->pMagicViewButton);
    bar->openBracketView();
    EXPECT_EQ(bar->openPanel(), bar->pBracketViewController);
    EXPECT_EQ(bar->pPopoverController->pCurrentButton, bar->pMagicViewButton);
    EXPECT_TRUE(bar->pBracketViewController->pResizeable);
}

TEST_F(PanelPopoverTests, DismissalOfAnUnknownPopoverIsLoggedAndTheOpenPanelCleanedUp) {
    useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
    bind();
    showKeyboard();
    bar->openKeyboardPopoverWith_onButton(panel, bar->pCursorViewButton);
    auto stranger = std::make_shared<VLNPopoverController>(panel);
    bar->popoverControllerDidDismissPopover(*stranger);
    const auto lines = log().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Not the controller we know!"), lines.end());
    EXPECT_FALSE(panel->pVisible);
    EXPECT_FALSE(bar->pPopoverController);
}

TEST_F(PanelPopoverTests, RotationReopensAtAButtonThatStillExistsAndCountsAsOpenMeanwhile) {
    useScreen(ui::UserInterfaceIdiom::Pad, 1024, 768);
    bind();
    showKeyboard();
    struct Case {
        const char* name;
        void (VLNAccessoryViewController::*open)(const ns::ObjectPtr&);
        ui::BarButtonItemPtr VLNAccessoryViewController::*at;
        double width;
        ui::BarButtonItemPtr VLNAccessoryViewController::*reopenedAt;  // nil: not reopened
    };
    const Case cases[] = {
        {"statistics to narrow", &VLNAccessoryViewController::openInfoView, &VLNAccessoryViewController::pInfoViewButton, 540,
         &VLNAccessoryViewController::pMoreButton},
        {"dictionary at More to wide", &VLNAccessoryViewController::openDictionaryView, &VLNAccessoryViewController::pMoreButton,
         1024, &VLNAccessoryViewController::pDictionaryViewButton},
        {"More itself to wide", &VLNAccessoryViewController::openMoreView, &VLNAccessoryViewController::pMoreButton, 1024,
         nullptr},
        {"magic stays", &VLNAccessoryViewController::openMagicView, &VLNAccessoryViewController::pMagicViewButton, 540,
         &VLNAccessoryViewController::pMagicViewButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from the layout the case needs: More shows only below 600.
        const bool moreFirst = c.at == &VLNAccessoryViewController::pMoreButton;
        bar->updateToolbarForWidth(moreFirst ? 540 : 1024);
        ((*bar).*(c.open))((*bar).*(c.at));
        auto opened = bar->openPanel();
        ASSERT_TRUE(opened);
        bar->willTransitionToSize({c.width, 768});
        EXPECT_FALSE(bar->pPopoverController);
        EXPECT_EQ(bar->isPopoverOpen(), c.reopenedAt != nullptr);
        bar->didTransitionToSize({c.width, 768});
        EXPECT_EQ(bar->isPopoverOpen(), c.reopenedAt != nullptr);
        advanceBy(0.02);
        if (c.reopenedAt) {
            EXPECT_EQ(bar->openPanel(), opened);
            EXPECT_EQ(bar->pPopoverButton, (*bar).*(c.reopenedAt));
        } else {
            EXPECT_FALSE(bar->openPanel());
        }
        bar->closeKeyboardPopover();
        advanceBy(1.0);
        EXPECT_FALSE(bar->pIsResizing);
    }
}

}  // namespace
