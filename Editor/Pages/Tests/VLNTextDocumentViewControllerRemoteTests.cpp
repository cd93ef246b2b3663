// The text page when its file changed on the local storage: the silent
// download, the alert and its postponing, and the failures of downloading
// and overwriting.
#include "Editor/Pages/Testing/PagesFixture.hpp"

namespace {

// Plays a second client that changes the file on the storage while a page has it open. What the
// page does is read from its text, the document's dirty flag, the bytes of the file and the titles
// of the alerts. Downloads and uploads finish later, so the tests use await() for their results
// and advance() for timers and closing alerts.
class RemotePageTest : public PagesTest {
protected:
    // The file changes behind the page's back, a little later than it was read.
    void changeFileOnStorage(const std::string& relative, const std::string& bytes) {
        advance(10);
        writeFile(relative, bytes);
    }
    std::vector<std::string> alertTitles() {
        std::vector<std::string> titles;
        // Titles are kept as often as they occur, so that a test can count how many times the same
        // question is open.
        for (const auto& shown : NYXAlertView::getShownAlertViewsList())
            if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) titles.push_back(alert->title().value_or(u"").UTF8String());
        return titles;
    }
    // Takes the key of a title, not its text, so the tests do not depend on the language.
    static bool contains(const std::vector<std::string>& titles, const ns::String& key) {
        return std::find(titles.begin(), titles.end(), ns::LocalizedString(key).UTF8String()) != titles.end();
    }
};

TEST_F(RemotePageTest, AChangeSeenWhileNotEditingWaitsForEditingThenDownloadsSilently) {
    open("old text", "r.txt", ns::UTF8StringEncoding);
    changeFileOnStorage("r.txt", "new text");
    // The check only sets a flag when it finds the change; the download starts with
    // beginEditing(). With nothing typed there is no local version to lose, so the user is not
    // asked.
    page->checkRemoteDocumentStatus();
    ASSERT_TRUE(await([&] { return page->pRemoteDocumentChanged; }));
    EXPECT_EQ(page->pTextView->text(), ns::String("old text")) << "nothing happens before editing begins";
    page->beginEditing();
    ASSERT_TRUE(await([&] { return page->pTextView->text() == ns::String("new text"); }));
    EXPECT_FALSE(page->pRemoteDocumentChanged);
    auto remote = page->pDocument->pRemoteDocument();
    // The downloaded text counts as the storage's own, so the document must be neither modified
    // nor dirty, or it would be uploaded again.
    EXPECT_EQ(remote->pRemoteStatus(), VLNRemoteDocumentStatusNotModified);
    EXPECT_FALSE(remote->pDirty());
    EXPECT_EQ(std::string(page->pDocument->pContents()->asStringView()), "new text");
    EXPECT_TRUE(NYXAlertView::visibleAlertViews().empty()) << "the synchronizing alert is gone, nothing was asked";
}

// Typing while the silent download runs (behind its Synchronizing alert): the
// download never replaces what was typed. The page keeps the text, asks about
// both versions, and the server's file stays as the other client left it;
// the question's Download then brings the server's text.
TEST_F(RemotePageTest, TextTypedWhileTheDownloadRunsIsKeptAndTheQuestionAsked) {
    open("old text", "r.txt", ns::UTF8StringEncoding);
    changeFileOnStorage("r.txt", "new text");
    page->checkRemoteDocumentStatus();
    ASSERT_TRUE(await([&] { return page->pRemoteDocumentChanged; }));
    page->beginEditing();
    // Checked without await(): running the loop here could finish the download before anything is
    // typed, and the test would miss the case it is about.
    ASSERT_TRUE(contains(alertTitles(), u"VLN_Doc_SynchronizingTitle")) << "the download is under way";
    type("typed ");
    ASSERT_TRUE(await([&] { return contains(alertTitles(), u"VLN_Doc_RemoteModification_Title"); })) << page->pTextView->text().UTF8String();
    advance(0.5);
    EXPECT_FALSE(contains(alertTitles(), u"VLN_Doc_SynchronizingTitle"));
    EXPECT_NE(page->pTextView->text().UTF8String().find("typed "), std::string::npos) << page->pTextView->text().UTF8String();
    EXPECT_NE(page->pTextView->text().UTF8String().find("old text"), std::string::npos) << page->pTextView->text().UTF8String();
    // The typed text has not reached the storage yet, so the document has to stay dirty until the
    // question is answered.
    EXPECT_TRUE(page->pDocument->pRemoteDocument()->pDirty());
    EXPECT_EQ(readFile("r.txt"), "new text");
    ASSERT_TRUE(driver().tapAlertButton(1));  // download
    ASSERT_TRUE(await([&] { return page->pTextView->text() == ns::String("new text"); })) << page->pTextView->text().UTF8String();
}

TEST_F(RemotePageTest, WithLocalChangesTheAlertWaitsForTheKeyboardAtMostSixteenTimes) {
    open("mine", "r.txt", ns::UTF8StringEncoding);
    page->beginEditing();
    type("!");
    // Stays true for the whole test, so only the limit on postponements can bring up the alert.
    services->keyboardMoving = true;
    page->contentsUploadFailedBecauseRemoteDocumentWasModified();
    // The call above already counts as the first postponement, and each step of 0.2 allows one
    // more try. After the 16th step, 3.2 in all, the alert is shown although the keyboard still
    // moves, and the count returns to zero for the next time.
    for (ns::UInteger postponed = 1; postponed <= 16; ++postponed) {
        EXPECT_EQ(page->pAlertPostponed, postponed);
        EXPECT_FALSE(contains(alertTitles(), u"VLN_Doc_RemoteModification_Title"));
        advance(0.2);
    }
    EXPECT_TRUE(contains(alertTitles(), u"VLN_Doc_RemoteModification_Title")) << "shown after the 16th postponement";
    EXPECT_EQ(page->pAlertPostponed, 0u);
}

// The buttons are 0 cancel, 1 download, 2 save as and 3 overwrite. Save as hands over to the page
// services and ends editing, so editing has to begin again before the second question.
TEST_F(RemotePageTest, TheAlertsChoicesDownloadSaveAsAndOverwrite) {
    open("mine", "r.txt", ns::UTF8StringEncoding);
    page->beginEditing();
    type("!");
    changeFileOnStorage("r.txt", "theirs");
    page->handleRemoteDocumentChanged();
    ASSERT_TRUE(driver().tapAlertButton(2));  // save as
    advance(0.5);
    EXPECT_EQ(services->calls, std::vector<std::string>{"saveAs"});
    EXPECT_FALSE(page->pIsEditing);

    page->beginEditing();
    page->handleRemoteDocumentChanged();
    ASSERT_TRUE(driver().tapAlertButton(3));  // overwrite
    // The typed "!" stands before the old text, as the cursor was at the start, and the uploaded
    // file begins with the UTF-8 byte order mark. The other client's "theirs" is gone.
    ASSERT_TRUE(await([&] { return readFile("r.txt") == "\xEF\xBB\xBF" "!mine"; })) << readFile("r.txt");
    EXPECT_FALSE(page->pDocument->pRemoteDocument()->pDirty());
}

TEST_F(RemotePageTest, APageAsksOnceUntilItsQuestionIsAnswered) {
    open("mine", "r.txt", ns::UTF8StringEncoding);
    page->beginEditing();
    type("!");
    changeFileOnStorage("r.txt", "theirs");
    auto questions = [&] {
        auto titles = alertTitles();
        return std::count(titles.begin(), titles.end(), ns::LocalizedString(u"VLN_Doc_RemoteModification_Title").UTF8String());
    };
    // Counted from here, so that an alert already in the list does not matter.
    const auto before = questions();
    // The check when the page showed and the one at the end of editing both find the change.
    page->handleRemoteDocumentChanged();
    page->handleRemoteDocumentChanged();
    // The second call finds the first question still open and adds none.
    EXPECT_EQ(questions(), before + 1);
    ASSERT_TRUE(driver().tapAlertButton(0));  // cancel
    // Lets the closing alert leave the list before the questions are counted again.
    advance(0.5);
    EXPECT_EQ(questions(), before);
    page->handleRemoteDocumentChanged();
    EXPECT_EQ(questions(), before + 1) << "answered, the next change asks again";
}

TEST_F(RemotePageTest, BytesTheConverterCannotReadKeepTheLocalText) {
    open("local words", "r.txt", ns::UTF8StringEncoding);
    page->beginEditing();
    type("!");
    auto remote = page->pDocument->pRemoteDocument();
    // Typing had set the flag, and with it set the page would ask before downloading.
    remote->setPDirty(false);  // nothing pending: the download runs without asking
    // A broken zip: no text, and no book that opens.
    changeFileOnStorage("r.txt", "PK\x03\x04mimetypeapplication/epub+zip and nothing else");
    page->handleRemoteDocumentChanged();
    ASSERT_TRUE(await([&] { return contains(alertTitles(), u"VLN_Sync_ErrorTitle"); })) << page->pTextView->text().UTF8String();
    // The text view keeps what was typed, while the document's contents checked below are still
    // the bytes it had before typing.
    EXPECT_EQ(page->pTextView->text(), ns::String("!local words"));
    EXPECT_FALSE(remote->pDirty()) << "the dirty flag is unchanged";
    ASSERT_TRUE(page->pDocument->pTextConverter());
    EXPECT_EQ(page->pDocument->pTextConverter()->pContentType(), VLNContentTypeStyledText) << "the converter is put back";
    EXPECT_EQ(std::string(page->pDocument->pContents()->asStringView()), "local words");
    EXPECT_FALSE(contains(alertTitles(), u"VLN_Doc_SynchronizingTitle"));
}

TEST_F(RemotePageTest, AFailedOverwriteShowsTheErrorAndStaysDirty) {
    open("mine", "r.txt", ns::UTF8StringEncoding);
    page->beginEditing();
    type("!");
    // With its file gone the overwrite has nothing to replace and must fail.
    ns::FileManager::defaultManager().removeItemAtPath_error(documents("r.txt"), nullptr);
    page->overwriteRemoteDocumentContents();
    ASSERT_TRUE(await([&] { return contains(alertTitles(), u"VLN_Sync_ErrorTitle"); }));
    EXPECT_FALSE(contains(alertTitles(), u"VLN_Doc_SynchronizingTitle"));
    // Still dirty, so the typed text keeps counting as not uploaded.
    EXPECT_TRUE(page->pDocument->pRemoteDocument()->pDirty());
}

}  // namespace
