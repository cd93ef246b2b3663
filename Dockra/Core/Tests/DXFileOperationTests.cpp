/*
 * Runs copies and moves that may replace an existing file, and checks what is left on disk and
 * what the caller hears. A replacing run goes in steps: the existing file is moved aside under a
 * backup name, the source is copied or moved in, and the backup is deleted; if the middle step
 * fails, the backup is moved back. Some tests use the local storage with real files and a running
 * main loop. Others use a scripted Box storage, whose requests wait in a list until the test
 * answers them, so a failure or a cancel can be placed between two exact steps.
 */
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXFileOperation.hpp"
#include "Dockra/Core/Testing/ScriptedStorage.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

using ns::Id;
using ns::String;

namespace {

// What a completion delivered. The calls are counted because an operation has to answer exactly
// once, and a second answer would otherwise overwrite the first unnoticed.
struct Outcome {
    int calls = 0;
    DXFilePtr file;
    ns::ErrorPtr error;
};

class DXFileOperationTest : public dockra::testing::ScriptedStorageTest {
protected:
    // The base class goes first, before the folders and files are made. The two texts differ so
    // that a test can tell from the content of Target/a.txt whether it was replaced or put back.
    void SetUp() override {
        ScriptedStorageTest::SetUp();
        ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(documents("Repository"), true, nullptr);
        ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(documents("Target"), true, nullptr);
        write("source.txt", "new text");
        write("Target/a.txt", "old text");
        target_ = item<DXFolder>("Target", "Target");
        existing_ = item<DXFile>("a.txt", "Target/a.txt");
        source_ = item<DXFile>("source.txt", "source.txt");
    }
    // The listing is dereferenced unchecked, so the Target folder has to exist. Tests compare the
    // whole list, which also reveals a backup left behind.
    static std::vector<String> target() { return *ns::FileManager::defaultManager().contentsOfDirectoryAtPath_error(documents("Target"), nullptr); }
    // Describes a file or folder of the local storage without touching the disk; path is relative
    // to Documents. An item may therefore name something that is not there, which the failing copy
    // relies on.
    template <class T> static std::shared_ptr<T> item(const char* name, const char* path) {
        auto made = std::make_shared<T>();
        made->setPStorageType(DXStorageTypeLocal);
        made->setPName(String(name));
        made->setPPath(String(path));
        made->setPHumanRedablePath(String("/").stringByAppendingString(path));
        return made;
    }
    // Runs an operation to its end. The outcome is shared with the completion, so an answer after
    // the five seconds still writes to living memory. Once the first answer is in, the loop runs
    // until idle, which gives a wrong second answer the chance to be counted. If no answer comes,
    // calls stays 0.
    Outcome execute(const std::shared_ptr<DXFileOperation>& operation) {
        auto outcome = std::make_shared<Outcome>();
        operation->executeWithCompletion([outcome](const DXFilePtr& file, const ns::ErrorPtr& error) {
            ++outcome->calls;
            outcome->file = file;
            outcome->error = error;
        });
        runUntil([&] { return outcome->calls > 0; }, 5.0);
        runUntilIdle();
        return *outcome;
    }

    DXFolderPtr target_;
    DXFilePtr existing_;
    DXFilePtr source_;
};

TEST_F(DXFileOperationTest, OverwritingReplacesTheFileAndRemovesTheBackup) {
    struct Case {
        const char* name;
        bool moving;
        std::vector<String> sourceFolderAfter;
    };
    const Case cases[] = {
        {"copy", false, {"Repository", "Target", "source.txt"}},
        {"move", true, {"Repository", "Target"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written again for each row, because the copy before has already put the
        // new text in Target/a.txt and the second row must start from the old one.
        write("source.txt", "new text");
        write("Target/a.txt", "old text");
        std::shared_ptr<DXFileOperation> operation;
        // Copy and move take the same arguments: the source, the new name, the file to replace,
        // the name for its backup, and the destination folder.
        if (c.moving) operation = std::make_shared<DXFileMoveOperation>(source_, "a.txt", existing_, String("a--backup-1.txt"), target_);
        else operation = std::make_shared<DXFileCopyOperation>(source_, "a.txt", existing_, String("a--backup-1.txt"), target_);
        std::vector<std::string> events;
        // The callback receives the very object that was passed in as the existing file, together
        // with a separate item for the backup.
        operation->setDidBackupExistingFileCallback([&](const DXFilePtr& existing, const DXFilePtr& backup) {
            EXPECT_EQ(existing, existing_);
            events.push_back("backup " + backup->pName()->UTF8String());
        });
        operation->setDidDeleteBackupFileCallback([&](const DXFilePtr& backup) { events.push_back("deleted " + backup->pName()->UTF8String()); });
        Outcome outcome = execute(operation);
        EXPECT_EQ(outcome.calls, 1);
        ASSERT_FALSE(outcome.error) << outcome.error->description().UTF8String();
        ASSERT_TRUE(outcome.file);
        // The result is tied to the folder object the caller passed, not to another object for the
        // same path.
        EXPECT_EQ(outcome.file->pParent(), target_);
        // The order matters: the backup is reported before its deletion, and each of the two just
        // once.
        EXPECT_EQ(events, (std::vector<std::string>{"backup a--backup-1.txt", "deleted a--backup-1.txt"}));
        EXPECT_EQ(read("Target/a.txt"), "new text");
        EXPECT_EQ(target(), std::vector<String>{"a.txt"});
        // The library's own store files share Documents with the user's files.
        auto listed = *ns::FileManager::defaultManager().contentsOfDirectoryAtPath_error(ns::Sandbox::documentsPath(), nullptr);
        std::erase_if(listed, [](const String& name) { return name.hasPrefix("Dockra.sqlite"); });
        // After a copy the source is still listed; after a move it is gone.
        EXPECT_EQ(listed, c.sourceFolderAfter);
    }
}

// The new name is free, so there is nothing to set aside: no existing file and no backup name are
// given, and neither backup callback may run. The file already in the folder stays as it was.
TEST_F(DXFileOperationTest, WithoutAnExistingFileNoBackupIsMade) {
    auto operation = std::make_shared<DXFileCopyOperation>(source_, "b.txt", nullptr, std::nullopt, target_);
    int callbacks = 0;
    operation->setDidBackupExistingFileCallback([&](const DXFilePtr&, const DXFilePtr&) { ++callbacks; });
    operation->setDidDeleteBackupFileCallback([&](const DXFilePtr&) { ++callbacks; });
    Outcome outcome = execute(operation);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(target(), (std::vector<String>{"a.txt", "b.txt"}));
}

TEST_F(DXFileOperationTest, AFailedStepPutsTheExistingFileBackAndCanBeRetried) {
    // With the source renamed, setting a.txt aside still works and only the copy after it fails.
    // That is the point where the backup has to be moved back.
    ASSERT_TRUE(ns::FileManager::defaultManager().moveItemAtPath_toPath_error(documents("source.txt"), documents("away.txt"), nullptr));
    auto operation = std::make_shared<DXFileCopyOperation>(source_, "a.txt", existing_, String("a--backup-1.txt"), target_);
    Outcome failed = execute(operation);
    EXPECT_EQ(failed.calls, 1);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code(), ns::NSFileReadNoSuchFileError);  // the copy's own error, unchanged
    EXPECT_FALSE(failed.file);
    // Only a.txt is listed, so the backup name is gone, and the old text below shows that the file
    // under the name is the original.
    EXPECT_EQ(target(), std::vector<String>{"a.txt"});
    EXPECT_EQ(read("Target/a.txt"), "old text");

    ASSERT_TRUE(ns::FileManager::defaultManager().moveItemAtPath_toPath_error(documents("away.txt"), documents("source.txt"), nullptr));
    // The name and path are set again so that the second run starts from the original place,
    // whatever the first one did to the item.
    existing_->setPName(String("a.txt"));
    existing_->setPPath(String("Target/a.txt"));
    // The same object runs a second time: a failed run must leave nothing in the operation that
    // blocks or changes the next.
    Outcome retried = execute(operation);
    ASSERT_FALSE(retried.error);
    EXPECT_EQ(read("Target/a.txt"), "new text");
    EXPECT_EQ(target(), std::vector<String>{"a.txt"});
}

// By the time the backup is deleted, the new file is already in place. A failure there costs only
// a leftover file, so it is logged and the caller still hears of success.
TEST_F(DXFileOperationTest, ABackupThatCannotBeDeletedStillEndsInSuccess) {
    auto box = [](const char* name) { return boxFile(name); };
    auto folder = folderOf(DXStorageTypeBox, "9");
    auto operation = std::make_shared<DXFileCopyOperation>(box("src"), "a.txt", box("a.txt"), String("a--backup-1.txt"), folder);
    Outcome outcome;
    // Captures the local outcome by reference, which works because the test itself answers the
    // requests, and does so before it returns.
    operation->executeWithCompletion([&](const DXFilePtr& file, const ns::ErrorPtr& error) {
        ++outcome.calls;
        outcome.file = file;
        outcome.error = error;
    });
    // The steps run strictly one after another: the next request appears only once the one before
    // has been answered.
    ASSERT_EQ(scripted_->requests.size(), 1u);
    EXPECT_EQ(scripted_->requests[0]->call.operation, String("move"));
    scripted_->requests[0]->complete(Id(box("a--backup-1.txt")), nullptr);
    ASSERT_EQ(scripted_->requests.size(), 2u);
    EXPECT_EQ(scripted_->requests[1]->call.operation, String("copy"));
    auto result = box("a.txt");
    scripted_->requests[1]->complete(Id(result), nullptr);
    ASSERT_EQ(scripted_->requests.size(), 3u);
    EXPECT_EQ(scripted_->requests[2]->call.operation, String("delete"));
    scripted_->requests[2]->complete({}, ns::Error::errorWithDomain_code_message("Service", 1, "locked"));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.error);
    // The caller gets the item that the copy answered with, not the backup or the file that was
    // replaced.
    EXPECT_EQ(outcome.file, result);
    // Two lines for one failure: the first from the storage's own delete with the reason, the
    // second from the operation, which says which file it was about.
    EXPECT_EQ(log().lines(), (std::vector<std::string>{"[Dockra][Box] Failed to delete file with error: locked", "[Dockra] Failed to delete backup file"}));
}

TEST_F(DXFileOperationTest, ACancelLeavesTheOriginalOrTheResultAndNoBackup) {
    // A local request has done its work when it starts; its answer comes a
    // turn later. A cancel in between must still leave one file under the name.
    struct Case {
        const char* name;
        bool cancelAfterTheBackup;  // else at once, while the backup move's answer is pending
        bool succeeds;
        std::string text;
    };
    // In the first row the file is being set aside, so the cancel leads back to the old text and
    // an error. In the second the new text is already in place, so the run ends as a success
    // although isCancelled is true.
    const Case cases[] = {
        {"while setting the file aside", false, false, "old text"},
        {"after the step ran", true, true, "new text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("source.txt", "new text");
        write("Target/a.txt", "old text");
        existing_ = item<DXFile>("a.txt", "Target/a.txt");
        auto operation = std::make_shared<DXFileCopyOperation>(source_, "a.txt", existing_, String("a--backup-1.txt"), target_);
        // The operation keeps the callback, so a strong pointer in it would make the operation
        // hold itself and never be freed.
        std::weak_ptr<DXFileOperation> weak = operation;
        if (c.cancelAfterTheBackup) {
            operation->setDidBackupExistingFileCallback([weak](const DXFilePtr&, const DXFilePtr&) {
                // The cancel waits for a later turn, so that the callback returns and the copy
                // gets started first. Called directly, it would land before the step that this row
                // is about.
                ns::dispatchMain([weak] {
                    if (auto running = weak.lock()) running->cancel();
                });
            });
        }
        auto outcome = std::make_shared<Outcome>();
        operation->executeWithCompletion([outcome](const DXFilePtr& file, const ns::ErrorPtr& error) {
            ++outcome->calls;
            outcome->file = file;
            outcome->error = error;
        });
        // Straight after the start, before the main loop has run again, so the answer to the
        // backup move is still outstanding.
        if (!c.cancelAfterTheBackup) operation->cancel();
        ASSERT_TRUE(runUntil([&] { return outcome->calls > 0; }, 5.0));
        runUntilIdle();
        EXPECT_TRUE(operation->isCancelled());
        EXPECT_EQ(outcome->calls, 1);
        // Error and file exclude each other: a run that succeeds has only a file, one that does
        // not has only an error.
        EXPECT_EQ(outcome->error == nullptr, c.succeeds);
        EXPECT_EQ(outcome->file != nullptr, c.succeeds);
        EXPECT_EQ(target(), std::vector<String>{"a.txt"});
        EXPECT_EQ(read("Target/a.txt"), c.text);
    }
}

TEST_F(DXFileOperationTest, ACancelledOverwriteOfAServerStorageFinishesItsStep) {
    // A stopped server request may never answer; the step of an overwrite
    // is let finish, and its answer decides what stays.
    auto box = [](const char* name) { return boxFile(name); };
    auto folder = folderOf(DXStorageTypeBox, "9");
    struct Case {
        const char* name;
        bool stepSucceeds;
        const char* afterwards;  // the request that settles the cancelled run
    };
    // If the move succeeds, the new file stays and the backup is deleted. If it fails, the backup
    // is moved back to a.txt.
    const Case cases[] = {{"the move finishes", true, "delete"}, {"the move fails", false, "move"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The requests are read by position, so each row has to start with an empty list.
        scripted_->requests.clear();
        auto operation = std::make_shared<DXFileMoveOperation>(box("src"), "a.txt", box("a.txt"), String("a--backup-1.txt"), folder);
        Outcome outcome;
        operation->executeWithCompletion([&](const DXFilePtr& file, const ns::ErrorPtr& error) {
            ++outcome.calls;
            outcome.file = file;
            outcome.error = error;
        });
        scripted_->requests[0]->complete(Id(box("a--backup-1.txt")), nullptr);
        ASSERT_EQ(scripted_->requests.size(), 2u);  // the move of the source runs
        operation->cancel();
        // The cancel is remembered by the operation but not passed on to the running request.
        EXPECT_EQ(scripted_->requests[1]->cancels, 0);
        ASSERT_EQ(scripted_->requests.size(), 2u);  // nothing is decided before the move answers
        if (c.stepSucceeds) scripted_->requests[1]->complete(Id(box("a.txt")), nullptr);
        else scripted_->requests[1]->complete({}, ns::Error::errorWithDomain_code_message("Service", 1, "refused"));
        ASSERT_EQ(scripted_->requests.size(), 3u);
        EXPECT_EQ(scripted_->requests[2]->call.operation, String(c.afterwards));
        // The answer has to suit the request: a delete returns no item, while the move back
        // returns the file under its old name.
        scripted_->requests[2]->complete(c.stepSucceeds ? Id() : Id(box("a.txt")), nullptr);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.error == nullptr, c.stepSucceeds);
        // Either way the operation no longer holds a backup, since it has been deleted or has
        // become the original again.
        EXPECT_FALSE(operation->pBackupFile());
    }
}

// With nothing set aside there is nothing to put back, so here the cancel does go through to the
// running request, unlike in an overwrite.
TEST_F(DXFileOperationTest, ACancelWithoutAnExistingFileStopsTheStep) {
    auto operation = std::make_shared<DXFileCopyOperation>(boxFile("src"), "b.txt", nullptr, std::nullopt, folderOf(DXStorageTypeBox, "9"));
    int calls = 0;
    operation->executeWithCompletion([&](const DXFilePtr&, const ns::ErrorPtr&) { ++calls; });
    operation->cancel();
    EXPECT_EQ(scripted_->requests[0]->cancels, 1);
    scripted_->requests[0]->complete(Id(boxFile("b.txt")), nullptr);  // it had finished: still heard
    EXPECT_EQ(calls, 1);
}

TEST_F(DXFileOperationTest, ACancelWhileSettingAsideMovesTheFileBackAndStartsNoStep) {
    auto box = [](const char* name) { return boxFile(name); };
    auto folder = folderOf(DXStorageTypeBox, "9");
    auto operation = std::make_shared<DXFileCopyOperation>(box("src"), "a.txt", box("a.txt"), String("a--backup-1.txt"), folder);
    Outcome outcome;
    int backups = 0;
    // Must stay 0: a file that is set aside only to be moved straight back is not reported as
    // backed up.
    operation->setDidBackupExistingFileCallback([&](const DXFilePtr&, const DXFilePtr&) { ++backups; });
    operation->executeWithCompletion([&](const DXFilePtr& file, const ns::ErrorPtr& error) {
        ++outcome.calls;
        outcome.file = file;
        outcome.error = error;
    });
    operation->cancel();
    EXPECT_EQ(scripted_->requests[0]->cancels, 0);  // setting aside is let finish
    scripted_->requests[0]->complete(Id(box("a--backup-1.txt")), nullptr);
    // The first answer brings one more request and no third: the move back takes the place of the
    // copy.
    ASSERT_EQ(scripted_->requests.size(), 2u);
    EXPECT_EQ(scripted_->requests[1]->call.operation, String("move"));  // back to a.txt, no copy
    scripted_->requests[1]->complete(Id(box("a.txt")), nullptr);
    EXPECT_EQ(outcome.calls, 1);
    // The file is back in its place, but the copy was not made, so the caller gets an error and no
    // file.
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.file);
    EXPECT_EQ(backups, 0);
    operation->cancel();  // a finished run has nothing to cancel
    // The late cancel sends no further request, so it cannot disturb the file that was just
    // restored.
    EXPECT_EQ(scripted_->requests.size(), 2u);
}

}  // namespace
