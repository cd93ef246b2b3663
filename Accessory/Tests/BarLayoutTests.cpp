// The bar's buttons by idiom and width, the More panel, and the second row
// with its container swap and notification.
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Accessory/Bar/VLNAccessorySteps.hpp"
#include "Accessory/Panels/VLNAccessoryMoreViewController.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/Control.hpp"
#include "Platform/UI/Keyboard.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class BarLayoutTests : public AccessoryTest {
protected:
    // Buttons are recognised by identity with the bar's own items, so the order of the result is
    // the order on screen. What is left are spaces: a flexible one by its system item, a fixed one
    // by its width, where 30 means the edge. As a gap is a 26th of the width, a width of 780 would
    // give gaps of 30 and read as "edge"; the tests stay clear of it.
    std::vector<std::string> kinds(double width) {
        std::vector<std::string> out;
        for (const auto& item : bar->getAccessoryToolbarButtonsForWidth(width)) {
            if (item == bar->pMoreButton) out.push_back("More");
            else if (item == bar->pQuickControlsToolbarButton) out.push_back("Quick");
            else if (item == bar->pSearchToolbarButton) out.push_back("Search");
            else if (item == bar->pInfoViewButton) out.push_back("Statistics");
            else if (item == bar->pDictionaryViewButton) out.push_back("Dictionary");
            else if (item == bar->pMagicViewButton) out.push_back("Magic");
            else if (item == bar->pEditViewButton) out.push_back("Style");
            else if (item == bar->pSelectionViewButton) out.push_back("Selection");
            else if (item == bar->pCursorViewButton) out.push_back("Cursor");
            else if (item == bar->pCloseButton) out.push_back("Close");
            else if (item->systemItem() == ui::BarButtonSystemItem::FlexibleSpace) out.push_back("flex");
            else out.push_back(item->width() == 30 ? "edge" : "gap");
        }
        return out;
    }
    int notifications = 0;
    ns::ObjectPtr token;
    // Called after the keyboard is up, so that the count covers only what the test itself
    // triggers.
    void countNotifications() {
        token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            VLNAccessoryToolbarDidChangeNotification, {}, [this](const ns::Notification&) { ++notifications; });
    }
};

using Kinds = std::vector<std::string>;
// Phone and pad share this list below their limits, 480 and 600. Comparing whole lists also pins
// the spaces and their order.
const Kinds kNarrow{"More", "flex", "Magic", "flex", "Style", "flex", "Selection", "flex", "Cursor", "flex", "Close"};
const Kinds kWidePhone{"Search", "flex", "Statistics", "flex", "Dictionary", "flex", "Magic", "flex",
                       "Style",  "flex", "Selection",  "flex", "Cursor",     "flex", "Close"};
const Kinds kWidePad{"edge", "Quick", "flex", "Search", "gap", "Statistics", "gap", "Dictionary", "gap", "Magic",
                     "gap", "Style", "gap", "Selection", "gap", "Cursor", "flex", "Close", "edge"};

// 600 and 599 are the two sides of the pad's limit. Zero and negative widths must still give the
// narrow list.
TEST_F(BarLayoutTests, ButtonListsFollowIdiomAndWidth) {
    useScreen(ui::UserInterfaceIdiom::Pad, 1024, 768);
    bind();
    EXPECT_EQ(kinds(1024), kWidePad);
    EXPECT_EQ(kinds(600), kWidePad);
    EXPECT_EQ(kinds(599), kNarrow);
    EXPECT_EQ(kinds(0), kNarrow);
    EXPECT_EQ(kinds(-50), kNarrow);
    // The gap is a 26th of the width.
    auto items = bar->getAccessoryToolbarButtonsForWidth(1024);
    // Item 4 is the gap after Search in kWidePad, and 1024 / 26 is 39.38, within the tolerance.
    EXPECT_NEAR(items[4]->width(), 39.4, 0.05);
    // Asking for the list at 599 did not change the bar: hasMoreButton still answers for the wide
    // layout of the 1024 screen.
    EXPECT_TRUE(bar->hasMoreButton() == false);
}

// The phone lies in landscape, so the bar starts with the wide list. Asking for narrower lists
// leaves it as it is; only updateToolbarForWidth puts the More button in.
TEST_F(BarLayoutTests, PhoneShowsMoreBelow480) {
    useScreen(ui::UserInterfaceIdiom::Phone, 568, 320);
    bind();
    EXPECT_EQ(kinds(568), kWidePhone);
    EXPECT_EQ(kinds(480), kWidePhone);
    EXPECT_EQ(kinds(479), kNarrow);
    EXPECT_EQ(kinds(320), kNarrow);
    EXPECT_FALSE(bar->hasMoreButton());
    bar->updateToolbarForWidth(320);
    EXPECT_TRUE(bar->hasMoreButton());
    // The laid-out bar: the flexible spaces share what the buttons leave.
    const auto widths = bar->pToolbar->itemWidths();
    EXPECT_EQ(widths.size(), kNarrow.size());
}

// The phone is 375 wide, below 480, so statistics and dictionary have no buttons of their own and
// must open at More.
TEST_F(BarLayoutTests, MorePanelOpensStatisticsAndDictionaryAtTheMoreButtonAndToggleSearch) {
    useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
    bind();
    showKeyboard();
    ASSERT_TRUE(bar->hasMoreButton());
    struct Case {
        ns::Integer tag;
        // A pointer to the bar's field rather than its value, because the field is read only after
        // the tap that opens the panel.
        VLNAccessoryChildViewControllerPtr VLNAccessoryViewController::*panel;
    };
    const Case cases[] = {{130, &VLNAccessoryViewController::pDictionaryViewController},
                          {131, &VLNAccessoryViewController::pInfoViewController}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // More is tapped afresh in each round, since the chosen panel takes its place and is
        // closed at the end.
        driver().tapBarButtonItem(bar->pMoreButton);
        auto more = std::dynamic_pointer_cast<VLNAccessoryMoreViewController>(bar->openPanel());
        ASSERT_TRUE(more);
        EXPECT_TRUE(tapOnScreen(more->view()->viewWithTag(c.tag)));
        EXPECT_EQ(bar->openPanel(), (*bar).*(c.panel));
        EXPECT_EQ(bar->pPopoverButton, bar->pMoreButton);
        bar->closeKeyboardPopover();
    }
    driver().tapBarButtonItem(bar->pMoreButton);
    auto more = bar->openPanel();
    // Search opens a row, not a panel, so afterwards no panel may be open.
    tapOnScreen(more->view()->viewWithTag(132));
    EXPECT_FALSE(bar->openPanel());
    // The phone's first search row comes after the hint about replacing.
    driver().tapAlertButton(0);
    advanceBy(0.3);
    EXPECT_EQ(bar->secondRow(), bar->pSearchToolbar);
}

// Follows one editor through opening a row, swapping it and narrowing the bar. The constraint is
// compared with its value for one row, so the test does not depend on the keyboard's height.
TEST_F(BarLayoutTests, SecondRowDoublesTheContainerAndTellsTheTextView) {
    useScreen(ui::UserInterfaceIdiom::Pad, 1024, 768);
    bind();
    showKeyboard();
    const double oneRow = bottom->constant();
    countNotifications();
    driver().tapBarButtonItem(bar->pQuickControlsToolbarButton);
    advanceBy(0.3);
    EXPECT_EQ(bar->pAccessoryView->frame().height(), 88);
    // The keyboard grew by the row: the text ends above the row, not behind it.
    EXPECT_EQ(bottom->constant(), oneRow + 44);
    // The second row goes on top, at 0, and pushes the main row down by its height, from 0 to 44.
    EXPECT_EQ(bar->pToolbar->frame().minY(), 44);
    EXPECT_EQ(bar->pQuickControlsToolbar->frame().minY(), 0);
    EXPECT_EQ(view->inputAccessoryView(), bar->pAccessoryView);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(environment->reports.back(), "EDIT/EDIT_QuickControls/open");
    // The search row takes the quick controls' place: two rows still, so the
    // text's bottom edge ends where it did.
    bar->toggleSearchToolbar(nullptr);
    // Twice the usual wait, as the swap takes one row away and brings another. The count rises
    // from 1 to 3: the swap posts two notifications where a plain opening posts one.
    advanceBy(0.6);
    EXPECT_EQ(bar->secondRow(), bar->pSearchToolbar);
    EXPECT_EQ(notifications, 3);
    EXPECT_EQ(bottom->constant(), oneRow + 44);
    // Rotating below 600 hides the quick controls; the search row stays.
    bar->toggleQuickControls(nullptr);
    advanceBy(0.6);
    // Only the bar is told of the new size; the screen keeps its own, so the constraint can be
    // compared with the one-row value from the start.
    bar->willTransitionToSize({540, 768});
    advanceBy(0.3);
    EXPECT_FALSE(bar->secondRow());
    EXPECT_EQ(bar->pAccessoryView->frame().height(), 44);
    EXPECT_EQ(bottom->constant(), oneRow);
}

TEST_F(BarLayoutTests, SecondRowWithAnExternalKeyboardOnThePhoneIsInstalledAtOnceWithoutNotification) {
    useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
    // Connected before bind, so the bar meets the external keyboard from its first show.
    ui::Keyboard::sharedKeyboard()->setHardwareKeyboardConnected(true);
    bind();
    showKeyboard();
    ASSERT_TRUE(bar->isExternalKeyboard());
    countNotifications();
    // The phone's hint about replacing was shown in an earlier run.
    ns::UserDefaults::standardUserDefaults()->setObject_forKey(ns::Id(ns::String(u"__used__")),
                                                               ns::String(VLNAccessoryViewController::cReplaceIsNewKey));
    bar->toggleSearchToolbar(nullptr);
    // No animation and no notification: the bar installed the container itself.
    EXPECT_EQ(bar->secondRow(), bar->pSearchToolbar);
    // These checks run with no time advanced since the toggle, so a container installed only after
    // an animation would fail them.
    EXPECT_EQ(bar->pSearchToolbar->frame().minY(), 0);
    EXPECT_EQ(view->inputAccessoryView(), bar->pAccessoryView);
    EXPECT_EQ(ui::Keyboard::sharedKeyboard()->accessoryView(), bar->pAccessoryView);
    // Waits before counting, so that a notification posted late would be noticed as well.
    advanceBy(0.5);
    EXPECT_EQ(notifications, 0);
}

}  // namespace
