/*
 * Exercises the backup copies a document writes of its text: when one is made, what it is called,
 * who may read it, and what happens after a failed write. A test gives a document a
 * RecordingConverter, calls saveLocalCopy and then compares pRelativePath, pPath and the folder's
 * contents with the converter's "TXT:" export. Failures are real file system errors, caused by
 * putting a file or a folder where the write has to go. Retries are delayed calls on the main run
 * loop, so they run only when a test moves time on with advanceBy.
 */
#include "Editor/Tests/EditorStoreFixture.hpp"

#include <filesystem>

namespace {

class VLNDocumentBackupTest : public EditorStoreTest {
protected:
    VLNDocumentPtr documentWithText(const char* text) {
        // The document has no remote document, so its copies take the fallback extension.
        auto made = VLNDocument::insertIntoManagedObjectContext(context);
        made->setPTextConverter(RecordingConverter::withText(text));
        return made;
    }
    // Puts a plain file where the backup folder belongs, so that every write fails.
    void blockBackupFolder() {
        // Whatever is at the path has to go first, since a plain file cannot be written over a
        // folder. With a file there, no entry can be created beneath the path.
        files().removeItemAtPath_error(VLNDocument::backupFolderPath(), nullptr);
        write(VLNDocument::backupFolderPath(), "in the way");
    }
    // Leaves no folder behind, so the next successful save has to create it again.
    void unblockBackupFolder() { files().removeItemAtPath_error(VLNDocument::backupFolderPath(), nullptr); }
    std::vector<ns::String> backups() {
        // A missing or blocked folder counts as having no backups.
        return files().contentsOfDirectoryAtPath_error(VLNDocument::backupFolderPath(), nullptr).value_or(std::vector<ns::String>{});
    }
    // The delay is passed as text because the log line prints six decimals, as in "6.000000".
    std::string retryLine(const char* seconds) { return std::string("VLNDocument: Scheduling saveLocalCopy call after ") + seconds + " seconds"; }
};

TEST_F(VLNDocumentBackupTest, EmptyTextGetsNoCopy) {
    auto empty = documentWithText("");
    empty->saveLocalCopy();
    EXPECT_FALSE(empty->pRelativePath());
    auto bytesOnly = VLNDocument::insertIntoManagedObjectContext(context);
    bytesOnly->saveLocalCopy();  // neither text nor bytes
    EXPECT_FALSE(bytesOnly->pRelativePath());
    EXPECT_TRUE(backups().empty());
}

TEST_F(VLNDocumentBackupTest, ExtensionFollowsTheLinkedFileElseTheFallback) {
    struct Case {
        const char* fileName;  // nullptr: no remote document
        const char* fallback;
        const char* suffix;
    };
    // The fallback counts only when no file is linked: "README" has no extension of its own, and
    // its copy gets none either, although the fallback is "txt".
    const Case cases[] = {{nullptr, "txt", ".txt"}, {nullptr, "rtf", ".rtf"}, {"May.md", "txt", ".md"}, {"README", "txt", ""}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fileName ? row.fileName : "<unlinked>");
        auto made = row.fileName ? pageWithFile(0, localFile(row.fileName))->pDocument() : VLNDocument::insertIntoManagedObjectContext(context);
        made->setPTextConverter(RecordingConverter::withText("text"));
        made->saveLocalCopyWithExtension(ns::String(row.fallback));
        ASSERT_TRUE(made->pRelativePath());
        EXPECT_TRUE(made->pRelativePath()->hasPrefix(u"Auto-Backups/"));
        const ns::String extension = made->pRelativePath()->pathExtension();
        // pathExtension leaves out the dot, so it is put back for the comparison, except when
        // there is no extension at all.
        EXPECT_EQ(extension.isEmpty() ? std::string() : "." + extension.UTF8String(), row.suffix);
        EXPECT_EQ(read(*made->pPath()), "TXT:text");
    }
}

TEST_F(VLNDocumentBackupTest, ACopyKeepsItsNameUntilDeleted) {
    auto made = documentWithText("one");
    made->saveLocalCopy();
    const auto first = made->pRelativePath();
    // Changes the text inside the converter the document already holds. The static cast compiles
    // because VLNTextConverting is an ordinary base of the fake; its virtual base ns::Object could
    // not be cast down this way.
    std::static_pointer_cast<RecordingConverter>(made->pTextConverter())->text = ns::String();
    made->saveLocalCopy();  // an existing copy is renewed even with empty text
    EXPECT_EQ(made->pRelativePath(), first);
    EXPECT_EQ(read(*made->pPath()), "TXT:");
    made->deleteLocalCopy();
    EXPECT_FALSE(made->pRelativePath());
    EXPECT_TRUE(backups().empty());
    // After the deletion the next save is a first copy again, and an empty text would get none, so
    // the text has to be filled before saving.
    std::static_pointer_cast<RecordingConverter>(made->pTextConverter())->text = ns::String(u"two");
    made->saveLocalCopy();
    ASSERT_TRUE(made->pRelativePath());
    EXPECT_NE(made->pRelativePath(), first);
}

TEST_F(VLNDocumentBackupTest, ACopyIsReadableByItsOwnerOnlyLikeTheDocuments) {
    auto made = documentWithText("private words");
    for (int write = 0; write < 2; ++write) {  // the first copy and its renewal
        SCOPED_TRACE(write);
        made->saveLocalCopy();
        ASSERT_TRUE(made->pPath());
        // The mask keeps the read, write and execute bits of owner, group and others, and drops
        // special bits such as set-uid.
        const auto mode = std::filesystem::status(made->pPath()->UTF8String()).permissions() & std::filesystem::perms::all;
        EXPECT_EQ(mode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

TEST_F(VLNDocumentBackupTest, OpenedBytesAreCopiedWhenThereIsNoText) {
    auto made = VLNDocument::insertIntoManagedObjectContext(context);
    // No converter is set, so the bytes must arrive as they are, without the "TXT:" prefix.
    made->setPContents(ns::Data::fromString("raw bytes"));
    made->saveLocalCopy();
    ASSERT_TRUE(made->pPath());
    EXPECT_EQ(read(*made->pPath()), "raw bytes");
}

TEST_F(VLNDocumentBackupTest, FailedWritesKeepOneRetryThatBacksOff) {
    auto made = documentWithText("text");
    blockBackupFolder();
    made->saveLocalCopy();
    made->saveLocalCopy();  // a second failure replaces the pending retry
    EXPECT_FALSE(made->pRelativePath());
    // Two failures but one pending call: the first retry was cancelled when the second was
    // scheduled.
    EXPECT_EQ(runLoop().pendingPerformRequestCount(made), 1);
    // The delay doubles with each failure in a row: 3 seconds after the first, 6 after the second,
    // and 12 once the retry below has failed.
    EXPECT_EQ(made->nextBackupRetryDelay(), 6.0);
    const auto lines = log().lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), retryLine("6.000000"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), retryLine("3.000000")), 1);

    // Passes the 3-second mark, where the replaced retry would have fired, and stops 0.1 seconds
    // short of the current one. The pending count and the delay must still be unchanged.
    advanceBy(5.9);
    EXPECT_EQ(runLoop().pendingPerformRequestCount(made), 1);
    advanceBy(0.1);  // the retry fails too and backs off further
    EXPECT_EQ(made->nextBackupRetryDelay(), 12.0);
    EXPECT_EQ(runLoop().pendingPerformRequestCount(made), 1);

    unblockBackupFolder();
    // The folder is free again, so the retry after 12 seconds succeeds and schedules no further
    // one.
    advanceBy(12.0);
    EXPECT_EQ(runLoop().pendingPerformRequestCount(made), 0);
    ASSERT_TRUE(made->pPath());
    EXPECT_TRUE(made->pRelativePath()->hasSuffix(u".txt"));
    EXPECT_EQ(read(*made->pPath()), "TXT:text");
}

TEST_F(VLNDocumentBackupTest, AFailedRenewalLeavesTheOldCopyWholeUntilANewOneIsWritten) {
    auto made = documentWithText("old");
    made->saveLocalCopy();
    // Kept as a copy, because the failed renewal clears the document's own path.
    const ns::String oldPath = *made->pPath();
    // A folder in place of the copy's file makes the renewal fail.
    files().removeItemAtPath_error(oldPath, nullptr);
    // The inner "x" makes the folder at the old path non-empty, so removing the abandoned copy
    // later has to take its contents along.
    files().createDirectoryAtPath_withIntermediateDirectories_error(oldPath.stringByAppendingPathComponent("x"), true, nullptr);
    std::static_pointer_cast<RecordingConverter>(made->pTextConverter())->text = ns::String(u"new");
    made->saveLocalCopy();
    // With the name cleared, the retry picks a new one instead of running into the same blocked
    // path again.
    EXPECT_FALSE(made->pRelativePath());
    EXPECT_TRUE(files().fileExistsAtPath(oldPath));
    // One failure so far, so the retry is due after the first delay of 3 seconds.
    advanceBy(3.0);
    ASSERT_TRUE(made->pPath());
    EXPECT_EQ(read(*made->pPath()), "TXT:new");
    EXPECT_FALSE(files().fileExistsAtPath(oldPath)) << "the abandoned copy is removed";
    EXPECT_EQ(backups().size(), 1u);
}

TEST_F(VLNDocumentBackupTest, NoRetryAfterTheDocumentIsDeletedOrClosed) {
    auto deleted = documentWithText("a"), closed = documentWithText("b");
    blockBackupFolder();
    deleted->saveLocalCopy();
    closed->saveLocalCopy();
    context->deleteObject(deleted);
    // Deleting the object cancels its retry at once, before any time passes.
    EXPECT_EQ(runLoop().pendingPerformRequestCount(deleted), 0);
    closed->setPCloseDate(ns::Date::now());
    // Unblocked before time moves on: a retry still alive would now succeed and leave a file. With
    // the folder blocked, the checks below would hold even if the retry ran.
    unblockBackupFolder();
    advanceBy(3.0);
    EXPECT_FALSE(closed->pRelativePath());
    EXPECT_TRUE(backups().empty());

    auto removed = documentWithText("c");
    blockBackupFolder();
    removed->saveLocalCopy();
    removed->deleteLocalCopy();  // closing a page removes the copy: nothing is retried
    EXPECT_EQ(runLoop().pendingPerformRequestCount(removed), 0);
}

}  // namespace
