// The print options record: defaults, the totals' dependency on page
// numbers, the corrected custom range, saving without the base font,
// loading over what is in memory, and the renderer's parameters.
#include "Formats/Print/VLNPrintOptions.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/PlatformTest.hpp"

namespace {

// Gives the tests a view of the saved record that does not pass through the options object, so
// they can tell what was written from what the getters fill in.
class VLNPrintOptionsTests : public ns::testing::PlatformTest {
protected:
    // Without a stored record, or with a stored value that is no dictionary, the result is empty,
    // so a lookup in it finds nothing instead of failing.
    static ns::Dictionary stored() {
        const ns::Id value = ns::UserDefaults::standardUserDefaults()->objectForKey(cVLN_Settings_PrintOptions);
        return value.dictionary() ? *value.dictionary() : ns::Dictionary();
    }
};

TEST_F(VLNPrintOptionsTests, NothingStoredAnswersTheDefaults) {
    auto options = VLNPrintOptions::newInstance();
    options->loadPrintOptions();
    EXPECT_EQ(options->getPagePageWidth(), 60u);
    EXPECT_EQ(options->getMargin(), 25u);
    EXPECT_TRUE(options->getShowPageNumbers());
    EXPECT_TRUE(options->getShowTotalPages());
    EXPECT_TRUE(options->getAdaptToEditor());
    EXPECT_EQ(options->getPageRangeMode(), VLNPrintPageRangeModeAll);
    // A length of 0 stands for no custom range chosen yet. It is valid and is not corrected.
    EXPECT_EQ(options->getPageRangeCustom(), ns::MakeRange(1, 0));
    EXPECT_EQ(options->getCurrentPageCount(), 1u);
    // The defaults come from the getters. Neither loading nor reading puts them into the record,
    // so a value found there was set on purpose.
    EXPECT_TRUE(options->pDictionary().empty());
}

TEST_F(VLNPrintOptionsTests, TotalsFollowPageNumbersUnlessStored) {
    VLNPrintOptions options;
    options.setShowPageNumbers(false);
    // Nothing is stored for the totals, so they take the value of the page numbers. The editor
    // setting has no such link and keeps its default.
    EXPECT_FALSE(options.getShowTotalPages());
    EXPECT_TRUE(options.getAdaptToEditor());
    // A stored value wins: the totals now show although the page numbers are still off.
    options.setShowTotalPages(true);
    EXPECT_TRUE(options.getShowTotalPages());
    // Clearing removes both values, so the totals follow the page numbers' default again, which is
    // true.
    options.pDictionary().clear();
    EXPECT_TRUE(options.getShowTotalPages());
}

TEST_F(VLNPrintOptionsTests, CustomRangesAreMovedInsideTheDocument) {
    struct Case {
        ns::Range stored, read;
    };
    // The last page of a range is location + length - 1. With 5 pages, {4, 3} would end at 6, so
    // it moves back to start at 3 and keeps its length. {2, 9} is longer than the document and
    // becomes the whole of it, {1, 5}. {5, 1} ends at 5 and stays.
    const Case cases[] = {
        {{4, 3}, {3, 3}}, {{2, 9}, {1, 5}}, {{1, 6}, {1, 5}}, {{2, 3}, {2, 3}}, {{1, 0}, {1, 0}}, {{5, 1}, {5, 1}},
        {{6, 0}, {6, 0}},  // past the end by a length of 0 stays: location + 0 - 1 = 5 pages
        {{0, 9}, {1, 5}},
    };
    VLNPrintOptions options;
    // The page count is the limit for the correction and has to be set first, since it is 1 by
    // default.
    options.setCurrentPageCount(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.location << "," << c.stored.length);
        options.setPageRangeCustom(c.stored);
        EXPECT_EQ(options.getPageRangeCustom(), c.read);
        // The stored values stay as they were.
        EXPECT_EQ(options.pDictionary().objectForKey(cPDFCurrent_PageRangeLocation).integerValue(), c.stored.location);
    }
}

TEST_F(VLNPrintOptionsTests, SavingDropsTheBaseFontAndLoadingReplacesMemory) {
    VLNPrintOptions options;
    options.setMargin(40);
    options.setPageWidth(80);
    options.setBaseFont(ui::Font::systemFontOfSize(17));
    options.savePrintOptions();
    // Saving removes the font from the object in memory as well, not just from the stored record,
    // so a caller that still needs it must set it again.
    EXPECT_FALSE(options.pDictionary().objectForKey(cPDFPara_BaseFont));
    EXPECT_FALSE(stored().objectForKey(cPDFPara_BaseFont));
    EXPECT_EQ(stored().objectForKey(cPDFPara_PageMargin).integerValue(), 40);

    // Written at once: a fresh defaults object reads the stored record.
    ns::UserDefaults::resetStandardUserDefaults();
    VLNPrintOptions other;
    other.pDictionary()[u"Unrelated"] = 1;
    // Neither this margin nor the unrelated key may survive: loading replaces the dictionary as a
    // whole and does not merge the stored values into it.
    other.setMargin(5);
    other.loadPrintOptions();
    EXPECT_FALSE(other.pDictionary().objectForKey(u"Unrelated"));
    EXPECT_EQ(other.getMargin(), 40u);
    EXPECT_EQ(other.getPagePageWidth(), 80u);
}

TEST_F(VLNPrintOptionsTests, RendererParametersCarryTheValuesTheOptionsShow) {
    VLNPrintOptions options;
    options.setBaseFont(ui::Font::systemFontOfSize(17));
    // Put in directly under its key, to show that entries beyond the ones with defaults are handed
    // on unchanged.
    options.pDictionary()[cPDFPara_TextContentWidth] = 300.5;
    // A separate dictionary with the defaults filled in. Missing values have to be written out
    // here, because the renderer has defaults of its own that can differ.
    const ns::Dictionary parameters = options.rendererParameters();
    // Nothing stored: the renderer would take margin 20; the options show 25.
    EXPECT_EQ(parameters.objectForKey(cPDFPara_PageMargin).integerValue(), 25);
    EXPECT_EQ(parameters.objectForKey(cPDFPara_PageWidthKey).integerValue(), 60);
    EXPECT_TRUE(parameters.objectForKey(cPDFPara_ShowTotalNumberOfPagesKey).boolValue());
    EXPECT_TRUE(parameters.objectForKey(cPDFPara_AdaptToEditor).boolValue());
    EXPECT_EQ(parameters.objectForKey(cPDFPara_TextContentWidth).doubleValue(), 300.5);
    // The font is left out when saving, but the renderer does receive it.
    EXPECT_TRUE(parameters.objectForKey(cPDFPara_BaseFont));
    // The record itself stays as it was.
    EXPECT_FALSE(options.pDictionary().objectForKey(cPDFPara_PageMargin));
}

}  // namespace
