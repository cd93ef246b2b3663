// Saving storage documents from the root screen, with files of the local
// storage in the temporary Documents: the end of editing for every status a
// check can find, the deleted-file alert, the restart of uploads in flight,
// the pages following files the library renamed, deleted or overwrote, and
// Save As through a played save panel (to the local and the cloud storage;
// on a tablet in the root's popover).
#include "Shell/Tests/RootSavingFixture.hpp"

#include "Dockra/Core/DXNotifications.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Platform/Data/StoreEnvironment.hpp"
#include "Platform/Services/UbiquityContainer.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Shell/Root/VLNPlayedSavePanel.hpp"
#include "Shell/Themes/VLNPopoverBackgroundView.hpp"
#include "Toolkit/NYXReachability.hpp"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Opens files of the local storage on pages, changes them and checks what saving leaves in the
// document, the store, the alerts and the bytes of the file. The usual path is openText, which
// makes the file and its page, then typeInto, whose quick save leaves the document dirty, then
// finishEditing, which starts the check and the upload, and settle, which lets them end. Other
// tests post the library's file notifications by hand or answer Save As through a panel made by a
// registered maker, which has to be in place before the save begins. When a save cannot go
// through, the user's text must stay and the document must remain dirty.
TEST_F(RootSavingTest, FinishingEditingACleanDocumentAsksNothingButResumesSwipingAndSavesTheStore) {
    auto text = openText("clean.txt", "as it was\n");
    // Taken away by hand, because this test never begins editing; otherwise the later check would
    // pass even if finishEditing gave nothing back.
    root->pPageViewController->setDataSource(nullptr);  // cut while editing
    const int savesBefore = storeSaves;
    text->finishEditing();
    settle();
    EXPECT_FALSE(remoteOf(text)->pLoadingInfo());
    EXPECT_FALSE(remoteOf(text)->pUploadingContents());
    EXPECT_TRUE(root->pPageViewController->dataSource());
    // The count was read after opening, so the increase comes from the end of editing, although
    // nothing was typed.
    EXPECT_GT(storeSaves, savesBefore);
    EXPECT_EQ(readFile("clean.txt"), "as it was\n");
}

// What the end of editing does for each status the check finds. Editing
// that ends within seconds of the last check trusts it and asks the storage
// nothing; a change by another program in those seconds still reaches the
// same questions, because the storage refuses to write over it, while a file
// removed in those seconds is made again by the upload with the user's text.
TEST_F(RootSavingTest, FinishingEditingActsOnTheStatusTheCheckFinds) {
    struct Case {
        const char* name;
        bool recentCheck;  // editing ends within seconds of the check made at opening
        std::function<void()> meanwhile;  // what happens to the file before editing ends
        ns::Integer status;
        bool dirtyAfter;
        const char* alert;   // shown at once
        const char* delayed;  // shown 0.5 s later
        const char* fileAfter;
    };
    const std::filesystem::path file = std::string(documents("s.txt").UTF8String());
    // Writes a second file and renames it over the first, so the path suddenly holds a whole new
    // file. The stream is a temporary that is closed at the end of its statement, so the text is
    // on disk before the rename.
    auto saveElsewhere = [file] {
        std::ofstream(file.string() + ".new") << "their version\n";
        std::filesystem::rename(file.string() + ".new", file);
    };
    // The second row moves only the file's time, one hour ahead, and leaves its bytes alone: a
    // newer time is enough to count as a change. Where the upload goes through, the file holds the
    // byte-order mark followed by the text, so "one\n" with "two" typed at the end becomes the
    // mark and "one\ntwo".
    const Case cases[] = {
        {"unchanged file: upload", false, [] {}, VLNRemoteDocumentStatusNotModified, false, "", "", "\xEF\xBB\xBFone\ntwo"},
        {"changed on the storage: the page's conflict alert", false,
         [file] { std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::hours(1)); },
         VLNRemoteDocumentStatusModified, true, "File changed elsewhere", "", "one\n"},
        {"removed from the storage: the deleted-file alert", false, [file] { std::filesystem::remove(file); },
         VLNRemoteDocumentStatusDeleted, true, "", "Document error;", "<missing>"},
        {"saved by another program right after the check", true, saveElsewhere, VLNRemoteDocumentStatusModified, true,
         "File changed elsewhere", "", "their version\n"},
        {"removed right after the check: the upload makes it again", true, [file] { std::filesystem::remove(file); },
         VLNRemoteDocumentStatusNotModified, false, "", "", "\xEF\xBB\xBFone\ntwo"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto text = openText("s.txt", "one\n");
        // The same steps as typeInto but without its last six seconds, so the check made at
        // opening is still recent enough to be trusted when editing ends.
        if (each.recentCheck) {
            page = text;
            driver().setCaret(text->pTextView, text->pTextView->text().length());
            type("two");
            advance(VLNTextDocumentViewController::cQuickSaveDelay + 0.1);
        } else {
            typeInto(text, "two");
        }
        // Must come after the quick save and before finishEditing, so that the document is already
        // dirty when the file changes under it.
        each.meanwhile();
        text->finishEditing();
        // finishEditing only starts the work; an alert may come from settle onwards, never from
        // within the call.
        EXPECT_TRUE(alertTitles().empty()) << "nothing inside the call: " << alertTitles();
        settle();
        EXPECT_EQ(remoteOf(text)->pRemoteStatus(), each.status);
        EXPECT_EQ(remoteOf(text)->pDirty(), each.dirtyAfter);
        if (*each.alert) {
            EXPECT_NE(alertTitles().find(each.alert), std::string::npos) << alertTitles();
        } else {
            // The deleted-file row passes here too, since its alert is still half a second away.
            EXPECT_TRUE(alertTitles().empty()) << alertTitles();
        }
        // Just past the 0.5 s delay of the deleted-file alert.
        advance(0.6);
        if (*each.delayed) {
            // Compared in full, with the semicolon that alertTitles puts after each title, so a
            // second alert would fail the row.
            EXPECT_EQ(alertTitles(), each.delayed);
        }
        EXPECT_EQ(readFile("s.txt"), each.fileAfter);
        // The rows share one file name and one list of alerts, so an alert or a file left over
        // would be read as the next row's result.
        for (const auto& shown : NYXAlertView::visibleAlertViews())
            if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) alert->dismissWithClickedButtonIndex_animated(0, false);
        settle();
        std::filesystem::remove(file);
    }
}

TEST_F(RootSavingTest, ACheckThatFailsForAnotherReasonKeepsTheDocumentDirtyWithItsError) {
    auto text = openTextWhoseUploadFails("f.txt", "one\n");
    // The failed check is taken neither for a deleted nor for a changed file: there is no alert,
    // the error stays on the document and the storage keeps the old bytes.
    EXPECT_EQ(remoteOf(text)->pRemoteStatus(), VLNRemoteDocumentStatusUnknown);
    EXPECT_TRUE(remoteOf(text)->pDirty());
    ASSERT_TRUE(text->pDocument->pLastError());
    EXPECT_NE(text->pDocument->pLastError()->code(), 6);
    EXPECT_TRUE(alertTitles().empty()) << alertTitles();
    EXPECT_EQ(readFile("f.txt"), "one\n");
}

TEST_F(RootSavingTest, AStoreSaveRefusedIsToldOnceAndTheNextSaveWritesTheKeptText) {
    auto text = openText("full.txt", "one\n");
    // Has to be set before typeInto, because the quick save in there is the one to be refused.
    cd::testing::failNextSave(ns::Error::errorWithDomain_code_message(u"SQLite", 13, u"SQLite error 13: database or disk is full"));
    typeInto(text, "two");
    ASSERT_EQ(alertTitles(), "Document error;");
    EXPECT_EQ(topAlert()->message().value_or(u""),
              u"The changes could not be saved to On My Device (SQLite error 13: database or disk is full). They stay on this page, "
              u"and the next save tries again.");
    // The text stays: on the page, dirty, and pending in the store.
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(remoteOf(text)->pDirty());
    EXPECT_EQ(text->pTextView->text(), u"one\ntwo");
    // A second refusal while the alert is up adds no second alert.
    cd::testing::failNextSave(nullptr);
    typeInto(text, "three");
    EXPECT_EQ(alertTitles(), "Document error;");
    EXPECT_TRUE(context->hasChanges());
    // The next save that the store takes writes it all, with no alert.
    topAlert()->dismissWithClickedButtonIndex_animated(0, false);
    bool refused = false;
    // Watches the failure notification as well as the alerts, so a refusal that put up no alert
    // would still be noticed.
    auto watch = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        VLNDocumentStoreSaveFailedNotification, ns::Id(), [&](const ns::Notification&) { refused = true; });
    typeInto(text, "four");
    // The block holds a reference to a local variable, so the observer must go before the test
    // returns.
    ns::NotificationCenter::defaultCenter().removeObserver(watch);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(alertTitles().empty()) << alertTitles();
}

TEST_F(RootSavingTest, APageLeftBeforeTheCheckEndsGetsNoAlertAndStaysDirty) {
    auto text = openText("left.txt", "one\n");
    typeInto(text, "two");
    std::filesystem::remove(std::string(documents("left.txt").UTF8String()));
    text->finishEditing();
    // Leaves the page before settle lets the check end, so its result arrives when the page is no
    // longer the current one.
    root->manuallyScrollToPageWithIndex(0, ui::PageDirection::Reverse, false);
    settle();
    advance(0.6);
    // The result is still recorded on the document; only the alert is left out, even after the 0.6
    // s in which it would have appeared.
    EXPECT_EQ(remoteOf(text)->pRemoteStatus(), VLNRemoteDocumentStatusDeleted);
    EXPECT_TRUE(remoteOf(text)->pDirty());
    EXPECT_TRUE(alertTitles().empty()) << alertTitles();
}

TEST_F(RootSavingTest, TheDeletedFileAlertClosesThePageOrRescuesTheTextAsANewFile) {
    // A file removed behind the app's back: its text lives on in the document and the backup copy.
    auto text = openText("gone.txt", "kept\n");
    typeInto(text, " text");
    std::filesystem::remove(std::string(documents("gone.txt").UTF8String()));
    text->finishEditing();
    settle();
    advance(0.6);
    ASSERT_TRUE(topAlert());
    topAlert()->dismissWithClickedButtonIndex_animated(0, false);  // Cancel: nothing changes
    settle();
    ASSERT_TRUE(text->pDocument->pRelativePath());
    // Read from the document's own copy at pRelativePath, because the storage no longer has the
    // file: the mark, "kept\n" and the typed " text".
    EXPECT_EQ(readFile(text->pDocument->pRelativePath()->UTF8String()), kBom + "kept\n text");
    EXPECT_TRUE(remoteOf(text)->pDirty());

    // The answer is prepared before the button is pressed, since the panel is made while the alert
    // is being handled. No name is given, so the proposed one is used and the rescued text gets
    // the old name, gone.txt.
    auto panels = play({false, localRoot(), std::nullopt, false});
    // Cancel left the document dirty, so ending the editing once more finds the file missing again
    // and brings the same alert back.
    text->finishEditing();
    settle();
    advance(0.6);
    ASSERT_TRUE(topAlert());
    topAlert()->dismissWithClickedButtonIndex_animated(2, false);  // Save As
    settle();
    ASSERT_EQ(panels->size(), 1u);
    EXPECT_EQ((*panels)[0]->pFileName, u"gone");
    EXPECT_EQ((*panels)[0]->pExtension, u"txt");
    EXPECT_EQ(readFile("gone.txt"), kBom + "kept\n text");
    // The document now belongs to the file just written, so it is clean again and still on the
    // same page.
    EXPECT_EQ(remoteOf(text)->pRemoteStatus(), VLNRemoteDocumentStatusNotModified);
    EXPECT_FALSE(remoteOf(text)->pDirty());
    EXPECT_EQ(root->pCurrentTextDocumentViewController(), text);

    const auto pagesBefore = pages().size();
    std::filesystem::remove(std::string(documents("gone.txt").UTF8String()));
    // The save above made the document clean, and a clean one asks nothing when editing ends, so a
    // new change is needed to get the alert a third time.
    typeInto(text, "!");
    text->finishEditing();
    settle();
    advance(0.6);
    ASSERT_TRUE(topAlert());
    topAlert()->dismissWithClickedButtonIndex_animated(1, false);  // Close, without asking again
    settle();
    // Exactly one page is gone although the "!" was never uploaded: Close gives the unsaved text
    // up.
    EXPECT_EQ(pages().size(), pagesBefore - 1);
    EXPECT_TRUE(alertTitles().empty()) << alertTitles();
    EXPECT_NE(root->pCurrentDocumentViewController(), text);
}

TEST_F(RootSavingTest, BecomingActiveOrTheNetworkReturningRestartsOnlyUploadsInFlight) {
    auto& reachability = NYXReachability::getInstance();
    // The connection test goes to a shared object and keeps its own reference to the flag, so the
    // flag stays valid after this test returns. It is atomic so that it may be read on another
    // thread.
    auto reachable = std::make_shared<std::atomic<bool>>(false);
    reachability.setConnectionTest([reachable](const std::string&, int) { return reachable->load(); });
    reachability.probe();
    // The loss must be noticed before the rows begin, or the network coming back in the last one
    // would be no change.
    ASSERT_TRUE(await([&] { return !reachability.isInternetAvailable(); }));

    auto first = openText("first.txt", "1\n");
    typeInto(first, "a");
    auto second = openText("second.txt", "2\n");
    typeInto(second, "b");
    struct Trigger {
        const char* name;
        std::function<void()> fire;
        bool restarts;
    };
    const Trigger triggers[] = {
        {"network still lost", [] { ns::NotificationCenter::defaultCenter().postNotificationName_object(kReachabilityChangedNotification); }, false},
        {"became active", [] { ns::NotificationCenter::defaultCenter().postNotificationName_object(ui::UIApplicationDidBecomeActiveNotification); }, true},
        {"network back",
         [&] {
             *reachable = true;
             // The answer to a probe may come later, so the row waits for it before the loop looks
             // at the request.
             reachability.probe();
             ASSERT_TRUE(await([&] { return reachability.isInternetAvailable(); }));
         },
         true},
    };
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(documents("Repository"), true, nullptr);
    // Every round marks the first document as changed and starts its upload anew, because settle
    // at the end of the round before let that upload finish.
    for (const auto& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        // The first document's upload is under way; the second one's has not started.
        remoteOf(first)->noteContentsChange();
        remoteOf(first)->uploadContentsAndAllowStorageOpening_WithCompletion(false, nullptr);
        auto running = remoteOf(first)->pRemoteFile();
        auto request = running->pUploadContentsRequest();
        // Without a running request the comparison after the trigger would prove nothing.
        ASSERT_TRUE(request);
        trigger.fire();
        // The restarted upload replaced the running request of the same file.
        EXPECT_EQ(running->pUploadContentsRequest() != request, trigger.restarts);
        // The second document is dirty as well, but a trigger must not start an upload that was
        // not already running.
        EXPECT_FALSE(remoteOf(second)->pUploadingContents());
        settle();
    }
    // The typed "b" has not reached the storage in any of the rounds.
    EXPECT_EQ(readFile("second.txt"), "2\n");
}

TEST_F(RootSavingTest, ARenamedFileKeepsItsUnsavedTextAndTheNextUploadGoesToTheNewName) {
    auto twin = openText("twin.txt", "shared\n");  // two pages on one file: only the first follows
    auto text = openText("old.txt", "text\n");
    auto second = openText("twin.txt", "shared\n");
    (void)second;
    // Opening the second twin made that page current, so the test goes back to the page it is
    // about to type into.
    root->manuallyScrollToPageWithIndex(text->pPage->pIndex().value_or(0), ui::PageDirection::Reverse, false);
    settle();
    typeInto(text, "more");
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"old.txt", "new.txt"}, {"twin.txt", "twin2.txt"}}) {
        auto file = localFile(from);
        // Renaming changes the file object itself, which is then posted as the new file, so the
        // old name has to be copied first.
        auto before = file->copy();
        bool renamed = false;
        file->renameTo_withSuccessBlock_andFailureBlock(ns::String(to), [&] { renamed = true; }, nullptr);
        ASSERT_TRUE(await([&] { return renamed; }));
        // The notification is posted by the test, and the pages find their file through the old
        // one and take over the new one.
        post(DXDidRenameFileNotification, {{DXDidRenameFileNotificationKeyOldFile, ns::Id(before)}, {DXDidRenameFileNotificationKeyNewFile, ns::Id(file)}});
    }
    EXPECT_EQ(text->pDocument->pName(), u"new.txt");
    EXPECT_TRUE(remoteOf(text)->pDirty());
    EXPECT_EQ(text->pTextView->text(), u"text\nmore");
    EXPECT_EQ(remoteOf(twin)->pRemoteFile()->pName(), u"twin2.txt");
    // Two pages were opened on twin.txt and one followed the rename, so the store must still hold
    // one document under the old name.
    int stillOnOld = 0;
    for (const auto& each : VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{}))
        if (each->pDocument() && each->pDocument()->pName() == u"twin.txt") ++stillOnOld;
    EXPECT_EQ(stillOnOld, 1);

    text->finishEditing();
    settle();
    EXPECT_EQ(readFile("new.txt"), kBom + "text\nmore");
    // The upload made no second file under the old name.
    EXPECT_EQ(readFile("old.txt"), "<missing>");
}

TEST_F(RootSavingTest, ADeletedFileIsMarkedAndAnOverwriteClosesOnlyCleanOtherPages) {
    auto clean = openText("o.txt", "o\n");
    auto dirty = openText("o.txt", "o\n");
    auto current = openText("o.txt", "o\n");
    // Makes the document dirty without typing, so the three pages differ only in this mark and in
    // which one is current.
    remoteOf(dirty)->noteContentsChange();
    const auto pagesBefore = pages().size();
    auto file = localFile("o.txt");
    // Only the notification is posted and the file stays on disk, so the deleted status comes from
    // the message and not from a check.
    post(DXDidDeleteFileNotification, {{DXDidDeleteFileNotificationKeyFile, ns::Id(file)}});
    EXPECT_EQ(remoteOf(clean)->pRemoteStatus(), VLNRemoteDocumentStatusDeleted);  // only the first page in order
    EXPECT_EQ(remoteOf(dirty)->pRemoteStatus(), VLNRemoteDocumentStatusNotModified);
    auto elsewhere = localFile("o.txt");
    elsewhere->setPStorageType(DXStorageTypeICloud);  // the same path on another storage is another file
    post(DXDidOverwriteFileNotification, {{DXDidOverwriteFileNotificationKeyFile, ns::Id(elsewhere)}});
    EXPECT_EQ(pages().size(), pagesBefore);

    post(DXDidOverwriteFileNotification, {{DXDidOverwriteFileNotificationKeyFile, ns::Id(file)}});
    settle();
    // The current page is clean too, yet only the clean page in the background is closed.
    EXPECT_EQ(pages().size(), pagesBefore - 1);
    // A closed page may have let go of its document, or the document may be deleted or out of its
    // context; the null test comes first because the others need the object.
    EXPECT_TRUE(!clean->pDocument || clean->pDocument->isDeleted() || !clean->pDocument->managedObjectContext());
    ASSERT_FALSE(dirty->pDocument->isDeleted());
    EXPECT_TRUE(remoteOf(dirty)->pDirty());
    // The page with unsaved changes stays open and is marked as modified, so the overwrite does
    // not cost the user any text.
    EXPECT_EQ(remoteOf(dirty)->pRemoteStatus(), VLNRemoteDocumentStatusModified);
    EXPECT_EQ(root->pCurrentTextDocumentViewController(), current);
}

TEST_F(RootSavingTest, SaveAsToTheCloudRebindsTheDocumentAndLeavesTheOldFileAsItWas) {
    ASSERT_FALSE(svc::UbiquityContainer::setAccountSignedIn(true));
    // Sets the library up with both storages, since the panel's folder below is the root of the
    // cloud one.
    DXDockra::initializeWithOptions(
        {{DXDockraOptionsKeySupportedStorages, ns::Id(ns::Array{ns::Id(ns::String(DXStorageTypeLocal)), ns::Id(ns::String(DXStorageTypeICloud))})}});
    DXDockra::sharedKit()->setPEditableFilesExtensions(ns::Array{ns::Id(ns::String(u"md"))});
    auto text = openText("draft.md", "old\n");
    typeInto(text, "new");
    auto panels = play({false, DXDockra::sharedKit()->rootFolderForStorageType(DXStorageTypeICloud), std::nullopt, false});
    DXFilePtr saved;
    // Kept apart from the file, because a null file is an answer as well.
    bool answered = false;
    // The source is an md file and no extension is passed, so the result shows that the default is
    // txt and not the extension of the source.
    root->saveDocument_withName_extension_completion(text->pDocument, u"copy", std::nullopt, [&](const DXFilePtr& file) {
        saved = file;
        answered = true;
    });
    EXPECT_FALSE(answered) << "never inside the call";
    ASSERT_TRUE(await([&] { return answered; }));
    ASSERT_TRUE(saved) << (*panels)[0]->pProblem.value_or(u"").UTF8String();
    EXPECT_EQ(saved->pName(), u"copy.txt");  // no extension given: "txt"
    EXPECT_EQ(saved->pStorageType(), DXStorageTypeICloud);
    // The typed "new" went only into the copy; the old file never receives it, because the
    // document belongs to the new file from now on.
    EXPECT_EQ(readFile("draft.md"), "old\n");
    EXPECT_EQ(text->pDocument->pName(), u"copy.txt");
    EXPECT_EQ(text->pDocument->pSourceFileName(), u"copy.txt");
    EXPECT_FALSE(remoteOf(text)->pDirty());
    EXPECT_EQ(remoteOf(text)->pRemoteStatus(), VLNRemoteDocumentStatusNotModified);
    EXPECT_TRUE(remoteOf(text)->pRemoteFile()->isEqualToFile(*saved));
    EXPECT_FALSE((*panels)[0]->pPresented);

    // The same document for the note service is note markup, for any other storage its text.
    auto& provider = (*panels)[0]->pContentProvider;
    // The provider makes the content for the storage it is asked about, so it can be called here
    // for storages that this save did not use.
    const std::string enml(provider(DXStorageTypeEvernote)->asStringView());
    const std::string plain(provider(DXStorageTypeLocal)->asStringView());
    EXPECT_NE(enml.find("<en-note"), std::string::npos) << enml;
    EXPECT_EQ(plain.find("<en-note"), std::string::npos) << plain;
    EXPECT_NE(plain.find("new"), std::string::npos) << plain;
}

TEST_F(RootSavingTest, ACancelledOrRefusedSaveLeavesTheDocumentAsItWas) {
    auto text = openText("keep.txt", "keep\n");
    typeInto(text, "x");
    writeFile("taken.txt", "someone else's\n");
    // In order: the user cancels, the chosen name is already taken, and the name leads out of the
    // folder. Each must end with a null file.
    const VLNPlayedSavePanel::Answer answers[] = {
        {true, localRoot(), std::nullopt, false},
        {false, localRoot(), ns::String(u"taken.txt"), false},
        {false, localRoot(), ns::String(u"../escape"), false},
    };
    for (const auto& answer : answers) {
        play(answer);
        bool answered = false;
        // Starts as a real file, so finding it empty later proves that the completion handed over
        // null.
        DXFilePtr saved = std::make_shared<DXFile>();
        root->saveDocument_withName_extension_completion(text->pDocument, u"keep", ns::String(u"txt"), [&](const DXFilePtr& file) {
            saved = file;
            answered = true;
        });
        ASSERT_TRUE(await([&] { return answered; }));
        EXPECT_FALSE(saved);
        EXPECT_EQ(text->pDocument->pName(), u"keep.txt");
        // A failed Save As must not count as a save: the typed "x" is still waiting for upload to
        // keep.txt.
        EXPECT_TRUE(remoteOf(text)->pDirty());
        EXPECT_EQ(remoteOf(text)->pRemoteFile()->pName(), u"keep.txt");
    }
    EXPECT_EQ(readFile("taken.txt"), "someone else's\n");
    // With its extension the third name would have ended up one level above Documents, so that is
    // where the test looks.
    EXPECT_FALSE(std::filesystem::exists(std::string(documents("").stringByDeletingLastPathComponent().UTF8String()) + "/escape.txt"));
}

// A save panel that shows its screen and never answers: the user is still choosing.
class UndecidedSavePanel final : public VLNSavePanel {
public:
    void presentFromViewController(ui::ViewController&) override {}
    // Nothing is shown here, so nothing needs closing, but the completion still has to be called
    // or whoever waits for the panel to go would wait for ever.
    void dismissWithCompletion(ns::Block<void()> completion) override { ns::callOnceAndClear(completion); }
    std::shared_ptr<ui::ViewController> viewController() override {
        // Made at the first request and kept, so every later request gets the same screen.
        if (!screen) screen = std::make_shared<ui::ViewController>();
        return screen;
    }
    std::shared_ptr<ui::ViewController> screen;
};

TEST_F(RootSavingTest, OnATabletSaveAsIsTheRootsThemedPopoverAtTheShareButton) {
    useProfile(ui::DeviceProfile::tablet());
    auto text = openText("pad.txt", "pad\n");
    typeInto(text, "x");
    text->finishEditing();
    settle();
    // The share menu's popover gives way to the panel.
    root->openShareMenuWithView(0);
    auto menu = root->pPopoverController;
    ASSERT_TRUE(menu && menu->isPopoverVisible());
    auto panels = play({false, localRoot(), ns::String(u"pad copy"), false});
    DXFilePtr saved;
    bool answered = false;
    root->saveDocument_withName_extension_completion(text->pDocument, u"pad", ns::String(u"txt"), [&](const DXFilePtr& file) {
        saved = file;
        answered = true;
    });
    // Checked right after the call: the menu is already gone and the root holds another popover
    // for the panel.
    EXPECT_FALSE(menu->isPopoverVisible());
    auto popover = root->pPopoverController;
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverContentSize().width, VLNRootViewController::popoverPreferredContentSize().width);
    EXPECT_EQ(popover->popoverArrowDirection(), ui::PopoverArrowDirectionDown);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLNPopoverBackgroundView>(popover->backgroundView()));
    ASSERT_TRUE(popover->anchorRect());
    EXPECT_EQ(popover->anchorRect()->minX(), root->pShareButton->frameInWindow().minX());
    // The panel refers to its popover and button only weakly, so both must still be alive for
    // these checks to pass.
    EXPECT_EQ((*panels)[0]->pPopoverController.lock(), popover);
    EXPECT_EQ((*panels)[0]->pPopoverControllerButtonItem.lock(), root->pShareButton);
    // On a tablet the panel lives in the popover alone and is not presented over the root as well.
    EXPECT_FALSE(root->presentedViewController());
    ASSERT_TRUE(await([&] { return answered; }));
    ASSERT_TRUE(saved) << (*panels)[0]->pProblem.value_or(u"").UTF8String();
    EXPECT_EQ(saved->pName(), u"pad copy.txt");
    EXPECT_FALSE(popover->isPopoverVisible());
    // Once the answer is in, the root lets go of both the popover and the panel, so nothing of
    // this save is left for the next one.
    EXPECT_FALSE(root->pPopoverController);
    EXPECT_FALSE(root->pSavePanel);
}

TEST_F(RootSavingTest, OnATabletATouchBesideTheSaveAsPopoverIsACancel) {
    useProfile(ui::DeviceProfile::tablet());
    auto text = openText("beside.txt", "beside\n");
    // This panel never answers, so the one answer counted below can come only from the popover
    // being closed.
    VLNSavePanel::registerMaker([] { return std::make_shared<UndecidedSavePanel>(); });
    // A count and not a flag, so a completion called twice would show.
    int answers = 0;
    DXFilePtr saved = std::make_shared<DXFile>();
    root->saveDocument_withName_extension_completion(text->pDocument, u"beside", ns::String(u"txt"), [&](const DXFilePtr& file) {
        saved = file;
        ++answers;
    });
    auto popover = root->pPopoverController;
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    // A touch on the view around the popover stands for the user tapping beside it.
    popover->touchableView()->touchBegan();
    settle();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(root->pPopoverController);
    EXPECT_EQ(text->pDocument->pName(), u"beside.txt");
}

}  // namespace
