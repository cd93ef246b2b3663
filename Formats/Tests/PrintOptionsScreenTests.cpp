/*
 * Drives the print options screen through simulated taps, slides and steps, then compares three
 * places: the controls, the record shared with the screen, and the copy saved in the user
 * defaults. The fixture hands the record and callbacks to the screen before its view is shown, and
 * the callbacks count how often a caller would hear of a change or a cancel. Several tests fix
 * that count at 0, because page range edits are saved without being reported as changes.
 */
#include "Formats/Print/VLNPrintOptionsViewController.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/Testing/UITest.hpp"

#include <gtest/gtest.h>

namespace {

class PrintOptionsScreenTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The test and the screen share this record, so edits made through the controls can be
        // read from options directly.
        options = VLNPrintOptions::newInstance();
        screen = std::make_shared<VLNPrintOptionsViewController>();
        screen->pPrintOptions = options;
        screen->setDidChangePrintOptionsCallback([this](VLNPrintOptionsViewController&) { ++changes; });
        screen->setDidCancelCallback([this](VLNPrintOptionsViewController&) { ++cancels; });
    }
    void show() { showRoot(screen); }
    // Loads a fresh record from the defaults, so it shows what was saved and not merely what the
    // shared record holds in memory.
    static VLNPrintOptions stored() {
        VLNPrintOptions record;
        record.loadPrintOptions();
        return record;
    }
    static std::string shown(const std::shared_ptr<ui::Label>& label) { return label->text().value_or(u"").UTF8String(); }

    VLNPrintOptionsPtr options;
    std::shared_ptr<VLNPrintOptionsViewController> screen;
    int changes = 0;
    int cancels = 0;
};

TEST_F(PrintOptionsScreenTest, MovingTheLineLengthSliderStoresItsWholePartAndEndsAdaptation) {
    options->setAdaptToEditor(true);
    show();
    EXPECT_TRUE(screen->pAdaptToEditorSwitch->isOn());
    // The fraction is dropped, not rounded: 72.6 must give 72, where rounding would give 73. The
    // switch is checked as on beforehand so that finding it off later proves the slide did it.
    ASSERT_TRUE(driver().slide(screen->pCharsPerLineSlider, 72.6f));
    EXPECT_EQ(options->getPagePageWidth(), 72u);
    EXPECT_EQ(shown(screen->pCharsPerLineDisplay), "72");
    EXPECT_FALSE(screen->pAdaptToEditorSwitch->isOn());
    EXPECT_FALSE(options->getAdaptToEditor());
    // The spoken value has to match the label, not the slider's raw 72.6.
    EXPECT_EQ(screen->pCharsPerLineSlider->accessibilityValue, std::optional<ns::String>(u"72"));
    EXPECT_EQ(changes, 1);
}

TEST_F(PrintOptionsScreenTest, AdaptingToTheEditorMovesTheSliderAndSaves) {
    // Before the view exists only the record changes.
    screen->switchOnAdaptToEditorOptionWithValue(42);
    EXPECT_EQ(stored().getPagePageWidth(), 42u);
    EXPECT_TRUE(stored().getAdaptToEditor());
    show();
    EXPECT_EQ(screen->pCharsPerLineSlider->value(), 42);
    // 99 is a marker that differs from the slider's 42. If the next call did its work again, it
    // would write 42 over it.
    options->setPageWidth(99);
    // The slider shows the value already: nothing happens.
    screen->switchOnAdaptToEditorOptionWithValue(42);
    EXPECT_EQ(options->getPagePageWidth(), 99u);
    EXPECT_EQ(changes, 0);
}

TEST_F(PrintOptionsScreenTest, TotalsSwitchFollowsPageNumbersAndKeepsItsState) {
    options->setShowTotalPages(true);
    show();
    EXPECT_TRUE(screen->pPageTotalSwitch->isEnabled());
    // Page numbers start switched on, so the first tap turns them off and the second turns them on
    // again.
    ASSERT_TRUE(driver().tap(screen->pPageNumbersSwitch));
    EXPECT_FALSE(options->getShowPageNumbers());
    EXPECT_FALSE(screen->pPageTotalSwitch->isEnabled());
    // Disabled but still on: the total's own setting must survive while page numbers are off, so
    // that the second tap brings it back unchanged.
    EXPECT_TRUE(screen->pPageTotalSwitch->isOn());
    ASSERT_TRUE(driver().tap(screen->pPageNumbersSwitch));
    EXPECT_TRUE(screen->pPageTotalSwitch->isEnabled());
    EXPECT_TRUE(screen->pPageTotalSwitch->isOn());
    EXPECT_EQ(changes, 2);
}

TEST_F(PrintOptionsScreenTest, SteppersSpanTheCustomRange) {
    struct Case { const char* name; std::optional<ns::Range> range; double startMax, startValue, stopMin, stopValue; };
    // A range is a first page and a length, so (3, 2) means pages 3 to 4. Each stepper is bounded
    // by the other: start may rise to 4 and stop may fall to 3. With no range stored the steppers
    // cover the document, 1 to 8.
    const Case cases[] = {
        {"Stored", ns::MakeRange(3, 2), 4, 3, 3, 4},
        {"NothingStored", std::nullopt, 8, 1, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the range left by the previous case; otherwise the case without a range would
        // still find (3, 2).
        options->pDictionary().clear();
        options->setCurrentPageCount(8);
        if (c.range) options->setPageRangeCustom(*c.range);
        // The cases reuse one screen, so the controls must be refreshed from the changed record.
        screen->updateUIFromPrintOptions();
        show();
        EXPECT_EQ(screen->pPageRangeStartStepper->minimumValue(), 1);
        EXPECT_EQ(screen->pPageRangeStartStepper->maximumValue(), c.startMax);
        EXPECT_EQ(screen->pPageRangeStartStepper->value(), c.startValue);
        EXPECT_EQ(screen->pPageRangeStopStepper->minimumValue(), c.stopMin);
        EXPECT_EQ(screen->pPageRangeStopStepper->maximumValue(), 8);
        EXPECT_EQ(screen->pPageRangeStopStepper->value(), c.stopValue);
        EXPECT_EQ(shown(screen->pPageRangeStartDisplay), std::to_string(static_cast<int>(c.startValue)));
        EXPECT_EQ(shown(screen->pPageRangeStopDisplay), std::to_string(static_cast<int>(c.stopValue)));
    }
}

TEST_F(PrintOptionsScreenTest, RaisingTheStopStepperPicksTheCustomRangeWithoutAChange) {
    options->setCurrentPageCount(8);
    options->setPageRangeCustom(ns::MakeRange(3, 2));
    options->setPageRangeMode(VLNPrintPageRangeModeAll);
    show();
    // The steppers are dimmed while another mode is chosen, yet still take input; the first step
    // is what selects the custom mode and restores full opacity.
    EXPECT_EQ(screen->pPageRangeStopStepper->alpha(), 0.66);
    // Two steps move the stop from 4 to 6. The start stays at 3, so the saved length grows from 2
    // to 4 and the start stepper's upper limit follows to 6.
    ASSERT_TRUE(driver().step(screen->pPageRangeStopStepper, +1));
    ASSERT_TRUE(driver().step(screen->pPageRangeStopStepper, +1));
    EXPECT_EQ(screen->pPageRangeSwitch->selectedSegmentIndex(), VLNPrintPageRangeModeCustom);
    EXPECT_EQ(stored().getPageRangeMode(), static_cast<ns::UInteger>(VLNPrintPageRangeModeCustom));
    EXPECT_EQ(stored().getPageRangeCustom(), ns::MakeRange(3, 4));
    EXPECT_EQ(screen->pPageRangeStartStepper->maximumValue(), 6);
    EXPECT_EQ(shown(screen->pPageRangeStopDisplay), "6");
    EXPECT_EQ(screen->pPageRangeStopStepper->alpha(), 1.0);
    EXPECT_EQ(changes, 0);
    // Back to all pages: stored at once, still no rendering asked for.
    ASSERT_TRUE(driver().tapSegment(screen->pPageRangeSwitch, VLNPrintPageRangeModeAll));
    EXPECT_EQ(stored().getPageRangeMode(), static_cast<ns::UInteger>(VLNPrintPageRangeModeAll));
    EXPECT_EQ(changes, 0);
}

TEST_F(PrintOptionsScreenTest, RowGapsFollowTheScreenHeight) {
    struct Case { const char* name; double height; ui::InterfaceOrientation orientation; double gap; };
    // The height is that of the upright screen, also in the landscape cases. The wide gap of 20
    // needs both the 568 height and portrait; either a short screen or landscape gives 8.
    const Case cases[] = {
        {"TallPortrait", 568, ui::InterfaceOrientation::Portrait, 20},
        {"TallLandscape", 568, ui::InterfaceOrientation::LandscapeLeft, 8},
        {"ShortPortrait", 480, ui::InterfaceOrientation::Portrait, 8},
        {"ShortLandscape", 480, ui::InterfaceOrientation::LandscapeLeft, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto profile = ui::DeviceProfile::phone();
        profile.portraitScreenSize = {320, c.height};
        useProfile(profile);
        driver().rotate(c.orientation);
        // Asking for the view loads it, so the gap constraints exist before they are adjusted.
        screen->view();
        screen->adjustVerticalMargins();
        // An empty list would let the loop below pass without checking a single gap.
        ASSERT_FALSE(screen->pVerticalMargins.empty());
        for (const auto& gap : screen->pVerticalMargins) EXPECT_EQ(gap->constant(), c.gap);
    }
}

TEST_F(PrintOptionsScreenTest, CancelTellsTheCaller) {
    show();
    ASSERT_TRUE(driver().tap(screen->pCancelButton));
    EXPECT_EQ(cancels, 1);
}

TEST_F(PrintOptionsScreenTest, BrokenStoredValuesFillSaneControls) {
    // Each entry is wrong in its own way: text in place of a number, negative values, a page count
    // of zero, an unknown mode, and a length far beyond the document.
    ns::Dictionary broken;
    broken[cPDFPara_PageWidthKey] = ns::String(u"wide");
    broken[cPDFPara_PageMargin] = -5;
    broken[cPDFCurrent_PageCount] = 0;
    broken[cPDFCurrent_PageRangeMode] = 9;
    broken[cPDFCurrent_PageRangeLocation] = -3;
    broken[cPDFCurrent_PageRangeLength] = 40;
    ns::UserDefaults::standardUserDefaults()->setObject_forKey(broken, cVLN_Settings_PrintOptions);
    // The record was made in SetUp, before the broken values were stored, so it has to be loaded
    // again to meet them.
    options->loadPrintOptions();
    EXPECT_EQ(options->getMargin(), 25u);  // negative reads as missing
    show();
    EXPECT_EQ(screen->pMarginSlider->value(), 25);
    EXPECT_GE(screen->pCharsPerLineSlider->value(), 10);
    // Mode 9 matches none of the segments, so none is selected rather than the nearest one.
    EXPECT_EQ(screen->pPageRangeSwitch->selectedSegmentIndex(), ui::SegmentedControl::NoSegment);
    // Page count 0: the range is the (empty) document.
    EXPECT_EQ(shown(screen->pPageRangeStartDisplay), "1");
}

}  // namespace
