/*
 * Checks the print preview at two levels. The first fixture builds a bare controller around a web
 * view of chosen size, so that page arithmetic, scrolling and the range line can be tested with
 * exact numbers and no real PDF. The second goes through the share menu with a text file, renders
 * it, and follows the preview to the options screen, the finish callback or the print sheet. PDFs
 * handed out are read back with the poppler tools, and the rendering count shows which actions
 * cost a new rendering.
 */
#include "Formats/Print/VLNPrintViewController.hpp"
#include "Formats/Tests/PopplerTools.hpp"
#include "Formats/Tests/ShareTestSupport.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Services/Controllers/PrintInteractionController.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/Web/WebViewDriver.hpp"

namespace {

// Enough paragraphs for several pages at the default line length.
std::string longText(int paragraphs) {
    std::string made;
    for (int index = 1; index <= paragraphs; ++index)
        made += "Paragraph " + std::to_string(index) + " of the letter, long enough to wrap once or twice on a page.\n";
    return made;
}

// The page arithmetic on a web view of a known content size.
class PreviewPagesTest : public ShareTest {
protected:
    // The content height is pages times pageHeight, so the controller, dividing by its page count,
    // gets pageHeight back: 3 pages of 1000 give 3000. The controller is not shown here, so the
    // web view and count set by hand stay in place.
    VLNPrintViewControllerPtr previewWithPages(ns::UInteger pages, double pageHeight, double frameHeight) {
        auto preview = std::make_shared<VLNPrintViewController>();
        preview->pWebView = std::make_shared<wk::WebView>(ui::Rect{{0, 0}, {375, frameHeight}});
        preview->pWebView->scrollView()->setContentSize({375, pageHeight * static_cast<double>(pages)});
        preview->pPageCount = pages;
        return preview;
    }
    // Takes the move as a member pointer so one table can cover all four buttons. The clock runs
    // on for a second before the offset is read, so that a scroll spread over time has ended.
    double offsetAfter(VLNPrintViewController& preview, double start, void (VLNPrintViewController::*move)()) {
        preview.pWebView->scrollView()->setContentOffset({0, start});
        (preview.*move)();
        driver().advanceBy(1.0);
        return preview.pWebView->scrollView()->contentOffset().y;
    }
};

TEST_F(PreviewPagesTest, CurrentPageRoundsHalvesUp) {
    auto preview = previewWithPages(3, 1000, 500);
    struct Case { double offset; ns::Integer page; };
    // The page is the offset divided by the page height, rounded, plus one: 1400 / 1000 rounds to
    // 1 and gives page 2, while 1500 / 1000 is a half, rounds up to 2 and gives page 3.
    for (const Case& c : {Case{0, 1}, Case{499, 1}, Case{1400, 2}, Case{1500, 3}, Case{2000, 3}}) {
        SCOPED_TRACE(c.offset);
        preview->pWebView->scrollView()->setContentOffset({0, c.offset});
        EXPECT_EQ(preview->getPreviewCurrentPage(), c.page);
    }
    EXPECT_DOUBLE_EQ(preview->getPreviewPageHeight(), 1000);
    // Without pages a page is the view's height.
    preview->pPageCount = 0;
    EXPECT_DOUBLE_EQ(preview->getPreviewPageHeight(), 500);
}

TEST_F(PreviewPagesTest, PageButtonsMoveByTheirRules) {
    auto preview = previewWithPages(3, 1000, 500);
    using Move = void (VLNPrintViewController::*)();
    struct Case { const char* name; double frameHeight; double start; Move move; double expected; };
    // Page tops lie at 0, 1000 and 2000. Going back from 1010 is near enough to the top of page 2
    // to reach page 1, while from 1300 it only returns to 1000. The bottom is content height less
    // view height: 3000 - 500 = 2500, or 3000 - 1200 = 1800 for the tall view.
    const Case cases[] = {
        {"PreviousJustBelowTopGoesBack", 500, 1010, &VLNPrintViewController::scrollPreviewToPrevious, 0},
        {"PreviousFurtherDownGoesToTop", 500, 1300, &VLNPrintViewController::scrollPreviewToPrevious, 1000},
        {"PreviousOnFirstPage", 500, 200, &VLNPrintViewController::scrollPreviewToPrevious, 0},
        {"NextFromFirst", 500, 0, &VLNPrintViewController::scrollPreviewToNext, 1000},
        {"NextOnLastStays", 500, 2000, &VLNPrintViewController::scrollPreviewToNext, 2000},
        {"Top", 500, 2200, &VLNPrintViewController::scrollPreviewToTop, 0},
        {"BottomIsTheEndOfTheContent", 500, 0, &VLNPrintViewController::scrollPreviewToBottom, 2500},
        // A view taller than a page: the end lies above the last page's top.
        {"BottomAboveTheLastTop", 1200, 0, &VLNPrintViewController::scrollPreviewToBottom, 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frame and content size are set before the start offset, because the furthest offset
        // depends on both and the frame height differs between cases.
        preview->pWebView->setFrame({{0, 0}, {375, c.frameHeight}});
        preview->pWebView->scrollView()->setContentSize({375, 3000});
        EXPECT_DOUBLE_EQ(offsetAfter(*preview, c.start, c.move), c.expected);
    }
}

TEST_F(PreviewPagesTest, PageRangeLineFollowsTheMode) {
    auto preview = previewWithPages(3, 1000, 500);
    preview->pPageRangeDisplay = std::make_shared<ui::Label>();
    preview->pPrintOptions = VLNPrintOptions::newInstance();
    // One page height down, so the current page is 2.
    preview->pWebView->scrollView()->setContentOffset({0, 1000});
    auto& options = *preview->pPrintOptions;
    options.setCurrentPageCount(3);
    struct Case { ns::UInteger mode; ns::Range range; std::string line; };
    // A range of (2, 2) starts at page 2 and has two pages, hence 2-3. A length of 0 stands for no
    // limit and is shown with the document's 3 pages. The unknown mode 7 must clear the line,
    // which still holds the text of the case before.
    const Case cases[] = {
        {VLNPrintPageRangeModeAll, {1, 0}, "All pages"},
        {VLNPrintPageRangeModeCurrentPage, {1, 0}, "Current page: 2"},
        {VLNPrintPageRangeModeCustom, {2, 2}, "Pages: 2-3"},
        {VLNPrintPageRangeModeCustom, {1, 0}, "Pages: 1-3"},  // the whole document
        {7, {1, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        options.setPageRangeMode(c.mode);
        options.setPageRangeCustom(c.range);
        preview->updatePageRangeDisplay();
        EXPECT_EQ(preview->pPageRangeDisplay->text().value_or(u"").UTF8String(), c.line);
    }
}

TEST_F(PreviewPagesTest, CharactersPerLineOfTheEditor) {
    struct Case { double textArea; double digits; float expected; };
    // An editor 320 wide with insets 8 and 8 leaves 294 points of text.
    for (const Case& c : {Case{294, 70, 42}, Case{294, 300, 10}, Case{294, 0, 10}, Case{-40, 70, 10}, Case{5000, 10, 140}}) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(VLNPrintViewController::charactersPerLineForEditorWidth(c.textArea, c.digits), c.expected);
    }
}

TEST_F(PreviewPagesTest, RenderingNothingFinishesWithoutAPDF) {
    // No editor: nothing to render, so the action button hands no PDF.
    auto preview = std::make_shared<VLNPrintViewController>();
    int finishes = 0;
    // Starts as true so that false can only come from the callback having seen no PDF.
    bool gotPDF = true;
    preview->setDidFinishCallback([&](VLNPrintViewController& screen) {
        ++finishes;
        gotPDF = screen.pPDFData != nullptr;
    });
    showRoot(preview);
    EXPECT_EQ(preview->pPageCount, 0u);
    EXPECT_FALSE(preview->pPDFData);
    ASSERT_TRUE(driver().tap(driver().findViewByAccessibilityIdentifier(u"action")));
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(gotPDF);
}

TEST_F(PreviewPagesTest, LoadedPDFGetsClearBackgroundsHalfASecondLater) {
    auto preview = previewWithPages(1, 700, 500);
    showRoot(preview);
    // Keeps the web view alive and reachable after the outlet is cleared further down.
    auto web = preview->pWebView;
    // Black differs from the expected clear colour, so the later comparison proves that the
    // background was changed.
    web->setBackgroundColor(ui::Color::blackColor());
    // Called directly, as the web view would on finishing a load, so the delay is measured from
    // this moment. The checks at 0.4 and 0.6 seconds enclose the half second.
    preview->webViewDidFinishLoad(*web);
    EXPECT_TRUE(web->isHidden());
    driver().advanceBy(0.4);
    EXPECT_TRUE(web->isHidden());
    driver().advanceBy(0.2);
    EXPECT_FALSE(web->isHidden());
    for (const ui::ViewPtr& view : {ui::ViewPtr(web), ui::ViewPtr(web->scrollView())}) {
        ASSERT_TRUE(view->backgroundColor());
        EXPECT_TRUE(view->backgroundColor()->isEqualToColor(*ui::Color::clearColor()));
    }

    // Without the outlet the pass waits 0.025 s a try, 80 tries at most.
    preview->pWebView = nullptr;
    preview->removeBlackBordersOnWebView(0);
    driver().advanceBy(1.0);
    // Each try queues at most the next one, so a single request waits halfway through. 80 tries of
    // 0.025 s last 2.0 s, and by 2.1 s in total nothing may be pending.
    EXPECT_EQ(ns::RunLoop::main().pendingPerformRequestCount(preview, ns::String(u"removeBlackBordersOnWebView:")), 1);
    driver().advanceBy(1.1);
    EXPECT_EQ(ns::RunLoop::main().pendingPerformRequestCount(preview), 0);
}

// The preview as the share menu pushes it for a text page.
class PrintPreviewTest : public ShareTest {
protected:
    // Null when the menu did not bring up a preview, so callers assert the result first. The mode
    // must be set before the push, and the web view's pending loads are completed by hand so that
    // tests start with a loaded page.
    VLNPrintViewControllerPtr pushPreview(const std::string& bytes, ns::UInteger mode = VLNPrintActionModePrint) {
        presentMenu(open(bytes, "Letter.txt"));
        menu->pPDFCreatorMode = mode;
        menu->pushPrintViewController();
        settle();
        auto preview = std::dynamic_pointer_cast<VLNPrintViewController>(navigation->topViewController());
        if (preview && preview->pWebView) wk::WebViewDriver::finishPendingLoads(*preview->pWebView);
        return preview;
    }
    bool tapNamed(const char16_t* name) {
        bool tapped = driver().tap(driver().findViewByAccessibilityIdentifier(name));
        settle();
        return tapped;
    }
    // A void function because ASSERT macros return without a value; tapNamed returns a bool
    // instead, so tests can assert it themselves.
    void openOptions() { ASSERT_TRUE(tapNamed(u"options")); }
    // Goes back by popping, which keeps the preview on the stack, unlike the cancel button, which
    // leaves the preview too.
    void closeOptions() {
        navigation->popViewControllerAnimated(true);
        settle();
    }
    std::shared_ptr<svc::PrintInteractionController> printer() { return svc::PrintInteractionController::sharedPrintController(); }
    std::string scratch() { return ns::Sandbox::temporaryPath().UTF8String(); }
};

TEST_F(PrintPreviewTest, FirstPreviewUsesTheMarginTheOptionsScreenShows) {
    auto preview = pushPreview("Words at the left edge.");
    ASSERT_TRUE(preview && preview->pPDFData);
    EXPECT_EQ(preview->renderingCount(), 1);
    // Nothing stored: the screen shows margin 25, so the text starts at
    // 612 / 100 * 25 / 2 = 76.5 points, not at the 61.2 of margin 20.
    formats_testing::PdfReader reader(*preview->pPDFData, scratch());
    auto words = reader.words();
    ASSERT_FALSE(words.empty());
    // The tolerance of one point absorbs small differences in the glyph box but is far too narrow
    // to accept 61.2.
    EXPECT_NEAR(words.front().xMin, 76.5, 1.0);
}

TEST_F(PrintPreviewTest, CurrentPageModeMakesOnePageWithThePreviewsFooter) {
    auto preview = pushPreview(longText(120));
    ASSERT_TRUE(preview);
    ASSERT_GE(preview->pPageCount, 3u);
    const std::string total = std::to_string(preview->pPageCount);
    // The web view stacks the pages at its width.
    EXPECT_GT(preview->pWebView->scrollView()->contentSize().height, 0);
    // An offset of one page height brings page 2 to the top, which the current page mode then
    // picks.
    preview->pWebView->scrollView()->setContentOffset({0, preview->getPreviewPageHeight()});
    preview->pPrintOptions->setPageRangeMode(VLNPrintPageRangeModeCurrentPage);
    preview->updatePageRangeDisplay();
    EXPECT_EQ(preview->pPageRangeDisplay->text().value_or(u"").UTF8String(), "Current page: 2");
    // Filled inside the callback, since the screen has let go of its data by the time the tap
    // returns.
    std::optional<ns::Data> handed;
    preview->setDidFinishCallback([&](VLNPrintViewController& screen) {
        if (screen.pPDFData) handed = *screen.pPDFData;
    });
    ASSERT_TRUE(tapNamed(u"action"));
    ASSERT_TRUE(handed);
    formats_testing::PdfReader reader(*handed, scratch());
    EXPECT_EQ(reader.pageCount(), 1);
    // The PDF has one page, but its footer must keep the number and total of the full preview.
    // White space is collapsed because the extracted text may break or space the footer
    // differently.
    EXPECT_NE(formats_testing::collapseWhiteSpace(reader.text()).find("- 2 / " + total + " -"), std::string::npos);
    // The screen drops its data after the callback.
    EXPECT_FALSE(preview->pPDFData);
    EXPECT_FALSE(preview->pText);
}

TEST_F(PrintPreviewTest, OnlyLayoutChangesRenderAgain) {
    auto preview = pushPreview(longText(40));
    ASSERT_TRUE(preview);
    openOptions();
    ASSERT_TRUE(driver().tapSegment(std::dynamic_pointer_cast<ui::SegmentedControl>(driver().findViewByAccessibilityIdentifier(u"pageRange")),
                                    VLNPrintPageRangeModeCustom));
    closeOptions();
    EXPECT_EQ(navigation->topViewController(), preview);
    // Choosing a page range is saved but leaves the layout alone, so the first rendering is still
    // the only one.
    EXPECT_EQ(preview->renderingCount(), 1);
    EXPECT_EQ(preview->pPrintOptions->getPageRangeMode(), static_cast<ns::UInteger>(VLNPrintPageRangeModeCustom));

    // The controls are looked up when a change runs, not when the table is built, because they are
    // on the options screen, which is opened anew for each change.
    struct Change { const char* name; std::function<bool()> make; };
    const Change changes[] = {
        {"Margin", [&] { return driver().slide(std::dynamic_pointer_cast<ui::Slider>(driver().findViewByAccessibilityIdentifier(u"margin")), 40); }},
        {"PageNumbers", [&] { return driver().tap(driver().findViewByAccessibilityIdentifier(u"pageNumbers")); }},
        {"CharactersPerLine", [&] { return driver().slide(std::dynamic_pointer_cast<ui::Slider>(driver().findViewByAccessibilityIdentifier(u"charsPerLine")), 90); }},
    };
    int expected = 1;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        openOptions();
        ASSERT_TRUE(change.make());
        closeOptions();
        // Exactly one more rendering for each change: the count goes from 1 to 2, 3 and 4. A
        // higher number would mean that opening or closing the screen rendered as well.
        EXPECT_EQ(preview->renderingCount(), ++expected);
        ASSERT_TRUE(preview->pPDFData);
    }
    // The changes were stored.
    VLNPrintOptions stored;
    stored.loadPrintOptions();
    EXPECT_EQ(stored.getMargin(), 40u);
    EXPECT_EQ(stored.getPagePageWidth(), 90u);
    // Sliding the line length switched the adaptation off, so the chosen 90 stands.
    EXPECT_FALSE(stored.getAdaptToEditor());
}

TEST_F(PrintPreviewTest, RotationSwitchesTheInterfaceWithoutRendering) {
    auto preview = pushPreview(longText(10));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pLoadedViewType, VLNPrintViewTypePortrait);
    auto portraitWeb = preview->pWebView;
    // Passes a size wider than it is high, which is what selects the landscape interface.
    preview->viewWillTransitionToSize({667, 375});
    EXPECT_EQ(preview->pLoadedViewType, VLNPrintViewTypeLandscape);
    EXPECT_NE(preview->pWebView, portraitWeb);
    // The landscape interface has its own web view, so the load has to be finished again before
    // its document is checked. The rendering count stays at 1 because the PDF already made is
    // shown there.
    wk::WebViewDriver::finishPendingLoads(*preview->pWebView);
    EXPECT_EQ(preview->renderingCount(), 1);
    EXPECT_TRUE(preview->pWebView->document());
    // The buttons of every interface carry their tags.
    for (ns::Integer tag : {100, 101, 102, 103}) EXPECT_TRUE(preview->view()->viewWithTag(tag));
}

TEST_F(PrintPreviewTest, OpeningTheOptionsAdaptsTheLineLengthToTheEditor) {
    auto preview = pushPreview(longText(3));
    ASSERT_TRUE(preview);
    openOptions();
    auto screen = std::dynamic_pointer_cast<VLNPrintOptionsViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    // The value depends on the fonts and the editor's width, so the test checks only the limits 10
    // and 140 and that the same number was saved.
    const float editor = screen->pCharsPerLineSlider->value();
    EXPECT_GE(editor, 10);
    EXPECT_LE(editor, 140);
    VLNPrintOptions stored;
    stored.loadPrintOptions();
    EXPECT_TRUE(stored.getAdaptToEditor());
    EXPECT_EQ(stored.getPagePageWidth(), static_cast<ns::UInteger>(editor));
}

TEST_F(PrintPreviewTest, CancelOnTheOptionsScreenEndsTheFlow) {
    // Save mode, so that the empty panel list below shows that cancelling did not go on to save.
    auto preview = pushPreview(longText(3), VLNPrintActionModeSave);
    ASSERT_TRUE(preview);
    openOptions();
    ASSERT_TRUE(tapNamed(u"cancel"));
    // Cancel on the options screen leaves the preview as well and lands on the menu, with the PDF
    // dropped by both the menu and the preview.
    EXPECT_EQ(navigation->topViewController(), menu);
    EXPECT_TRUE(panels->opened.empty());
    EXPECT_FALSE(menu->pPDFDataRetain);
    EXPECT_FALSE(preview->pPDFData);
}

TEST_F(PrintPreviewTest, BrokenStoredOptionsAreReadThroughTheirCorrections) {
    // Here the mode is text rather than an unknown number, and the range begins at page 9 of a
    // document whose stored page count is 0.
    ns::Dictionary broken;
    broken[cPDFPara_PageWidthKey] = ns::String(u"wide");
    broken[cPDFPara_PageMargin] = -5;
    broken[cPDFCurrent_PageCount] = 0;
    broken[cPDFCurrent_PageRangeMode] = ns::String(u"custom");
    broken[cPDFCurrent_PageRangeLocation] = 9;
    broken[cPDFCurrent_PageRangeLength] = 4;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Stored before the preview is pushed, so the very first rendering has to cope with these
    // values.
    defaults->setObject_forKey(broken, cVLN_Settings_PrintOptions);
    auto preview = pushPreview(longText(20));
    ASSERT_TRUE(preview && preview->pPDFData);
    openOptions();
    auto screen = std::dynamic_pointer_cast<VLNPrintOptionsViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    // The exact corrections matter less here than the limits: the margin must fit its slider, 0 to
    // 50, and the stop stepper must allow at least page 1.
    EXPECT_GE(screen->pMarginSlider->value(), 0);
    EXPECT_LE(screen->pMarginSlider->value(), 50);
    EXPECT_GE(screen->pPageRangeStopStepper->maximumValue(), 1);
    closeOptions();
    // The broken range must not block the action: in print mode the tap has to get as far as the
    // print sheet.
    ASSERT_TRUE(tapNamed(u"action"));
    // The PDF went to the print sheet.
    settle();
    EXPECT_TRUE(printer()->isPresented());
}

}  // namespace
