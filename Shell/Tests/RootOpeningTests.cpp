// Opening a chosen file: the question for files picked through iCloud Drive,
// the DOCX import (an untitled local document, or a preview bound to the file
// when nothing can be extracted), the view state of the newest closed copy,
// the backup copy of a package; and the watchdog that repairs a text view
// left with the keyboard off screen and stops itself.
#include "Shell/Tests/RootSavingFixture.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Root/VLNPageControllerFactory.hpp"
#include "Shell/Services/VLNRecommendationController.hpp"

#include <fstream>
#include <sstream>

namespace {

class RootOpeningTest : public RootSavingTest {
protected:
    void SetUp() override {
        RootSavingTest::SetUp();
        DXDockra::sharedKit()->setPImportableFilesExtensions(ns::Array{ns::Id(ns::String(u"rtf")), ns::Id(ns::String(u"rtfd")),
                                                                       ns::Id(ns::String(u"docx"))});
    }
    static std::string fixture(const std::string& name) {
        std::ifstream in(TEST_DATA_DIR + "/Tests/data/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Hands the file of Documents over as the open panel does, with its bytes.
    void pick(const std::string& relative, const std::string& bytes, ns::Integer mode) {
        writeFile(relative, bytes);
        root->handleOpenFile(localFile(relative), ns::Data::fromString(bytes), mode, 0);
        settle();
    }
    // Lets a worker's import come back to the main thread.
    void awaitPages(std::size_t count) {
        await([&] {
            settle();
            return pages().size() == count;
        });
    }
    std::string currentKind() {
        auto shown = root->pCurrentDocumentViewController();
        return shown ? VLNPageControllerFactory::kindOf(*shown) : "<none>";
    }
    std::size_t documentCount() { return VLNDocument::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNDocumentPtr>{}).size(); }
    static void dismissAll() {
        for (const auto& shown : NYXAlertView::visibleAlertViews())
            if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) alert->dismissWithClickedButtonIndex_animated(0, false);
    }
};

// What the question offers for each kind of file picked through iCloud Drive,
// and what each answer opens.
TEST_F(RootOpeningTest, AnICloudDrivePickAsksHowToOpenTheFile) {
    struct Case {
        const char* name;
        const char* file;
        std::vector<std::string> buttons;  // empty: no question
        ns::Integer tapped;                // 0 cancels
        const char* kind;                  // of the new page; "" for none
        const char* pageName;
        bool bound;
    };
    const Case cases[] = {
        {"an editable file, edited itself", "e.txt", {"Edit", "Copy"}, 1, "text", "e.txt", true},
        {"an editable file, as a copy", "c.txt", {"Edit", "Copy"}, 2, "text", "Untitled 1", false},
        {"cancel creates nothing", "n.txt", {"Edit", "Copy"}, 0, "", "", false},
        {"an importable file, previewed", "p.rtf", {"Import", "Preview"}, 2, "preview", "p.rtf", true},
        {"in neither list: a preview without asking", "q.xyz", {}, 0, "preview", "q.xyz", true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto pagesBefore = pages().size();
        const auto documentsBefore = documentCount();
        pick(each.file, "{\\rtf1 words}", VLNOpenFileModeUnknown);
        if (!each.buttons.empty()) {
            auto alert = topAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), ns::String(u"Open file"));
            std::vector<std::string> buttons;
            for (const auto& title : alert->pOtherButtons) buttons.push_back(title.UTF8String());
            EXPECT_EQ(buttons, each.buttons);
            EXPECT_NE(alert->message().value_or(u"").UTF8String().find(each.file), std::string::npos);
            EXPECT_EQ(pages().size(), pagesBefore) << "nothing is made before the answer";
            alert->dismissWithClickedButtonIndex_animated(each.tapped, false);
            settle();
        }
        if (!*each.kind) {
            EXPECT_EQ(pages().size(), pagesBefore);
            EXPECT_EQ(documentCount(), documentsBefore);
            continue;
        }
        ASSERT_EQ(pages().size(), pagesBefore + 1);
        EXPECT_EQ(currentKind(), each.kind);
        auto document = root->currentPage()->pDocument();
        EXPECT_EQ(document->pDisplayName(), ns::String(each.pageName));
        EXPECT_EQ(document->pRemoteDocument() != nullptr, each.bound);
        dismissAll();
    }
}

TEST_F(RootOpeningTest, AnImportedDocxBecomesAnUntitledLocalTextAndAFailedOneStaysAPreviewOfTheFile) {
    pick("report.docx", fixture("typical.docx"), VLNOpenFileModeImport);
    awaitPages(2);
    EXPECT_EQ(currentKind(), "text");
    auto imported = root->currentPage()->pDocument();
    EXPECT_EQ(imported->pDisplayName(), u"Untitled 1");
    EXPECT_FALSE(imported->pRemoteDocument());
    EXPECT_EQ(imported->pRelativePath().value_or(u"").pathExtension().UTF8String(), "txt");
    ASSERT_TRUE(root->pCurrentTextDocumentViewController());
    EXPECT_NE(root->pCurrentTextDocumentViewController()->pTextView->text().UTF8String().find("Plain first paragraph."), std::string::npos);
    EXPECT_TRUE(VLNRemoteDocument::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNRemoteDocumentPtr>{}).empty());

    pick("broken.docx", std::string("PK\x03\x04", 4) + "no zip behind this", VLNOpenFileModeImport);
    awaitPages(3);
    EXPECT_EQ(currentKind(), "preview");
    auto failed = root->currentPage()->pDocument();
    EXPECT_EQ(failed->pDisplayName(), u"broken.docx");
    ASSERT_TRUE(failed->pRemoteDocument());
    EXPECT_EQ(failed->pRemoteDocument()->pRemoteFile()->pName(), u"broken.docx");
    EXPECT_NE(alertTitles(), "") << "the import failure is told";
}

TEST_F(RootOpeningTest, OpeningAFileAgainTakesTheViewStateOfItsNewestClosedCopy) {
    writeFile("again.txt", "some text\n");
    const ns::Date now = ns::Date::now();
    struct Closed {
        const char* file;
        double age;
        const char* selection;
    };
    // The newest closed document of all belongs to another file.
    for (const Closed& each : {Closed{"again.txt", 60, "{1, 1}"}, Closed{"again.txt", 10, "{3, 2}"}, Closed{"other.txt", 1, "{9, 9}"}}) {
        writeFile(each.file, "x");
        auto document = root->createDocument();
        document->setPCloseDate(now.dateByAddingTimeInterval(-each.age));
        document->setPTextSelectedRange(ns::String(each.selection));
        document->setPScrollContentOffset(ns::String(std::string("{0, ") + each.selection + "}"));
        auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
        remote->setPRemoteFile(localFile(each.file));
        document->setPRemoteDocument(remote);
    }
    writeFile("again.txt", "some text\n");
    pick("again.txt", "some text\n", VLNOpenFileModeEditOriginalFile);
    auto opened = root->currentPage()->pDocument();
    EXPECT_EQ(opened->pTextSelectedRange(), ns::String(u"{3, 2}"));
    EXPECT_EQ(opened->pScrollContentOffset(), ns::String(u"{0, {3, 2}}"));

    pick("fresh.txt", "new\n", VLNOpenFileModeEditOriginalFile);
    EXPECT_FALSE(root->currentPage()->pDocument()->pTextSelectedRange());
    pick("copy.txt", "new\n", VLNOpenFileModeCopy);  // a copy has no file to match
    EXPECT_FALSE(root->currentPage()->pDocument()->pTextSelectedRange());
}

TEST_F(RootOpeningTest, APackageInAnyLetterCaseKeepsItsBackupAsRichText) {
    const std::string rtf = "{\\rtf1\\ansi Package text}";
    for (const char* name : {"Notes.RTFD", "plan.rtfd"}) {
        SCOPED_TRACE(name);
        writeFile(name, rtf);
        auto file = localFile(name);
        root->handleOpenFile(file, ns::Data::fromString(rtf), VLNOpenFileModeEditOriginalFile, 0);
        settle();
        auto document = root->currentPage()->pDocument();
        ASSERT_TRUE(document->pRemoteDocument());
        EXPECT_EQ(document->pRelativePath().value_or(u"").pathExtension(), u"rtf");
    }
}

class RootWatchdogTest : public RootSavingTest {
protected:
    // A text page in editing with its keyboard up.
    VLNTextDocumentViewControllerPtr editedPage() {
        auto text = openText("w.txt", "watch\n");
        text->beginEditing();
        settle();
        EXPECT_TRUE(text->pTextView->isFirstResponder());
        EXPECT_TRUE(root->pIsEditing);
        // The page's own arming requests restart the watchdog when they fire: let them pass.
        advance(0.6);
        root->unscheduleInvalidStateDetectingTimer();
        return text;
    }
    std::size_t repairs() {
        std::size_t count = 0;
        for (const auto& line : log().lines())
            if (line.find("RVC: *** Invalid Page View Controller State Detected ***") != std::string::npos) ++count;
        return count;
    }
};

TEST_F(RootWatchdogTest, AValidStateIsWatchedFiveTimesAndThenTheWatchdogStops) {
    auto text = editedPage();
    log().clear();
    root->scheduleInvalidStateDetectingTimer();
    for (int tick = 1; tick <= 4; ++tick) {
        advance(1.0);
        EXPECT_TRUE(root->pInvalidStateDetectingTimer) << "tick " << tick;
        EXPECT_EQ(root->pInvalidStateDetectingTimerRunCount, static_cast<unsigned>(tick));
    }
    advance(1.0);
    EXPECT_FALSE(root->pInvalidStateDetectingTimer);
    EXPECT_EQ(root->pInvalidStateDetectingTimerRunCount, 0u);
    advance(5.0);
    EXPECT_EQ(repairs(), 0u);
    EXPECT_TRUE(text->pTextView->isFirstResponder());
}

TEST_F(RootWatchdogTest, AKeyboardOwnerPushedOffScreenIsRepairedOnceAndEditingEnds) {
    auto text = editedPage();
    auto frame = text->view()->frame();
    frame.origin.x = -root->view()->bounds().size.width;  // the pager left it half-swiped away
    text->view()->setFrame(frame);
    log().clear();
    root->scheduleInvalidStateDetectingTimer();
    advance(1.0);
    settle();
    EXPECT_EQ(repairs(), 1u);
    EXPECT_FALSE(root->pIsEditing);
    EXPECT_FALSE(text->pTextView->isFirstResponder());
    EXPECT_EQ(root->pCurrentDocumentViewController(), text);
    EXPECT_EQ(root->currentPage(), text->pPage);
    // The repair arms the watchdog again; with the keyboard gone all stays valid and it stops.
    advance(8.0);
    settle();
    EXPECT_EQ(repairs(), 1u);
    EXPECT_FALSE(root->pInvalidStateDetectingTimer);
}

}  // namespace

namespace {

// The root owns its page controllers (in the pager and in its cache); they
// only look back at it, so letting go of the root frees the whole screen.
TEST_F(RootOpeningTest, TheRootAndItsPagesAreFreedOnceNothingHoldsTheRoot) {
    pick("kept.txt", "kept\n", VLNOpenFileModeEditOriginalFile);
    pick("other.txt", "other\n", VLNOpenFileModeEditOriginalFile);
    root->manuallyScrollToPageWithIndex(1, ui::PageDirection::Reverse, false);  // one page goes to the cache
    settle();
    std::weak_ptr<VLNRootViewController> weakRoot = root;
    std::weak_ptr<VLNDocumentViewController> weakPage = root->pCurrentDocumentViewController();
    ASSERT_FALSE(weakPage.expired());
    window()->setRootViewController(nullptr);
    delegate->setPRootViewController(nullptr);
    // The app lock and the review prompt present over the main screen for the app's whole life.
    VLNLockScreenController::getInstance()->setMainViewContoller(nullptr);
    VLNRecommendationController::getInstance()->setMainViewContoller(nullptr);
    root.reset();
    ns::RunLoop::main().runUntilIdle();
    advance(10.0);  // delayed calls and the watchdog let go of it too
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(weakRoot.expired());
    EXPECT_TRUE(weakPage.expired());
}

}  // namespace
