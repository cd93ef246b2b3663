// Test support for the preview page: documents of every kind written into
// the temporary Documents folder (linked to the local storage or opened as a
// copy), EPUB books written by the formats layer's writer and read by its
// reader, and the page shown and loaded to rest.
#pragma once

#include "Editor/Pages/Testing/PagesFixture.hpp"
#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"
#include "Formats/EPUB/VLNEpub.hpp"
#include "Formats/EPUB/VLNEpubPreviewReader.hpp"
#include "Platform/Web/WebViewDriver.hpp"

// Answers which page is on screen, as the root does.
class CurrentPageServices : public RecordingPageServices {
public:
    VLNDocumentViewController* current = nullptr;
    int shareMenus = 0;
    VLNDocumentViewController* getCurrentDocumentViewController() override { return current; }
    void openShareMenuWithView(int) override { ++shareMenus; }
    // The addresses shown in the in-app browser, oldest first.
    std::vector<std::string> browser;
    std::optional<VLNScrollbarColors> colors;
    void showSafariControllerWithURL_alternativeURL_reopenKeyboard(const ns::URLPtr& url, const ns::URLPtr&, bool) override {
        browser.push_back(url ? url->absoluteString().UTF8String() : "(nil)");
    }
    std::optional<VLNScrollbarColors> currentScrollbarColors() const override { return colors; }
};

class PreviewTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        current = std::make_shared<CurrentPageServices>();
        VLNPageServicesRegistry::setShared(current);
        VLNEpubPreviewReader::registerAsReader();
    }
    void TearDown() override {
        if (preview) preview->view()->removeFromSuperview();
        preview.reset();
        VLNPreviewBookReading::registerReader(nullptr, nullptr);
        PagesTest::TearDown();
    }

    // A page whose document is the file Documents/<relative>: linked to the
    // local storage, or a copy of its own (no storage file).
    VLNPagePtr previewPage(const std::string& relative, const std::string& bytes, bool linked = true) {
        writeFile(relative, bytes);
        return previewPageFor(relative, linked);
    }

    // The preview page of the stored page, on screen, loaded to rest (the
    // page becomes the current one first when asked).
    VLNWebKitDocumentViewControllerPtr showPreview(const VLNPagePtr& stored, bool isCurrent = true, bool settle = true) {
        preview = VLNWebKitDocumentViewController::controllerForDocument(stored->pDocument(), stored, nullptr, context);
        if (isCurrent) current->current = preview.get();
        window().addSubview(preview->view());
        preview->beginAppearanceTransition(true, false);
        preview->endAppearanceTransition();
        if (settle) this->settle();
        return preview;
    }
    void settle() {
        if (auto web = preview->pageWebView()) wk::WebViewDriver::finishPendingLoads(*web);
        advance(1.0);
    }

    // An EPUB of the chapters (XHTML bodies) written to Documents/<relative>.
    void writeBook(const std::string& relative, const std::vector<std::string>& bodies) {
        VLNEpub book;
        auto record = std::make_shared<VLNExportMetaData>();
        record->setTitle(ns::String(u"Book"));
        record->setLanguage(ns::String(u"en"));
        record->setIdentifier(ns::String(u"urn:test:book"));
        book.setMetaData(record);
        int n = 0;
        for (const auto& body : bodies) {
            const std::string xhtml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>C</title></head><body>" +
                                      body + "</body></html>";
            book.addChapterWithName_andXHTML(ns::String("Chapter " + std::to_string(++n)), ns::String(xhtml));
        }
        const ns::String path = documents(relative);
        ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(path.stringByDeletingLastPathComponent(), true, nullptr);
        ASSERT_TRUE(book.saveAs_andPath(path.lastPathComponent().stringByDeletingPathExtension(), path.stringByDeletingLastPathComponent()));
    }
    VLNPagePtr bookPage(const std::string& relative, const std::vector<std::string>& bodies, bool linked = true) {
        writeBook(relative, bodies);
        return previewPageFor(relative, linked);
    }

    std::shared_ptr<CurrentPageServices> current;
    VLNWebKitDocumentViewControllerPtr preview;

    // A page for a file already in Documents.
    VLNPagePtr previewPageFor(const std::string& relative, bool linked = true) {
        auto stored = VLNPage::insertNextPageIntoManagedObjectContext(context);
        auto document = VLNDocument::insertIntoManagedObjectContext(context);
        stored->setPDocument(document);
        document->setPRelativePath(ns::String(relative));
        if (linked) {
            auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
            remote->setPRemoteFile(localFile(relative));
            remote->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
            document->setPRemoteDocument(remote);
        } else {
            document->setPName(ns::String(relative));
        }
        EXPECT_TRUE(context->save(nullptr));
        return stored;
    }
};
