// The preview page: the loading rules by kind of document, the request
// filter, books (N + 1 loads, the wait alert, failures, the golden page and
// the refusal of chapters outside the book), thumbnails and the reload after
// the linked file changed.
#include "Editor/Pages/Tests/PreviewFixture.hpp"

#include "Formats/Converters/NYXTextConverter.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Device.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarViewController.hpp"

#include <cmath>

namespace {

// Each test builds a page, lets its loads run and then reads the flags and the document of its web
// view. The helpers that write files, show a page and run pending loads are inherited, so the
// class adds only what the page tests share.
class PreviewPageTest : public PreviewTest {
protected:
    // Reduces the page's flags to one word that a case table can compare. Failure is asked first,
    // so a page that still carries a kind flag after a failed attempt counts as failed.
    std::string kindOf(const VLNWebKitDocumentViewController& previewed) {
        if (previewed.pFailedToPreviewDocument) return "failed";
        if (previewed.pIsPDF) return "pdf";
        if (previewed.pIsEPUB) return "epub";
        if (previewed.pIsMultimediaFile) return "media";
        if (previewed.pIsOtherLocalRes) {
            auto web = previewed.pageWebView();
            auto shown = web ? web->document() : nullptr;
            // Image files share the flag of other local files, so the shown document tells them
            // apart: a picture sits in an img element of a page at about:blank, while a local HTML
            // file with pictures of its own keeps its file address and stays "local".
            if (shown && !shown->elementsByTagName("img").empty() && shown->url()->absoluteString() == u"about:blank") return "image";
            return "local";
        }
        return "none";
    }
    // Holds a header, a catalog, a page tree and one empty page, with no cross-reference table.
    // The tests use it for the kind it is recognised as, not for what it draws.
    static std::string minimalPDF() {
        return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
               "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
               "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\n"
               "trailer << /Root 1 0 R >>\n%%EOF\n";
    }
};

TEST_F(PreviewPageTest, TheLoadingRulesGoByKindOfDocument) {
    const struct {
        std::string file;
        std::string bytes;
        // Handed to previewPage as its last argument. The same .epub name would lead to the book
        // path when linked, which is why the book row needs false here.
        bool linked;
        std::string kind;
    } cases[] = {
        {"doc.pdf", minimalPDF(), true, "pdf"},
        // The bytes decide, not the extension's spelling.
        {"DOC.PDF", minimalPDF(), true, "pdf"},
        {"song.MP3", "ID3", true, "media"},
        {"clip.mov", "moov", false, "media"},
        {"pic.png", "\x89PNG", true, "image"},
        {"page.html", "<p>hello</p>", true, "local"},
        // A book without a storage file loads as a local file.
        {"copy.epub", "PK", false, "local"},
    };
    // Whatever the kind, the content must end up in a visible web view and not in the document
    // view. Each page leaves its superview before the next case, so the cases don't stack up on
    // screen.
    for (const auto& each : cases) {
        auto previewed = showPreview(previewPage(each.file, each.bytes, each.linked));
        EXPECT_EQ(kindOf(*previewed), each.kind) << each.file;
        EXPECT_FALSE(previewed->pUseDocumentView) << each.file;
        EXPECT_TRUE(previewed->webView()) << each.file;
        EXPECT_FALSE(previewed->pageWebView()->isHidden()) << each.file;
        previewed->view()->removeFromSuperview();
    }
}

// Names that lie about the bytes: the format table decides the page, as it
// does for the import and every command.
TEST_F(PreviewPageTest, APageGoesByTheBytesWhenTheExtensionLies) {
    // No column for linking here, because the loop links every file; the name and the bytes are
    // then the only things that vary.
    const struct {
        std::string file;
        std::string bytes;
        std::string kind;
    } cases[] = {
        {"report.txt", minimalPDF(), "pdf"},
        // No PDF: its local copy is tried, which the web view cannot show, so the info panel takes the page.
        {"notes.pdf", "<p>not a PDF at all</p>", "failed"},
        {"scan.bin", minimalPDF(), "pdf"},
    };
    for (const auto& each : cases) {
        auto previewed = showPreview(previewPage(each.file, each.bytes, true));
        EXPECT_EQ(kindOf(*previewed), each.kind) << each.file;
        previewed->view()->removeFromSuperview();
    }
    // A book in an archive named as a zip is still a book.
    writeBook("book.epub", {"<p>one</p>"});
    // Moving a finished book keeps its bytes and changes only the name. The assertion ends the
    // test if the move fails, since the page below would otherwise be tried on a path with no
    // file.
    ASSERT_TRUE(ns::FileManager::defaultManager().moveItemAtPath_toPath_error(documents("book.epub"), documents("shelf.zip"), nullptr));
    auto book = showPreview(previewPageFor("shelf.zip"));
    EXPECT_TRUE(book->pIsEPUB);
    EXPECT_FALSE(book->pFailedToPreviewDocument);
}

TEST_F(PreviewPageTest, MediaAndImagePagesEscapeTheAddress) {
    // The name tries to close an attribute and a tag. Its slash is also a path separator, so the
    // file is "script>.mp3" in a folder named "odd\"><script>x<", and the expected address keeps
    // that one slash while the quote and the angle brackets become %22, %3C and %3E.
    auto previewed = showPreview(previewPage("odd\"><script>x</script>.mp3", "ID3", true));
    ASSERT_TRUE(previewed->pIsMultimediaFile);
    auto shown = previewed->pageWebView()->document();
    ASSERT_TRUE(shown);
    // If the name had reached the markup unescaped, the parser would have found a script element
    // here. The single resource checked next shows that the address also stayed in one piece.
    EXPECT_TRUE(shown->elementsByTagName("script").empty());
    ASSERT_EQ(shown->resources().size(), 1u);
    EXPECT_NE(shown->resources()[0].source.find("odd%22%3E%3Cscript%3Ex%3C/script%3E.mp3"), std::string::npos)
        << shown->resources()[0].source;
    EXPECT_TRUE(previewed->pScrollbarViewController->pScrollbarHidden());
}

// The page asks for three frames: a neighbour in its own folder, a file one level up in another
// folder, and a network page. The first is the only one that may load.
TEST_F(PreviewPageTest, WhileLoadingOnlyTheDocumentsFolderIsReached) {
    writeFile("elsewhere/secret.html", "<p>secret</p>");
    writeFile("site/part.html", "<p>part</p>");
    auto previewed = showPreview(previewPage("site/page.html",
                                        "<iframe src=\"part.html\"></iframe><iframe src=\"../elsewhere/secret.html\"></iframe>"
                                        "<iframe src=\"https://example.com/x.html\"></iframe><script>document.write('x')</script>"));
    auto shown = previewed->pageWebView()->document();
    ASSERT_TRUE(shown);
    // Asserted and not just expected, because the next line reads the first frame and would run
    // past the end of an empty list.
    ASSERT_EQ(shown->frames().size(), 1u);
    EXPECT_EQ(shown->frames()[0].second->url()->lastPathComponent(), ns::String("part.html"));
    // A refused frame must not count as a failure of the page around it, or one stray link would
    // replace a readable document with the info panel.
    EXPECT_FALSE(previewed->pFailedToPreviewDocument);
}

TEST_F(PreviewPageTest, ABookFitsOnlyAfterThePageAndEveryChapterLoaded) {
    auto stored = bookPage("book.epub", {"<p>one</p>", "<p id=\"two\">two</p>", "<p>three</p>"});
    std::vector<std::string> finishes;
    // The last argument leaves the loads pending, so the chapter count and the wait alert can be
    // checked in their starting state. The call to settle() below then runs the loads to their
    // end.
    auto previewed = showPreview(stored, true, false);
    ASSERT_TRUE(previewed->pIsEPUB);
    EXPECT_EQ(previewed->pWebViewIframeCount, 3u);
    EXPECT_EQ(newestAlertTitle(), ns::LocalizedString(u"VLN_View_Title").UTF8String());
    ASSERT_TRUE(previewed->pProgessAlert);
    settle();
    // The counter starts at the number of chapters and must be back at zero when all loads are
    // done; the alert is released by then too.
    EXPECT_EQ(previewed->pWebViewIframeCount, 0u);
    EXPECT_FALSE(previewed->pProgessAlert);
    ASSERT_TRUE(previewed->pLastBookFit);
    // The fitted width is the view's width less the phone margin of 44, so a view 390 wide gives
    // 346. The second value is the type size in pixels, held as text.
    EXPECT_EQ(previewed->pLastBookFit->first, previewed->view()->bounds().size.width - 44);
    EXPECT_EQ(previewed->pLastBookFit->second, ns::String("16"));
    // One fit, on the last of the four loads, through the native function.
    EXPECT_EQ(previewed->pBookFitCount, 1u);
    // Fitting must leave no script behind in the web view's record, which shows that the chapters
    // were changed without running JavaScript.
    EXPECT_TRUE(previewed->pageWebView()->recordedScripts().empty());
    EXPECT_EQ(previewed->pageWebView()->document()->frames().size(), 3u);
    // The page is written at the book folder's root and holds no script.
    const ns::String written = previewed->pBook->pLocationFolder.stringByAppendingPathComponent(
        previewed->pBook->pUniqueTempFoldername.stringByAppendingString(u".html"));
    // Every chapter kept on the page lies below the book folder, so a page at that folder's root
    // has them all within the folder it may read from.
    EXPECT_EQ(previewed->pageWebView()->request()->URL()->path(), written);
    EXPECT_TRUE(previewed->pageWebView()->document()->elementsByTagName("script").empty());
    // The native page function finds a chapter's element.
    const ns::String anchor = ns::String(previewed->pBook->pChapterFiles[1]).lastPathComponent();
    // A chapter is addressed by the last component of its file path, the same text the page writes
    // into the name of the link before each frame. The answer is the text YES or NO, not a
    // boolean.
    EXPECT_EQ(previewed->jumpToAnchor(anchor, ns::String("two")), ns::String("YES"));
    // The id is only compared with the ids in the chapter, so quotes and script text in it simply
    // match nothing.
    EXPECT_EQ(previewed->jumpToAnchor(anchor, ns::String("x');alert(1);('")), ns::String("NO"));
}

TEST_F(PreviewPageTest, TheWaitAlertShowsOnlyForTheCurrentPageAndCancelDoesNotStopTheBook) {
    // The list of shown alerts is shared between pages, so the test compares with the count taken
    // before and doesn't expect an empty list.
    const auto shownBefore = NYXAlertView::getShownAlertViewsList().size();
    // The second argument shows the page without making it the current one. Its book still loads
    // without failing, but it must not put an alert over the page the user is looking at.
    auto background = showPreview(bookPage("a.epub", {"<p>a</p>"}), false);
    EXPECT_EQ(NYXAlertView::getShownAlertViewsList().size(), shownBefore);
    EXPECT_FALSE(background->pProgessAlert);
    EXPECT_FALSE(background->pFailedToPreviewDocument);
    background->view()->removeFromSuperview();

    auto previewed = showPreview(bookPage("b.epub", {"<p>a</p>", "<p>b</p>"}), true, false);
    ASSERT_TRUE(previewed->pProgessAlert);
    // Cancel before the loads ran.
    previewed->pProgessAlert->dismissWithClickedButtonIndex_animated(0, false);
    // The loads run only now, after the cancel. The counter still reaches zero and the fit still
    // happens, so cancelling closes the alert and nothing more.
    settle();
    EXPECT_FALSE(previewed->pProgessAlert);
    const auto lines = log().lines();
    // The search compares whole log lines, so any change to the wording of this message breaks the
    // test.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "User cancelled View_WaitMessage dialog!"), lines.end());
    EXPECT_EQ(previewed->pWebViewIframeCount, 0u);
    EXPECT_FALSE(previewed->pFailedToPreviewDocument);
    EXPECT_TRUE(previewed->pLastBookFit);
}

TEST_F(PreviewPageTest, BooksThatCannotBeShownEndOnTheInfoPanel) {
    // A broken file, and a book whose chapter file is missing from its folder.
    writeFile("broken.epub", "PK\x03\x04 not a zip");
    auto broken = showPreview(previewPageFor("broken.epub"));
    EXPECT_TRUE(broken->pFailedToPreviewDocument);
    // A book that can't be opened leaves no web view at all. The info panel is visible in its
    // place, the scrollbar is hidden and there is nothing to draw a thumbnail from.
    EXPECT_FALSE(broken->webView());
    EXPECT_FALSE(broken->pDocumentInfoViewController->view()->isHidden());
    EXPECT_TRUE(broken->pScrollbarViewController->pScrollbarHidden());
    EXPECT_FALSE(broken->createThumbImage());
    broken->view()->removeFromSuperview();

    // The second chapter's file goes missing right after the book was unpacked.
    VLNPreviewBookReading::registerReader(
        [](const ns::String& path, ns::ErrorPtr*) -> VLNPreviewBookPtr {
            // Does the real unpacking and copies the folder, its unique name and the chapter paths
            // into the preview's own book type, so only the deletion below differs from a sound
            // book.
            auto epub = VLNEpub::ePubWithFile_andErrorHandling(path, nullptr);
            if (!epub) return nullptr;
            auto book = std::make_shared<VLNPreviewBook>();
            book->pLocationFolder = epub->pLocationFolder();
            book->pUniqueTempFoldername = epub->pUniqueTempFoldername();
            for (const auto& chapter : epub->itemWithType(VLNEpubItemTypeChapter)) book->pChapterFiles.push_back(chapter->pFilename());
            // The path stays in the chapter list while its file is gone, so the failure comes when
            // the frame loads and not when the book is opened. The access with at() needs a book
            // of at least two chapters.
            ns::FileManager::defaultManager().removeItemAtPath_error(book->pChapterFiles.at(1), nullptr);
            return book;
        },
        [] { return NYXTextConverter::getHTML4(ns::AttributedString()); });
    showPreview(bookPage("gap.epub", {"<p>a</p>", "<p>b</p>"}));
    // The first chapter is intact, yet one missing chapter is enough to fail the whole book.
    EXPECT_TRUE(preview->pFailedToPreviewDocument);
    EXPECT_FALSE(preview->pDocumentInfoViewController->view()->isHidden());
}

TEST_F(PreviewPageTest, TheBookPageIsEscapedAndKeepsChaptersInsideTheBook) {
    // The paths are only text here: no folder or file is created, because building the page works
    // on the names alone.
    const std::string folder = sandboxHome() + "/tmp/openEpubs/book-1";
    // The second chapter climbs three levels from OEBPS and ends at tmp/escape.html, outside
    // book-1. Its text still begins with the book folder, so a plain prefix comparison would let
    // it through; the path has to be resolved first.
    VLNPreviewBook book{ns::String(folder), u"book-1",
                        {ns::String(folder + "/OEBPS/a\"b<c>'.html"), ns::String(folder + "/OEBPS/../../../escape.html"),
                         ns::String(folder + "/OEBPS/two.html")}};
    // This is the empty page the chapters are put into. Comparing it with the expected text shows
    // the changes: the Generator line gives way to a viewport line, and the body gains a scrolling
    // style.
    const ns::String empty =
        u"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n<html>\n<head>\n"
        u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
        u"<meta name=\"Generator\" content=\"Cocoa HTML Writer\">\n</head>\n<body>\n</body>\n</html>\n";
    std::vector<ns::String> kept;
    auto html = VLNWebKitDocumentViewController::bookPageHTML(empty, book, &kept);
    ASSERT_TRUE(html);
    // One file name is escaped in two ways: as HTML entities in the link's name, and as percent
    // codes in the frame's address, where the apostrophe alone remains for an entity. Frame
    // numbers count the chapters kept, so the third chapter becomes iFrame2 and the refused one
    // leaves no gap.
    const std::string expected =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n<html>\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=yes\" />\n"
        "</head>\n<body style=\"overflow:scroll;\">\n\n"
        "<a data-iframename=\"iFrame1\" name=\"a&quot;b&lt;c&gt;&#39;.html\"></a>"
        "<iframe id=\"iFrame1\" style=\"display:block;max-width:100% !important;width:auto !important; border:none;\" src=\"file://" +
        folder + "/OEBPS/a%22b%3Cc%3E&#39;.html\"></iframe>"
        "<a data-iframename=\"iFrame2\" name=\"two.html\"></a>"
        "<iframe id=\"iFrame2\" style=\"display:block;max-width:100% !important;width:auto !important; border:none;\" src=\"file://" +
        folder + "/OEBPS/two.html\"></iframe></body></html>";
    EXPECT_EQ(html->UTF8String(), expected);
    // The list receives the chapters that made it onto the page, here the first and the third, so
    // its size can be smaller than the book's own list.
    EXPECT_EQ(kept.size(), 2u);

    // A book with no chapter inside its folder has no page.
    VLNPreviewBook outside{ns::String(folder), u"book-1", {ns::String(folder + "/../other/c.html")}};
    // The path resolves to openEpubs/other/c.html, beside the book folder. With nothing left to
    // show the result is empty, not a page without frames.
    EXPECT_FALSE(VLNWebKitDocumentViewController::bookPageHTML(empty, outside));
}

TEST_F(PreviewPageTest, TheLinkedFileChangedReloadsThePage) {
    auto previewed = showPreview(previewPage("notes/page.html", "<p id=old>old</p>"));
    ASSERT_TRUE(previewed->pageWebView()->document()->elementById("old"));
    writeFile("notes/page.html", "<p id=new>new</p>");
    previewed->remoteDocumentWasChanged();
    // The new contents arrive first and the web view loads them afterwards, so the test waits for
    // the contents and then settles the loads. Looking at the page earlier could still find the
    // old text.
    ASSERT_TRUE(await([&] { return previewed->pDocument->pContents().has_value(); }));
    settle();
    ASSERT_TRUE(previewed->pageWebView()->document());
    EXPECT_TRUE(previewed->pageWebView()->document()->elementById("new"));
    // Once the new contents are taken in, the linked file must no longer count as changed.
    EXPECT_EQ(previewed->pDocument->pRemoteDocument()->pRemoteStatus(), VLNRemoteDocumentStatusNotModified);
}

TEST_F(PreviewPageTest, ThumbnailsAreSquaresOfTheWebView) {
    auto previewed = showPreview(previewPage("page.html", "<p>hello</p>"));
    // The side of the square is the web view's width, so the height of the page has no influence
    // on the thumbnail's size.
    const ui::Size size = previewed->sizeForDrawingThumbImage();
    EXPECT_EQ(size.width, previewed->pageWebView()->frame().size.width);
    EXPECT_EQ(size.width, size.height);
    EXPECT_TRUE(previewed->createThumbImage());
}

}  // namespace

// The book fits the device: phone and tablet margins and type sizes reach
// every chapter, pictures stay inside it, and a second fit replaces the
// first width instead of piling declarations up.
TEST_F(PreviewPageTest, ABookFitsEveryChapterToTheDevice) {
    // The margin is the total taken off the view's width, not the space on each side. The font
    // size is text because it goes into the style sheet as it stands.
    struct Case {
        const char* name;
        ui::DeviceProfile profile;
        double margin;
        const char* fontSize;
    };
    const Case cases[] = {{"phone", ui::DeviceProfile::phone(), 44, "16"}, {"tablet", ui::DeviceProfile::tablet(), 70, "20"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile has to be set before the page is shown, because the fit runs during that
        // call and picks its margin and type size by device.
        useProfile(c.profile);
        auto previewed = showPreview(bookPage(std::string(c.name) + ".epub",
                                              {"<p>one <img src=\"a.png\" style=\"border: 0\"/></p>", "<p>two</p>"}));
        ASSERT_TRUE(previewed->pIsEPUB);
        auto shown = previewed->pageWebView()->document();
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->frames().size(), 2u);
        const double fitted = previewed->view()->bounds().size.width - c.margin;
        // The expected text is made by cutting the width to a whole number, so a fractional width
        // would make the comparison below meaningless.
        ASSERT_EQ(fitted, std::floor(fitted));
        const std::string width = std::to_string(static_cast<long>(fitted)) + "px";
        for (const auto& [frame, chapter] : shown->frames()) {
            ASSERT_TRUE(chapter);
            auto body = chapter->elementsByTagName("body").at(0);
            EXPECT_EQ(body->attribute("style").value_or(""), "width: " + width + "; -webkit-text-size-adjust: 100% !important;");
            auto head = chapter->elementsByTagName("head").at(0);
            ASSERT_FALSE(head->children.empty());
            // The rule goes in as the last child of the head, after any sheet the chapter brings,
            // so between equally strong declarations it is the one that wins.
            EXPECT_EQ(head->children.back()->name, "style");
            EXPECT_EQ(head->children.back()->textContent(), std::string("* {font-size:") + c.fontSize + "px !important;}");
        }
        auto image = shown->frames()[0].second->elementsByTagName("img").at(0);
        // The picture keeps the style it came with and the limit is added behind it.
        EXPECT_EQ(image->attribute("style").value_or(""), "border: 0; max-width: 100%;");

        // A second fit at 300 must leave one width in the style, with the value from the first fit
        // gone.
        previewed->centerContent(300, ns::String(c.fontSize));
        auto body = shown->frames()[1].second->elementsByTagName("body").at(0);
        EXPECT_EQ(body->attribute("style").value_or(""), "width: 300px; -webkit-text-size-adjust: 100% !important;");
        // A size that is no plain number never reaches a style sheet.
        const auto sheets = shown->frames()[1].second->elementsByTagName("style").size();
        // This text would close the rule and open another one if it were pasted in. The number of
        // style elements must stay as it was.
        previewed->centerContent(300, ns::String("1}body{x"));
        EXPECT_EQ(shown->frames()[1].second->elementsByTagName("style").size(), sheets);
        previewed->view()->removeFromSuperview();
    }
}
