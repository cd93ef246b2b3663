// Closing pages from the root screen: what becomes of the document (closed
// document, deletion, the questions in between), the neighbour shown
// afterwards, the purge of old closed documents and the unpacked books'
// folders.
#include "Shell/Tests/RootSavingFixture.hpp"

#include "Editor/Store/VLNApplication.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/UI/Application.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

// Helpers for closing a page without animation, answering the alert on top by its button index,
// and looking up pages by their stored index. The tests combine them with the fixture's files and
// pages and then check the page, its document and the file on disk separately, since each can have
// a different fate.
class RootClosingTest : public RootSavingTest {
protected:
    // Settles after the request, so it does not suit a test that must see the state right after
    // deletePage_animated; such tests call the root directly.
    void close(const VLNPagePtr& closing) {
        root->deletePage_animated(closing, false);
        settle();
    }
    // ASSERT_TRUE leaves just this helper when no alert is up. The failure is recorded and the
    // null alert is not touched, but the calling test goes on.
    void tap(ns::Integer index) {
        auto alert = topAlert();
        ASSERT_TRUE(alert);
        alert->dismissWithClickedButtonIndex_animated(index, false);
        settle();
    }
    // Asks the store and not the root, so the index is the one the page row holds at that moment,
    // after earlier closings have renumbered it. A failed fetch counts as no pages and gives
    // nullptr.
    VLNPagePtr pageAt(long index) {
        for (const auto& each : VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{}))
            if (each->pIndex() == index) return each;
        return nullptr;
    }
    static bool isRecent(const DXFilePtr& file) { return !DXDockra::sharedKit()->fetchRecentItemsForFile(file).empty(); }
};

TEST_F(RootClosingTest, ACleanStoragePageStaysAsAClosedDocumentWithoutContentsAndBecomesARecentItem) {
    auto text = openText("clean.txt", "as it was\n");
    // Document, file and backup path are taken before the close, because the way from the page to
    // them is gone afterwards.
    auto document = text->pDocument;
    auto file = remoteOf(text)->pRemoteFile();
    ASSERT_TRUE(document->pPath());
    const std::string backup = document->pPath()->UTF8String();
    ASSERT_TRUE(std::filesystem::exists(backup));
    close(text->pPage);
    // Both outcomes count as closed: the controller may have let go of its page, or may still hold
    // the deleted object.
    EXPECT_TRUE(text->pPage == nullptr || text->pPage->isDeleted());
    EXPECT_FALSE(document->isDeleted());
    EXPECT_TRUE(document->pCloseDate());
    // The row stays with a close date, but its contents, its page and the backup copy on disk go.
    // What remains can be listed among the closed documents without holding the text.
    EXPECT_FALSE(document->pContents());
    EXPECT_FALSE(document->pPage());
    EXPECT_FALSE(std::filesystem::exists(backup));
    EXPECT_TRUE(isRecent(file));
    EXPECT_EQ(pages(), (std::vector<std::pair<long, std::string>>{{0, "Untitled"}}));
    auto closed = VLNDocument::fetchAllClosedDocumentsSortedByCloseDateFromManagedObjectContext(context).value_or(std::vector<VLNDocumentPtr>{});
    // Has to be an ASSERT, as the next line reads the first element. A failed fetch arrives here
    // as an empty list and stops the test too.
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], document);
}

TEST_F(RootClosingTest, AnUntitledTextAsksWhetherToSaveAndAnEmptyOneClosesAtOnce) {
    struct Case {
        const char* name;
        const char* text;       // nil: an empty untitled page
        // The number is the button index handed to tap(): 0 cancels, 1 saves and 2 closes without
        // saving.
        ns::Integer answer;     // -1: no question expected
        bool closes;
        bool saves;             // Save leaves DISPLAY NAME.txt in Documents
    };
    const Case cases[] = {
        {"empty untitled page: no question", nullptr, -1, true, false},
        {"cancel keeps the page", "draft one", 0, false, false},
        {"don't save closes", "draft two", 2, true, false},
        {"save writes a file, then closes", "draft three", 1, true, true},
    };
    int made = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        if (each.text) {
            root->openNewPageWithTextContent(ns::String(each.text));
        } else {
            root->showNewPageWithDocument(root->createUntitledDocument(), nullptr);
        }
        ++made;
        settle();
        // Page and document are held here, because their deletion is checked after the root has
        // let go of them.
        auto closing = root->currentPage();
        auto document = closing->pDocument();
        // Built before the close, as in three of the four cases the document is deleted by the
        // time the name is needed.
        const std::string savedFile = document->pDisplayName().UTF8String() + ".txt";
        std::shared_ptr<std::vector<std::shared_ptr<VLNPlayedSavePanel>>> panels;
        // The panel gets no file name, so the file must end up under the document's display name.
        if (each.saves) panels = play({false, localRoot(), std::nullopt, false});
        close(closing);
        if (each.answer >= 0) {
            EXPECT_EQ(alertTitles(), "Not saved;");
            tap(each.answer);
            // Ends at once when no panel is expected or none was made; the ASSERT further down
            // reports the latter. Otherwise it waits until the save has gone through and the page
            // is deleted.
            await([&] { return !panels || panels->empty() || closing->isDeleted(); });
            advance(0.1);
            settle();
        } else {
            EXPECT_TRUE(alertTitles().empty()) << alertTitles();
        }
        EXPECT_EQ(closing->isDeleted(), each.closes);
        // The document goes with the page: an untitled text is never kept as a closed document.
        EXPECT_EQ(document->isDeleted(), each.closes);
        if (each.saves) {
            ASSERT_TRUE(panels && !panels->empty());
            EXPECT_FALSE(panels->front()->pProblem) << panels->front()->pProblem->UTF8String();
            // The saved file starts with a byte order mark, which the typed text does not contain.
            EXPECT_EQ(readFile(savedFile), kBom + each.text);
        }
        // Takes the panel maker away, so that none set for this case is still in place for the
        // next.
        VLNSavePanel::registerMaker(nullptr);
        // The cancelled page is still open, so it is closed here with "don't save". Left open, it
        // would be carried into the following cases.
        if (!each.closes) close(closing), tap(2);
    }
    EXPECT_EQ(made, 4);
    EXPECT_TRUE(VLNDocument::fetchAllClosedDocumentsSortedByCloseDateFromManagedObjectContext(context).value_or(std::vector<VLNDocumentPtr>{}).empty());
}

TEST_F(RootClosingTest, ADirtyPageWaitsForItsRunningUploadAndClosesWhenItSucceedsUnlessTheUserCancelled) {
    // Both runs start the same way and differ in the tap on Cancel alone, so a difference in the
    // result comes from that tap.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "waited");
        const std::string name = cancel ? "cancel.txt" : "wait.txt";
        auto text = openText(name, "one\n");
        typeInto(text, "two");
        auto remote = remoteOf(text);
        // The upload is started by hand and nothing settles before the close, so it is still
        // running when the root is asked to delete the page.
        remote->uploadContentsAndAllowStorageOpening_WithCompletion(false, nullptr);
        ASSERT_TRUE(remote->pUploadingContents());
        // Calls the root directly, because close() would settle and the upload could end before
        // the alert is looked at.
        root->deletePage_animated(text->pPage, false);
        EXPECT_EQ(alertTitles(), "Saving;");
        EXPECT_TRUE(root->pWaitingForSaveAlertVisible);
        // Kept in a local variable, as the controller may drop its page once the close has gone
        // through.
        auto closing = text->pPage;
        // Cancel takes back the closing and not the upload: the file holds the new text in both
        // runs, and the page is no longer dirty in either.
        if (cancel) tap(0);
        settle();
        advance(0.2);
        settle();
        EXPECT_FALSE(root->pWaitingForSaveAlertVisible);
        EXPECT_TRUE(alertTitles().empty()) << alertTitles();
        EXPECT_EQ(closing->isDeleted(), !cancel);
        EXPECT_EQ(readFile(name), kBom + "one\ntwo");
        EXPECT_FALSE(remote->pDirty());
    }
}

TEST_F(RootClosingTest, AFailedUploadOffersInfoAndDiscardKeepsTheFilesOlderContents) {
    auto text = openTextWhoseUploadFails("failed.txt", "one\n");
    ASSERT_TRUE(text->pDocument->pLastError());
    auto closing = text->pPage;
    auto document = text->pDocument;
    // The close tries to save first; the save-error alert follows its failure.
    close(closing);
    // No alert is up yet. The failure arrives once time has moved on, which the advance below
    // brings about.
    EXPECT_EQ(alertTitles(), "");
    advance(0.2);
    settle();
    ASSERT_EQ(alertTitles(), "Document error;");
    EXPECT_EQ(topAlert()->numberOfButtons(), 5);  // Cancel, Retry, Save As, Discard, Info
    tap(4);
    EXPECT_EQ(alertTitles(), "Info;");
    // The Info alert has to show the error stored on the document, word for word.
    EXPECT_EQ(topAlert()->message().value_or(u""), document->pLastError()->localizedDescription());
    tap(0);
    // Dismissing Info brings the error alert back, so the next tap(0) answers that alert and not
    // Info.
    EXPECT_EQ(alertTitles(), "Document error;");
    tap(0);  // Cancel: open and dirty
    EXPECT_FALSE(closing->isDeleted());
    EXPECT_TRUE(remoteOf(text)->pDirty());

    auto inside = remoteOf(text)->pRemoteFile();
    // The path leads to the real file again, so what keeps the second close from saving is the
    // status set below.
    inside->setPPath(ns::String(u"failed.txt"));
    remoteOf(text)->setPRemoteFile(inside);
    remoteOf(text)->setPRemoteStatus(VLNRemoteDocumentStatusDeleted);  // nothing more to try: the alert at once
    close(closing);
    advance(0.2);
    settle();
    tap(3);  // Discard Changes
    EXPECT_TRUE(closing->isDeleted());
    // Discard deletes the page but keeps the document as a closed one, unlike an untitled text,
    // which goes together with its page.
    EXPECT_FALSE(document->isDeleted());
    EXPECT_TRUE(document->pCloseDate());
    // The old bytes without a byte order mark show that nothing was written; an upload would have
    // put the mark in front.
    EXPECT_EQ(readFile("failed.txt"), "one\n");
}

TEST_F(RootClosingTest, ADirtyPageNothingTriedToSaveIsSavedUnderTheWaitingAlertAndCloses) {
    auto text = openText("typed.txt", "one\n");
    typeInto(text, "two");
    ASSERT_TRUE(remoteOf(text)->pDirty());
    auto closing = text->pPage;
    // Called directly so that the waiting alert can be seen before settling lets the save finish.
    root->deletePage_animated(closing, false);
    // No save-error alert for a save nobody tried: the close saves and waits.
    EXPECT_EQ(alertTitles(), "Saving;");
    settle();
    advance(0.2);
    settle();
    EXPECT_TRUE(closing->isDeleted());
    EXPECT_TRUE(alertTitles().empty()) << alertTitles();
    // The typed line is in the file although the test never started an upload, so the close must
    // have done it.
    EXPECT_EQ(readFile("typed.txt"), kBom + "one\ntwo");
}

TEST_F(RootClosingTest, ClosingAFileChangedElsewhereAsksAboutTheChangeAndKeepsTheOtherVersion) {
    auto text = openText("changed.txt", "one\n");
    typeInto(text, "two");
    // Another program saves the file: a newer date, other bytes.
    writeFile("changed.txt", "theirs\n");
    // The date is set an hour ahead. Two writes within a moment could otherwise carry dates too
    // close together to show which one is newer.
    std::filesystem::last_write_time(std::string(documents("changed.txt").UTF8String()),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    auto closing = text->pPage;
    close(closing);
    advance(0.2);
    settle();
    advance(0.5);
    settle();
    EXPECT_EQ(alertTitles(), "File changed elsewhere;");
    // Until the question is answered nothing is lost on either side: the page stays open with its
    // unsaved text, and the file keeps the other program's bytes.
    EXPECT_FALSE(closing->isDeleted());
    EXPECT_TRUE(remoteOf(text)->pDirty());
    EXPECT_EQ(readFile("changed.txt"), "theirs\n");
}

TEST_F(RootClosingTest, RetryUploadsAndClosesAndSaveAsClosesAfterWritingANewFile) {
    // Pages whose save failed (their stored path leads out of the storage)
    // and then was put right: Retry writes the file, Save As a new one.
    auto text = openTextWhoseUploadFails("retry.txt", "one\n");
    auto closing = text->pPage;
    close(closing);
    advance(0.2);
    settle();
    ASSERT_EQ(alertTitles(), "Document error;");
    // The path is put right only now, with the error alert already up. Done earlier, the save
    // would not have failed and there would be no Retry to press.
    auto inside = remoteOf(text)->pRemoteFile();
    inside->setPPath(ns::String(u"retry.txt"));
    // Setting the file again makes the new path count even where the getter hands out a copy.
    remoteOf(text)->setPRemoteFile(inside);
    tap(1);
    advance(0.1);
    settle();
    EXPECT_TRUE(closing->isDeleted());
    EXPECT_TRUE(alertTitles().empty()) << alertTitles();
    EXPECT_EQ(readFile("retry.txt"), kBom + "one\ntwo");

    // The second page keeps its wrong path, so Save As must succeed without the old location.
    auto other = openTextWhoseUploadFails("other.txt", "a\n");
    auto otherPage = other->pPage;
    close(otherPage);
    advance(0.2);
    settle();
    ASSERT_EQ(alertTitles(), "Document error;");
    // The panel's answer has to be ready before the tap, because Save As asks for it right away.
    play({false, localRoot(), ns::String(u"rescued.txt"), false});
    tap(2);
    advance(0.1);
    settle();
    EXPECT_TRUE(otherPage->isDeleted());
    EXPECT_EQ(readFile("rescued.txt"), kBom + "a\ntwo");
    // Save As leaves the original file as it was, without the typed line and without a byte order
    // mark.
    EXPECT_EQ(readFile("other.txt"), "a\n");
}

TEST_F(RootClosingTest, TheNeighbourShownIsTheLeftOneTheNewFirstOrTheBlankPage) {
    // Page 0 is the start page; four more make indices 0 to 4.
    for (const char* name : {"one", "two", "three", "four"}) {
        root->showNewPageWithDocument(namedDocument(name), nullptr);
        settle();
    }
    root->manuallyScrollToPageWithIndex(3, ui::PageDirection::Reverse, false);
    settle();
    close(pageAt(3));
    // Closing "three" at index 3 moves "four" from 4 to 3, so the indices have no gap. The page to
    // the left, index 2, is shown.
    EXPECT_EQ(pages(), (std::vector<std::pair<long, std::string>>{{0, "Untitled"}, {1, "one"}, {2, "two"}, {3, "four"}}));
    EXPECT_EQ(root->currentPage()->pIndex(), 2);

    // A page that is not current: the current one stays.
    close(pageAt(1));
    EXPECT_EQ(root->currentPage()->pDocument()->pDisplayName(), u"two");
    // "two" is still the page shown, but its index falls from 2 to 1 because a page before it
    // went.
    EXPECT_EQ(root->currentPage()->pIndex(), 1);

    // The start page goes without a closed document and stays closed.
    ASSERT_TRUE(root->pStartPageEnabled);
    close(pageAt(0));
    EXPECT_FALSE(root->pStartPageEnabled);
    EXPECT_EQ(pages(), (std::vector<std::pair<long, std::string>>{{0, "two"}, {1, "four"}}));
    // The close date in the defaults is the trace the start page leaves, as it has no closed
    // document.
    EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->objectForKey(u"VLNUserDefaultsKeyStartPageCloseDate").isNil());

    root->manuallyScrollToPageWithIndex(0, ui::PageDirection::Reverse, false);
    settle();
    // Index 0 has no left neighbour. "four" therefore moves from 1 to 0 and is shown as the new
    // first page.
    close(pageAt(0));
    EXPECT_EQ(root->currentPage()->pDocument()->pDisplayName(), u"four");
    EXPECT_EQ(root->currentPage()->pIndex(), 0);
    close(pageAt(0));
    // With the last page gone the store may hold no page at all or a blank one at index -1; both
    // are accepted, as long as the root shows an empty page.
    EXPECT_TRUE(pages().empty() || pages() == (std::vector<std::pair<long, std::string>>{{-1, "Untitled"}}));
    ASSERT_TRUE(root->currentPage());
    EXPECT_TRUE(root->currentPage()->pIsEmptyPage());
    EXPECT_TRUE(VLNDocument::fetchAllClosedDocumentsSortedByCloseDateFromManagedObjectContext(context).value_or(std::vector<VLNDocumentPtr>{}).empty());
}

TEST_F(RootClosingTest, EnteringTheBackgroundKeepsTheNewestHundredClosedDocuments) {
    const ns::Date now = ns::Date::now();
    for (int i = 0; i < 130; ++i) {
        auto document = root->createDocument();
        document->setPName(ns::String("closed " + std::to_string(i)));
        // Each document is one second older than the one before. A limit of 100 must keep numbers
        // 0 to 99 and drop 100 to 129.
        document->setPCloseDate(now.dateByAddingTimeInterval(-i));  // i = 0 is the newest
        auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
        document->setPRemoteDocument(remote);
    }
    ASSERT_TRUE(context->save(nullptr));
    delegate->applicationDidEnterBackground(ui::Application::sharedApplication());
    ASSERT_TRUE(context->save(nullptr));
    auto closed = VLNDocument::fetchAllClosedDocumentsSortedByCloseDateFromManagedObjectContext(context).value_or(std::vector<VLNDocumentPtr>{});
    ASSERT_EQ(closed.size(), 100u);
    EXPECT_EQ(closed.front()->pDisplayName(), u"closed 0");
    EXPECT_EQ(closed.back()->pDisplayName(), u"closed 99");
    // The remote documents must go along with their documents; if 130 were left here, 30 of them
    // would belong to nothing.
    EXPECT_EQ(VLNRemoteDocument::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNRemoteDocumentPtr>{}).size(), 100u);
}

TEST_F(RootTest, TheStartRemovesEveryUnpackedBook) {
    const std::string books = std::string(ns::FileManager::defaultManager().temporaryDirectory().UTF8String()) + "/openEpubs";
    std::filesystem::create_directories(books + "/book-1/OEBPS");
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the new root starts.
    std::ofstream(books + "/book-1/OEBPS/a.html") << "<p>a</p>";
    // A second root controller plays the next start. The fixture's own was already running when
    // the folder was made and could not have cleared it.
    auto next = std::make_shared<VLNRootViewController>();
    delegate->setPRootViewController(next);
    window()->setRootViewController(next);
    settle();
    EXPECT_FALSE(std::filesystem::exists(books));
}

// At start the pages of files picked through iCloud Drive close unless they
// hold unsaved changes; the others stay, renumbered.
TEST_F(RootClosingTest, AtStartCleanICloudDrivePagesCloseAndTheOthersStay) {
    // Puts the rows straight into the store without going through the root, so that they look like
    // pages left by an earlier run.
    auto addPage = [&](const std::string& name, DXStorageType type, bool dirty, long index) {
        auto document = namedDocument(name);
        auto file = std::make_shared<DXFile>();
        file->setPStorageType(type);
        file->setPName(ns::String(name));
        file->setPPath(ns::String(name));
        auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
        remote->setPRemoteFile(file);
        remote->setPDirty(dirty);
        document->setPRemoteDocument(remote);
        auto added = VLNPage::insertIntoManagedObjectContext(context);
        added->setPIndex(index);
        added->setPDocument(document);
    };
    addPage("clean", DXStorageTypeICloudDrive, false, 1);
    addPage("dirty", DXStorageTypeICloudDrive, true, 2);
    addPage("local", DXStorageTypeLocal, false, 3);
    ASSERT_TRUE(context->save(nullptr));
    // Drops the objects held in memory, so the new root has to read its pages from what was saved
    // just before. Without that save the three pages would be lost here.
    context->reset();

    // The old root leaves the window before its successor is made, since its pages belong to
    // objects the reset has thrown away.
    window()->setRootViewController(nullptr);
    root = std::make_shared<VLNRootViewController>();
    delegate->setPRootViewController(root);
    window()->setRootViewController(root);
    settle();

    const auto after = pages();
    // "clean" goes, so "dirty" moves from 2 to 1 and "local" from 3 to 2, behind the start page at
    // 0.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1], (std::pair<long, std::string>{1, "dirty"}));
    EXPECT_EQ(after[2], (std::pair<long, std::string>{2, "local"}));
}

}  // namespace
