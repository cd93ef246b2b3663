/*
 * Drives a document bound to a file in local storage through status checks, uploads and
 * overwrites, with real files standing for the remote side. The work finishes asynchronously, so
 * tests start it, run the loop until the completion arrives and then look at the dirty flag, the
 * remote status, the last error and the notifications. A plain upload clears the dirty flag but
 * leaves the status alone, whereas an overwrite settles both. Failures keep the document dirty so
 * that the text still counts as unsaved.
 */
#include "Dockra/Core/DXErrors.hpp"
#include "Editor/Tests/EditorStoreFixture.hpp"
#include "Platform/Testing/NotificationRecorder.hpp"

namespace {

using ns::testing::NotificationRecorder;

class VLNRemoteDocumentTest : public EditorStoreTest {
protected:
    // A document on a page bound to a file of the local storage; the file
    // exists unless `text` is nil, and the stored object carries its current date.
    VLNRemoteDocumentPtr remoteFor(const std::string& relative, const char* text = "on disk") {
        if (text) write(documents(relative), text);
        auto file = localFile(relative);
        // The stored date equals the one on disk, so a check finds the file unchanged unless a
        // test alters one of them.
        if (text) file->setPModificationDate(modificationDate(relative));
        auto remote = pageWithFile(0, file)->pDocument()->pRemoteDocument();
        // The text to upload differs from what is on disk, so a written file can be told from an
        // untouched one.
        remote->pDocument()->setPTextConverter(RecordingConverter::withText("edited"));
        return remote;
    }
    // Call it only for a file that exists, since the attributes are used directly. A file without
    // a date gives an empty result.
    static std::optional<ns::Date> modificationDate(const std::string& relative) {
        auto attributes = files().attributesOfItemAtPath_error(documents(relative), nullptr);
        // The value holds the date the pointer points into: keep it alive.
        const ns::Id value = attributes->objectForKey(ns::NSFileModificationDate);
        auto date = value.date();
        return date ? std::optional<ns::Date>(*date) : std::nullopt;
    }
    // Runs the check and the loop until its completion came; the order of completion and notification.
    std::vector<std::string> check(const VLNRemoteDocumentPtr& remote) {
        std::vector<std::string> order;
        auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            VLNRemoteDocumentFinishedRemoteStatusCheckNotification, ns::Id(remote), [&](const ns::Notification& n) {
                order.push_back(n.userInfo().objectForKey(VLNRemoteDocumentNotificationKeyError).isNil() ? "notification"
                                                                                                         : "notification with error");
            });
        remote->checkRemoteStatusWithCompletion([&] { order.push_back("completion"); });
        runUntil([&] { return order.size() == 2; }, 10.0);
        // The block writes to a local variable by reference, so the observer has to go before this
        // method returns.
        ns::NotificationCenter::defaultCenter().removeObserver(token);
        return order;
    }
};

TEST_F(VLNRemoteDocumentTest, StatusNamesAndUnknownValues) {
    const std::pair<ns::Integer, const char*> cases[] = {{0, "VLNRemoteDocumentStatusUnknown"},
                                                         {1, "VLNRemoteDocumentStatusModified"},
                                                         {2, "VLNRemoteDocumentStatusNotModified"},
                                                         {3, "VLNRemoteDocumentStatusDeleted"},
                                                         {7, "Unknown VLNRemoteDocumentStatus: 7"}};
    // A number outside the known range is written into the text and not mapped to one of the
    // names; 7 shows this.
    for (const auto& [status, name] : cases) EXPECT_EQ(stringFromRemoteDocumentStatus(status).UTF8String(), name);
}

TEST_F(VLNRemoteDocumentTest, RecentOrSettledStatusesAreNotCheckedAgain) {
    struct Case {
        VLNRemoteDocumentStatus status;
        double secondsAgo;
    };
    // "Not modified" holds only for a while: at 3 seconds old it is reused here, while the next
    // test uses one 10 seconds old and gets a new check. "Modified" and "deleted" stay settled
    // even after an hour.
    const Case cases[] = {{VLNRemoteDocumentStatusNotModified, 3}, {VLNRemoteDocumentStatusModified, 3600},
                          {VLNRemoteDocumentStatusDeleted, 3600}};
    for (const auto& row : cases) {
        SCOPED_TRACE(stringFromRemoteDocumentStatus(row.status).UTF8String());
        auto remote = remoteFor("gone.txt", nullptr);  // a check would find it deleted
        remote->setPRemoteStatus(row.status);
        remote->setPRemoteStatusCheckDate(ns::Date::dateWithTimeIntervalSinceNow(-row.secondsAgo));
        bool completed = false;
        NotificationRecorder notes({VLNRemoteDocumentFinishedRemoteStatusCheckNotification});
        // The completion is called before this call returns, so the loop need not run. A skipped
        // check still posts its notification, without an error, so observers waiting for it are
        // not left hanging.
        remote->checkRemoteStatusWithCompletion([&] { completed = true; });
        EXPECT_TRUE(completed) << "called at once";
        EXPECT_FALSE(remote->pLoadingInfo());
        ASSERT_EQ(notes.notifications().size(), 1u);
        EXPECT_TRUE(notes.notifications()[0].userInfo().objectForKey(VLNRemoteDocumentNotificationKeyError).isNil());
        EXPECT_EQ(remote->pRemoteStatus(), row.status);
    }
}

TEST_F(VLNRemoteDocumentTest, ACheckFindsTheFileUnchangedChangedOrDeleted) {
    // The status is the same before and after, so only the renewed check date shows that a check
    // took place.
    auto unchanged = remoteFor("same.txt");
    unchanged->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
    unchanged->setPRemoteStatusCheckDate(ns::Date::dateWithTimeIntervalSinceNow(-10));
    EXPECT_EQ(check(unchanged), (std::vector<std::string>{"completion", "notification"}));
    EXPECT_EQ(unchanged->pRemoteStatus(), VLNRemoteDocumentStatusNotModified);
    EXPECT_LT(std::abs(unchanged->pRemoteStatusCheckDate()->timeIntervalSinceNow()), 1.0);

    auto changed = remoteFor("changed.txt");
    // The stored date is five seconds after the reference date and cannot equal that of a file
    // just written, so the contents need not differ for the status to become modified.
    changed->pRemoteFile()->setPModificationDate(ns::Date::dateWithTimeIntervalSinceReferenceDate(5));
    EXPECT_EQ(check(changed), (std::vector<std::string>{"completion", "notification"}));
    EXPECT_EQ(changed->pRemoteStatus(), VLNRemoteDocumentStatusModified);

    auto deleted = remoteFor("deleted.txt", nullptr);
    // A missing file is both a result and an error: the status and the check date are set as after
    // any finished check, while the notification and the document's last error report the failure.
    EXPECT_EQ(check(deleted), (std::vector<std::string>{"completion", "notification with error"}));
    EXPECT_EQ(deleted->pRemoteStatus(), VLNRemoteDocumentStatusDeleted);
    ASSERT_TRUE(deleted->pDocument()->pLastError());
    EXPECT_EQ(deleted->pDocument()->pLastError()->code(), DXErrorCodeFileDoesNotExist);
    ASSERT_TRUE(deleted->pRemoteStatusCheckDate());
}

TEST_F(VLNRemoteDocumentTest, AnUploadWritesTheTextAndClearsDirtyOnly) {
    auto remote = remoteFor("up.txt");
    remote->noteContentsChange();
    // Set beforehand to show that uploading does not decide the status. The old error next to it
    // must be gone after a success.
    remote->setPRemoteStatus(VLNRemoteDocumentStatusModified);
    remote->pDocument()->setPLastError(ns::Error::errorWithDomain_code_message(u"Old", 1, u"old"));
    NotificationRecorder notes({VLNRemoteDocumentFinishedContentsUploadNotification});
    // The outer optional tells "not called yet" from "called with a null error", which is how
    // success is reported.
    std::optional<ns::ErrorPtr> result;
    remote->uploadContentsAndAllowStorageOpening_WithCompletion(false, [&](const ns::ErrorPtr& error) { result = error; });
    // The flag is already set when the call returns, before the loop has run.
    EXPECT_TRUE(remote->pUploadingContents());
    runUntil([&] { return result.has_value(); }, 10.0);
    EXPECT_EQ(*result, nullptr);
    EXPECT_EQ(read(documents("up.txt")), "TXT:edited");
    EXPECT_FALSE(remote->pDirty());
    EXPECT_EQ(remote->pRemoteStatus(), VLNRemoteDocumentStatusModified);
    EXPECT_FALSE(remote->pDocument()->pLastError());
    ASSERT_EQ(notes.notifications().size(), 1u);
    // On success the error key is absent, not present with an empty value, so observers can test
    // for the key.
    EXPECT_EQ(notes.notifications()[0].userInfo().allKeys(), std::vector<ns::String>{VLNRemoteDocumentNotificationKeyDocument});
}

TEST_F(VLNRemoteDocumentTest, ChangesMadeDuringAnUploadKeepTheDocumentDirty) {
    auto remote = remoteFor("racing.txt");
    remote->noteContentsChange();
    std::optional<ns::ErrorPtr> result;
    remote->uploadContentsAndAllowStorageOpening_WithCompletion(false, [&](const ns::ErrorPtr& error) { result = error; });
    // This change comes after the upload was started, so the success that follows must not clear
    // the dirty flag; doing so would hide the newer text from the next save.
    remote->noteContentsChange();  // typed while the bytes were on their way
    runUntil([&] { return result.has_value(); }, 10.0);
    EXPECT_EQ(*result, nullptr);
    EXPECT_TRUE(remote->pDirty());

    // Without the reset the wait below would end at once on the first upload's result.
    result.reset();
    remote->uploadContents();
    // Asked for right after another upload, before the loop has run. Its completion must still
    // arrive, and the document must be clean by then.
    remote->uploadContentsAndAllowStorageOpening_WithCompletion(false, [&](const ns::ErrorPtr& error) { result = error; });
    runUntil([&] { return result.has_value(); }, 10.0);
    EXPECT_FALSE(remote->pDirty());
}

TEST_F(VLNRemoteDocumentTest, AFailedUploadKeepsDirtyAndReportsTheError) {
    // The folder "nowhere" was never made, so the file cannot be written and the upload fails.
    auto remote = remoteFor("nowhere/lost.txt", nullptr);
    remote->noteContentsChange();
    NotificationRecorder notes({VLNRemoteDocumentFinishedContentsUploadNotification});
    std::optional<ns::ErrorPtr> result;
    remote->uploadContentsAndAllowStorageOpening_WithCompletion(false, [&](const ns::ErrorPtr& error) { result = error; });
    runUntil([&] { return result.has_value(); }, 10.0);
    ASSERT_TRUE(*result);
    EXPECT_TRUE(remote->pDirty());
    // The document keeps the same error object that the completion received.
    EXPECT_EQ(remote->pDocument()->pLastError(), *result);
    ASSERT_EQ(notes.notifications().size(), 1u);
    EXPECT_FALSE(notes.notifications()[0].userInfo().objectForKey(VLNRemoteDocumentNotificationKeyError).isNil());
    EXPECT_TRUE(log().lines().back().starts_with("VLNRemoteDocument: error while uploading document contents: "));
    // Failed for the text as it is; a change makes it a text no save has tried.
    EXPECT_TRUE(remote->pUploadFailedSinceLastChange());
    // The failure mark belongs to one state of the text, so a single change clears it although no
    // new upload was tried.
    remote->noteContentsChange();
    EXPECT_FALSE(remote->pUploadFailedSinceLastChange());
}

// An overwrite replaces a file; it does not bring one back. When the file is gone the call ends
// with an error, the document stays dirty and nothing is created on disk.
TEST_F(VLNRemoteDocumentTest, OverwriteUploadsOnlyOverAFileThatStillAnswers) {
    auto missing = remoteFor("vanished.txt", nullptr);
    missing->noteContentsChange();
    NotificationRecorder notes;
    std::optional<ns::ErrorPtr> result;
    missing->overwriteContentsWithCompletion([&](const ns::ErrorPtr& error) { result = error; });
    runUntil([&] { return result.has_value(); }, 10.0);
    ASSERT_TRUE(*result);
    EXPECT_TRUE(missing->pDirty());
    EXPECT_FALSE(files().fileExistsAtPath(documents("vanished.txt")));

    auto changed = remoteFor("theirs.txt", "their text");
    // The status says that the file was changed elsewhere, which is the case an overwrite exists
    // for. Afterwards it is "not modified", because the file now holds this document's text.
    changed->setPRemoteStatus(VLNRemoteDocumentStatusModified);
    changed->noteContentsChange();
    result.reset();
    changed->overwriteContentsWithCompletion([&](const ns::ErrorPtr& error) { result = error; });
    runUntil([&] { return result.has_value(); }, 10.0);
    EXPECT_EQ(*result, nullptr);
    EXPECT_EQ(read(documents("theirs.txt")), "TXT:edited");
    EXPECT_EQ(changed->pRemoteStatus(), VLNRemoteDocumentStatusNotModified);
    EXPECT_FALSE(changed->pDirty());
    EXPECT_EQ(log().lines().back(), "Overwriting remote document contents finished successfuly");
    // An overwrite reports through its completion alone. Neither the upload nor the status check
    // notification may appear, though it deals with both matters.
    EXPECT_FALSE(notes.contains(VLNRemoteDocumentFinishedContentsUploadNotification));
    EXPECT_FALSE(notes.contains(VLNRemoteDocumentFinishedRemoteStatusCheckNotification));
}

// The storage type picks the upload format: the same text "x" becomes "ENML:x" for Evernote and
// "TXT:x" for Box. The contents are asked for directly, so no upload runs here.
TEST_F(VLNRemoteDocumentTest, NotesGetNoteMarkupAndOtherStoragesText) {
    auto note = pageWithFile(0, localFile("Notebook/n1", DXStorageTypeEvernote))->pDocument();
    note->setPTextConverter(RecordingConverter::withText("x"));
    EXPECT_EQ(note->pRemoteDocument()->contentsForUpload()->asStringView(), "ENML:x");
    auto box = pageWithFile(1, localFile("b.txt", DXStorageTypeBox))->pDocument();
    box->setPTextConverter(RecordingConverter::withText("x"));
    EXPECT_EQ(box->pRemoteDocument()->contentsForUpload()->asStringView(), "TXT:x");
}

}  // namespace
