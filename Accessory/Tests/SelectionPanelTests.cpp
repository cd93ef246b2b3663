// The selection panel: building a selection by unit, the toggle between the
// built and the start selection, the start taken again after a user's own
// change, and copy, cut and paste through the pasteboard.
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Accessory/Panels/VLNAccessorySelectionViewController.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/Pasteboard.hpp"

#include <gtest/gtest.h>

namespace {

using SelectionPanel = VLNAccessorySelectionViewController;

class SelectionPanelTests : public AccessoryTest {
protected:
    void SetUp() override {
        AccessoryTest::SetUp();
        useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
        bind();
        showKeyboard();
    }
    std::shared_ptr<SelectionPanel> open(ns::Range selection) {
        driver().select(view, selection);
        advanceBy(0.2);
        bar->openSelectionView(bar->pSelectionViewButton);
        return std::dynamic_pointer_cast<SelectionPanel>(bar->openPanel());
    }
    // A tap on the panel's button, as the user makes it; a selection change
    // reaches the bar as the text page passes it on, and the panel 0.1 s later.
    void tap(const std::shared_ptr<SelectionPanel>& panel, ns::Integer tag) {
        auto button = panel->view()->viewWithTag(tag);
        ASSERT_TRUE(button);
        const ns::Range before = view->selectedRange();
        ASSERT_EQ(tapOnScreen(button), button) << "tag " << tag;
        if (!(view->selectedRange() == before)) bar->textViewDidChangeSelection(*view);
        advanceBy(0.2);
    }
    void userPutsCaret(ns::Integer location) {
        driver().setCaret(view, location);
        bar->textViewDidChangeSelection(*view);
        advanceBy(0.2);
    }
    ns::Range selection() const { return view->selectedRange(); }
};

TEST_F(SelectionPanelTests, BuiltSelectionAndTheToggleCycle) {
    // "One two three. Four five six." with the caret inside "two".
    auto panel = open({5, 0});
    ASSERT_TRUE(panel);
    tap(panel, SelectionPanel::cWordTag);
    EXPECT_EQ(selection(), (ns::Range{4, 3}));
    tap(panel, SelectionPanel::cGrowRightTag);
    tap(panel, SelectionPanel::cGrowRightTag);
    const ns::Range built = selection();
    EXPECT_EQ(built.location, 4);
    EXPECT_GT(built.length, 3);
    EXPECT_EQ(panel->pSavedSelection, built);
    // Built, caret behind it, the start caret, then (that caret being at its
    // own end) the built selection again.
    const ns::Range cycle[] = {{built.max(), 0}, {5, 0}, built, {built.max(), 0}};
    for (const auto& expected : cycle) {
        tap(panel, SelectionPanel::cToggleTag);
        EXPECT_EQ(selection(), expected);
    }
    EXPECT_EQ(panel->pGA_RepeatingButton, static_cast<ns::UInteger>(SelectionPanel::cToggleTag));
}

TEST_F(SelectionPanelTests, SentenceUnitChangesWhatTheGrowButtonsDoAndSay) {
    auto panel = open({5, 0});
    tap(panel, SelectionPanel::cSentenceTag);
    EXPECT_EQ(selection(), (ns::Range{0, 14}));
    EXPECT_EQ(panel->pAutoSelectionStep, 3);
    tap(panel, SelectionPanel::cGrowRightTag);
    EXPECT_EQ(selection().max(), 29) << "grown by one sentence";
    // The keys stand in for the texts here: the main table has none.
    EXPECT_TRUE(panel->pExpandFullRightButton.lock()->accessibilityLabel().has_value());
}

TEST_F(SelectionPanelTests, AUsersOwnChangeIsTheNewStartAndTheToggleThenWaits) {
    auto panel = open({5, 0});
    tap(panel, SelectionPanel::cWordTag);
    userPutsCaret(20);
    EXPECT_EQ(panel->pAutoSelectionOnStart, (ns::Range{20, 0}));
    EXPECT_TRUE(panel->pSavedSelection.isNotFound());
    tap(panel, SelectionPanel::cToggleTag);
    EXPECT_EQ(selection(), (ns::Range{20, 0}));
}

TEST_F(SelectionPanelTests, CutClosesThePanelAndPasteInsertsThePasteboardsText) {
    auto panel = open({4, 3});
    auto copy = std::dynamic_pointer_cast<ui::Control>(panel->view()->viewWithTag(SelectionPanel::cCopyTag));
    EXPECT_TRUE(copy->isEnabled());
    tap(panel, SelectionPanel::cCutTag);
    EXPECT_EQ(view->text(), ns::String(u"One  three. Four five six."));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard()->string(), ns::String(u"two"));
    EXPECT_FALSE(bar->openPanel()) << "cut closes the panel";
    // Reopened: the caret where the cut left it; nothing to copy.
    panel = open(selection());
    EXPECT_EQ(panel->pAutoSelectionOnStart, (ns::Range{4, 0}));
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::Control>(panel->view()->viewWithTag(SelectionPanel::cCopyTag))->isEnabled());
    ui::Pasteboard::generalPasteboard()->setString(u"XYZ");
    panel->updatePasteboardControls();
    tap(panel, SelectionPanel::cPasteTag);
    EXPECT_EQ(view->text(), ns::String(u"One XYZ three. Four five six."));
    EXPECT_EQ(panel->pAutoSelectionOnStart, (ns::Range{7, 0}));
    EXPECT_FALSE(bar->openPanel());
}

}  // namespace
