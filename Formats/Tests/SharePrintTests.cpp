/*
 * Plays a user who prints from the share menu and checks what reaches the shared print controller.
 * A text page goes from the menu to a preview, whose action button returns to the menu and hands
 * on a PDF, while a picture's bytes go to the print sheet without a preview. The menu holds a text
 * page's PDF in pPDFDataRetain while the sheet is open, so that field is checked before and after
 * a job ends. Order matters: present the menu, act, let the driver settle, then look at the
 * screens.
 */
#include "Formats/Print/VLNPrintViewController.hpp"
#include "Formats/Tests/ShareTestSupport.hpp"

#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Services/Controllers/PrintInteractionController.hpp"
#include "Platform/Services/MailOutbox.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/Web/WebViewDriver.hpp"

namespace {

// The eight bytes of the PNG signature, then plain text instead of image chunks. That is enough
// here: these bytes are accepted for printing, while the text in Fake.png below is not.
const std::string kPNG = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";

class SharePrintTest : public ShareTest {
protected:
    std::shared_ptr<svc::PrintInteractionController> printer() { return svc::PrintInteractionController::sharedPrintController(); }
    // Null unless the print preview is on top of the navigation stack, so a test can use it both
    // to reach the preview and to assert that it was pushed.
    VLNPrintViewControllerPtr preview() { return std::dynamic_pointer_cast<VLNPrintViewController>(navigation->topViewController()); }
    bool tapNamed(const char16_t* name) {
        const bool tapped = driver().tap(driver().findViewByAccessibilityIdentifier(name));
        settle();
        return tapped;
    }
};

TEST_F(SharePrintTest, TextPagePrintsThroughThePreviewWithoutASheetPageRange) {
    presentMenu(open("Dear reader,\nthis letter is printed.", "Letter.txt"));
    ASSERT_TRUE(tapRowTitled(u"VLN_Share_Print_Label"));
    settle();
    auto shown = preview();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pActionMode, static_cast<ns::UInteger>(VLNPrintActionModePrint));
    EXPECT_EQ(shown->pActionButton->currentTitle(), std::optional<ns::String>(ns::LocalizedString(u"VLN_Print_Btn_Print")));
    // Showing the preview must not start a job; the sheet may appear only after the action button
    // is tapped.
    EXPECT_FALSE(printer()->isPresented());
    ASSERT_TRUE(tapNamed(u"action"));
    EXPECT_EQ(navigation->topViewController(), menu);
    ASSERT_TRUE(printer()->isPresented());
    EXPECT_FALSE(printer()->showsPageRange());
    EXPECT_EQ(printer()->printInfo()->jobName.UTF8String(), "Letter.txt");
    ASSERT_TRUE(printer()->printingItem());
    // The PDF has to outlive the preview, which has already left the stack, so the menu holds it
    // until the job ends.
    EXPECT_TRUE(menu->pPDFDataRetain);
    ns::String spooled;
    ASSERT_TRUE(printer()->finishPrinting(&spooled));
    settle();
    // Printed: the PDF is released and the menu closes.
    EXPECT_FALSE(menu->pPDFDataRetain);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(spooled.pathExtension().UTF8String(), "pdf");
}

TEST_F(SharePrintTest, PicturePreviewPrintsAtOnceWithThePageRange) {
    presentMenuForPreview(previewPage("Scan.png", kPNG));
    ASSERT_TRUE(tapRowTitled(u"VLN_Share_Print_Label"));
    settle();
    EXPECT_EQ(navigation->topViewController(), menu);
    ASSERT_TRUE(printer()->isPresented());
    EXPECT_TRUE(printer()->showsPageRange());
    EXPECT_EQ(printer()->printInfo()->jobName.UTF8String(), "Scan.png");
    // The printing item equals the bytes of the file, so the picture is not turned into a PDF on
    // the way.
    EXPECT_EQ(printer()->printingItem(), ns::Data::fromString(kPNG));
    // A failed job is logged; the menu stays.
    ASSERT_TRUE(printer()->failPrinting(u"jammed"));
    settle();
    EXPECT_EQ(presenter->presentedViewController(), navigation);
}

TEST_F(SharePrintTest, FileThatIsNoPictureSpoolsNothing) {
    // Named like a picture, so the entry is offered, but the bytes are text.
    presentMenuForPreview(previewPage("Fake.png", "not a picture"));
    // Calls the menu directly instead of tapping the row, so the refusal checked below comes from
    // the print step itself.
    menu->printCurrentDocument();
    settle();
    EXPECT_FALSE(printer()->isPresented());
    EXPECT_EQ(presenter->presentedViewController(), navigation);
}

TEST_F(SharePrintTest, CancelledPreviewReturnsToTheMenu) {
    presentMenu(open("Hello", "Letter.txt"));
    menu->printCurrentDocument();
    settle();
    ASSERT_TRUE(preview());
    ASSERT_TRUE(tapNamed(u"cancel"));
    EXPECT_EQ(navigation->topViewController(), menu);
    EXPECT_FALSE(printer()->isPresented());
    // No job follows a cancelled preview that could release the PDF later, so the menu must not be
    // left holding one.
    EXPECT_FALSE(menu->pPDFDataRetain);
    EXPECT_EQ(presenter->presentedViewController(), navigation);
}

TEST_F(SharePrintTest, EachModeHandsThePDFToItsAction) {
    struct Case { const char* name; ns::UInteger mode; const char16_t* button; };
    const Case cases[] = {
        {"Print", VLNPrintActionModePrint, u"VLN_Print_Btn_Print"},
        {"Save", VLNPrintActionModeSave, u"VLN_Print_Btn_Save"},
        {"Mail", VLNPrintActionModeEmailAttachment, u"VLN_Print_Btn_Attachment"},
        {"OpenIn", VLNPrintActionModeOpenInApp, u"VLN_Print_Btn_OpenInApp"},
        {"Message", VLNPrintActionModeMessageAttachment, u"VLN_Print_Btn_Attachment"},
    };
    // An account is set up, so mail and messages take the PDF.
    ASSERT_TRUE(svc::MailOutbox::setUp());
    // Gives every round a file name of its own, Letter0.txt to Letter4.txt, so no round reuses an
    // earlier one's file.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presentMenu(open("Hello", "Letter" + std::to_string(round++) + ".txt"));
        // The mode goes in before the segue, because the preview it pushes already shows the
        // button title that belongs to the mode.
        menu->pPDFCreatorMode = c.mode;
        menu->performSegueWithIdentifier(cVLNSeguePushPrintViewController);
        settle();
        ASSERT_TRUE(preview());
        EXPECT_EQ(preview()->pActionButton->currentTitle(), std::optional<ns::String>(ns::LocalizedString(c.button)));
        // The list of opened panels is never emptied between rounds, so a new panel is recognized
        // by one more entry than before the tap.
        const std::size_t panelsBefore = panels->opened.size();
        ASSERT_TRUE(tapNamed(u"action"));
        // Holds when the preview was popped back to the menu, or when the presenter no longer
        // shows the navigation controller, which includes showing nothing.
        EXPECT_EQ(navigation->topViewController() == menu || presenter->presentedViewController() != navigation, true);
        switch (c.mode) {
        case VLNPrintActionModePrint:
            EXPECT_TRUE(printer()->isPresented());
            printer()->cancelPrinting();
            EXPECT_FALSE(menu->pPDFDataRetain);
            break;
        case VLNPrintActionModeSave:
            ASSERT_EQ(panels->opened.size(), panelsBefore + 1);
            EXPECT_EQ(panels->opened.back().request.extension.UTF8String(), "pdf");
            ASSERT_TRUE(panels->answerWithFile("Letter.pdf"));
            // The panel writes the file before answerWithFile returns, so it can be read without
            // settling. A PDF begins with these five bytes, which tells it from the letter's own
            // text.
            EXPECT_EQ(readFile("Letter.pdf").substr(0, 5), "%PDF-");
            break;
        default:
            // The mail, message and open-in actions show their screen (or their
            // alert) over the menu.
            EXPECT_TRUE(driver().topAlert() || menu->presentedViewController() || navigation->presentedViewController());
            break;
        }
        // Alerts go first, since they lie over the menu, and the loop covers one alert leading to
        // another. The menu is then dismissed without animation, so the next round presents from
        // an empty presenter.
        while (driver().topAlert()) {
            driver().tapAlertButton(0);
            settle();
        }
        if (presenter->presentedViewController()) presenter->dismissViewControllerAnimated_completion(false, nullptr);
        settle();
    }
}

TEST_F(SharePrintTest, OnAPadTheSheetReplacesThePopoverAtTheShareButton) {
    useProfile(ui::DeviceProfile::tablet());
    presentMenu(open("Hello", "Letter.txt"));
    auto popover = std::make_shared<ui::PopoverController>(navigation);
    auto shareButton = std::make_shared<ui::BarButtonItem>();
    menu->pPopoverController = popover;
    menu->pPopoverControllerButtonItem = shareButton;
    menu->printCurrentDocument();
    settle();
    ASSERT_TRUE(tapNamed(u"action"));
    // The popover is closed through the host, once, and the sheet then hangs from the button the
    // menu was given for that popover.
    EXPECT_EQ(host->popoverCloses, 1);
    ASSERT_TRUE(printer()->isPresented());
    EXPECT_EQ(printer()->anchorItem(), shareButton);
    EXPECT_TRUE(printer()->wasPresentedAnimated());
}

TEST_F(SharePrintTest, PrintingOffDisablesTheEntry) {
    svc::PrintInteractionController::setPrintingAvailable(false);
    presentMenu(open("Hello", "Letter.txt"));
    // With printing off the row stays in the table; only its detail text tells the user that
    // printing is not ready.
    auto cell = rowTitled(u"VLN_Share_Print_Label");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->detailTextLabel()->text().value_or(u"").UTF8String(), text(u"VLN_Share_Print_NotReady"));
}

TEST_F(SharePrintTest, JobNameOfAnUnlinkedTextIsItsShortenedHeading) {
    presentMenu(open("A heading that runs on for more than thirty characters\nBody text."));
    auto storage = menu->pTextView->textStorage();
    auto base = menu->pTextView->getBaseFont();
    ASSERT_TRUE(base);
    // Only the first ten characters, "A heading ", are enlarged. The job name checked below runs
    // past them, so the enlarged range does not limit it.
    storage->addAttribute_value_range(ns::FontAttributeName, base->fontWithSize(base->pointSize() + 8), {0, 10});
    ASSERT_TRUE(menu->printData_showPageRange(ns::Data::fromString("%PDF-1.4\n%%EOF\n"), false));
    // The first 27 characters of the line, with the space after "for", plus three dots make 30.
    EXPECT_EQ(printer()->printInfo()->jobName.UTF8String(), "A heading that runs on for ...");
    printer()->cancelPrinting();
}

}  // namespace
