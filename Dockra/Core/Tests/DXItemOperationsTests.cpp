/*
 * Checks how files and folders start, replace, cancel and finish their requests. Most tests use a
 * scripted storage that records its requests and leaves each unanswered until the test completes
 * it, so a late answer, a failure or a cancellation can be placed at an exact moment. An item
 * holds its running request in a field and reports failures both to the log and to the callback,
 * while a separate list keeps file requests alive until one loop turn after completion. The last
 * test follows the same path on the real local storage, where the loop delivers the answers.
 */
#include "Dockra/Core/DXItemOperations.hpp"
#include "Dockra/Core/DXLocalStorage.hpp"
#include "Dockra/Core/Testing/ScriptedStorage.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/NotificationRecorder.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

using ns::Id;
using ns::String;

namespace {

class DXItemOperationsTest : public dockra::testing::ScriptedStorageTest {
protected:
    // Uses a domain and code of its own, so a test that finds 42 in the callback knows the
    // storage's error came through without being replaced by one of the kit's.
    ns::ErrorPtr boom() { return ns::Error::errorWithDomain_code_message("Service", 42, "boom"); }
};

TEST_F(DXItemOperationsTest, ASecondDownloadReplacesTheRunningOne) {
    auto file = boxFile();
    // Collects the answers of both downloads in one list, so their number, order and origin are
    // checked with a single comparison.
    std::vector<std::string> results;
    file->downloadContentsWithSuccessBlock_andFailureBlock([&](const ns::Data& d) { results.push_back("first " + std::string(d.asStringView())); },
                                                           [&](const ns::ErrorPtr&) { results.push_back("first failed"); });
    file->downloadContentsWithSuccessBlock_andFailureBlock([&](const ns::Data& d) { results.push_back("second " + std::string(d.asStringView())); },
                                                           [&](const ns::ErrorPtr&) { results.push_back("second failed"); });
    ASSERT_EQ(scripted_->requests.size(), 2u);
    EXPECT_EQ(scripted_->requests[0]->cancels, 1);
    EXPECT_EQ(log().lines(), std::vector<std::string>{"[Dockra][Box] Downloading file contents was cacelled"});
    // Requests are recorded in the order they were started: index 0 is the replaced download,
    // index 1 the one that the field must now hold.
    EXPECT_EQ(file->pDownloadContentsRequest(), scripted_->requests[1]);

    // The replaced request still answers: nothing of it reaches the caller or the field.
    scripted_->requests[0]->complete(Id(ns::Data::fromString("old")), nullptr);
    // Cancelling does not keep the old request from answering, so the file has to ignore it. If
    // the late answer cleared the field, the running download could no longer be cancelled through
    // the file.
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(file->pDownloadContentsRequest(), scripted_->requests[1]);
    scripted_->requests[1]->complete(Id(ns::Data::fromString("new")), nullptr);
    EXPECT_EQ(results, std::vector<std::string>{"second new"});
    // The field is empty as soon as the completion has run, without a turn of the loop. The list
    // below lags behind it on purpose of lifetime: both requests, even the replaced one, stay
    // until the next turn.
    EXPECT_FALSE(file->pDownloadContentsRequest());

    EXPECT_EQ(DXFile::keptRequests().size(), 2u);  // removed one turn after their completions
    runUntilIdle();
    EXPECT_TRUE(DXFile::keptRequests().empty());
}

TEST_F(DXItemOperationsTest, FailuresAreLoggedAndReachOnlyTheFailureCallback) {
    auto file = boxFile();
    // Both callbacks may be null. The failure must still reach the log, which is then its only
    // trace.
    file->deleteWithSuccessBlock_andFailureBlock(nullptr, nullptr);
    scripted_->requests.back()->complete({}, boom());
    EXPECT_EQ(log().lines(), std::vector<std::string>{"[Dockra][Box] Failed to delete file with error: boom"});

    // Every operation is started through the same pair of callbacks. The folder listing hands an
    // array to its success callback, so its entry wraps the plain one and drops the array.
    struct Case {
        const char* name;
        std::function<void(DXItem::Success, DXItem::Failure)> start;
        const char* line;
    };
    auto folder = folderOf(DXStorageTypeBox, "9");
    const Case cases[] = {
        {"rename", [&](auto s, auto f) { file->renameTo_withSuccessBlock_andFailureBlock("b.txt", s, f); },
         "[Dockra][Box] Failed to rename file with error: boom"},
        {"upload", [&](auto s, auto f) { file->uploadContents_withSuccessBlock_andFailureBlock(ns::Data::fromString("x"), s, f); },
         "[Dockra][Box] Failed to upload file contents with error: boom"},
        {"folder rename", [&](auto s, auto f) { folder->renameTo_withSuccessBlock_andFailureBlock("G", s, f); },
         "[Dockra][Box] Failed to rename folder with error: boom"},
        {"folder listing", [&](auto s, auto f) { folder->listChildrenWithSuccessBlock_andFailureBlock([s](const ns::Array&) { s(); }, f); },
         "[Dockra][Box] Failed to list folder with error: boom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round, since the log is compared as a whole and lines of earlier rounds
        // would break the match.
        log().clear();
        int successes = 0;
        ns::ErrorPtr failed;
        c.start([&] { ++successes; }, [&](const ns::ErrorPtr& e) { failed = e; });
        // back() is the request that start() has just added. The storage is open in this test, so
        // the request exists by the time the call returns.
        scripted_->requests.back()->complete({}, boom());
        EXPECT_EQ(successes, 0);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->code(), 42);  // the storage's error, unchanged
        EXPECT_EQ(log().lines(), std::vector<std::string>{c.line});
    }
}

TEST_F(DXItemOperationsTest, ClosedStorageWithoutPermissionToOpenFailsAtOnce) {
    scripted_->open = false;
    auto file = boxFile();
    ns::ErrorPtr failed;
    // The false argument forbids opening the storage. With that the answer is already known, so
    // the failure arrives inside the call, with no request, no opening and no log line.
    file->uploadContents_openStorageIfNeeded_withSuccessBlock_andFailureBlock(ns::Data::fromString("x"), false, nullptr,
                                                                             [&](const ns::ErrorPtr& e) { failed = e; });
    ASSERT_TRUE(failed);  // before the call returned
    EXPECT_EQ(failed->code(), DXErrorCodeStorageNotOpen);
    EXPECT_TRUE(scripted_->requests.empty());
    EXPECT_EQ(scripted_->opens, 0);
    EXPECT_TRUE(log().lines().empty());

    // Starts out pointing at the file, so finding it null afterwards proves that the completion
    // ran and passed no file.
    DXFilePtr info = file;
    ns::ErrorPtr infoError;
    file->loadInfoAndOpenStorageIfNeeded_withCompletion(false, [&](const DXFilePtr& f, const ns::ErrorPtr& e) { info = f, infoError = e; });
    EXPECT_FALSE(info);
    EXPECT_EQ(infoError->code(), DXErrorCodeStorageNotOpen);
}

TEST_F(DXItemOperationsTest, OpeningAStoragePostsItsNotificationOnce) {
    scripted_->open = false;
    // Starts recording before the first operation, as the notification is posted while that
    // operation opens the storage.
    ns::testing::NotificationRecorder recorder({DXDidOpenStorageNotification});
    const std::vector<ns::Notification>& opened = recorder.notifications();
    auto file = boxFile();
    // A null completion is accepted, and the operation still opens the storage and creates its
    // request.
    file->loadInfoWithCompletion(nullptr);
    EXPECT_TRUE(scripted_->requests.empty());  // waits for the open
    runUntilIdle();
    ASSERT_EQ(scripted_->requests.size(), 1u);
    ASSERT_EQ(opened.size(), 1u);
    // The notification carries the item whose operation caused the opening, and its user info
    // names the storage type, so an observer can tell both apart.
    EXPECT_EQ(opened[0].object().object(), file);
    EXPECT_EQ(opened[0].userInfo().objectForKey(DXDidOpenStorageNotificationKeyStorage), Id(DXStorageTypeBox));

    file->deleteWithSuccessBlock_andFailureBlock(nullptr, nullptr);  // already open: no second open, no notification
    EXPECT_EQ(scripted_->opens, 1);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(DXItemOperationsTest, FailedOpenReachesTheFailureWithoutARequest) {
    scripted_->open = false;
    scripted_->openError = ns::Error::errorWithDomain_code_message(DXDockraErrorDomain, DXErrorCodeAuthorizationFailed, "no login");
    auto folder = folderOf(DXStorageTypeBox, "9");
    ns::ErrorPtr reported;
    // Counted and not just flagged: a failed opening must end the operation with one answer, not
    // with one for the opening and another for the deletion.
    int calls = 0;
    folder->deleteWithCompletion([&](const Id& output, const ns::ErrorPtr& e) {
        ++calls;
        EXPECT_TRUE(output.isNil());
        reported = e;
    });
    runUntilIdle();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->code(), DXErrorCodeAuthorizationFailed);
    EXPECT_TRUE(scripted_->requests.empty());
    // The log names the opening as the step that failed. No line about deleting the folder
    // follows, because the deletion never began.
    EXPECT_EQ(log().lines(), std::vector<std::string>{"[Dockra][Box] Failed to open storage with error: no login"});
}

TEST_F(DXItemOperationsTest, OwnCloudPlaceholderRootGetsTheRealPathBeforeListing) {
    scripted_->open = false;
    // A placeholder for a root whose real path is known only once the storage is open. The storage
    // starts closed, so the path has to be replaced between the opening and the creation of the
    // listing request.
    auto root = folderOf(DXStorageTypeOwnCloud, "/DXOwnCloudUnknownRootFolderPath");
    root->listChildrenWithSuccessBlock_andFailureBlock(nullptr, nullptr);
    runUntilIdle();
    ASSERT_EQ(scripted_->requests.size(), 1u);
    EXPECT_EQ(scripted_->requests[0]->listedPath, String("/remote.php/webdav"));
    // The folder object itself is corrected and not just the request, so later operations on it
    // start from the real path.
    EXPECT_EQ(root->pPath(), String("/remote.php/webdav"));
    EXPECT_EQ(log().lines(), std::vector<std::string>{"[Dockra][ownCloud] Updated path for root folder"});
}

TEST_F(DXItemOperationsTest, CancellingLogsAndSilencesTheRequest) {
    auto file = boxFile();
    int moved = 0;
    file->moveToFolder_withName_completion(folderOf(DXStorageTypeBox, "9"), "a.txt", [&](const DXFilePtr&, const ns::ErrorPtr&) { ++moved; });
    file->cancelAllRequests();
    EXPECT_EQ(log().lines(), std::vector<std::string>{"[Dockra][Box] Moving file was cancelled"});
    EXPECT_EQ(scripted_->requests[0]->cancels, 1);
    EXPECT_FALSE(file->pMoveRequest());
    // Answers after the cancellation, and with a success. The caller's count must stay at 0,
    // because cancelling also cuts the way back to the callback.
    scripted_->requests[0]->complete(Id(boxFile()), nullptr);
    EXPECT_EQ(moved, 0);

    // An upload survives the cancelling of everything else.
    log().clear();
    int uploaded = 0;
    file->uploadContents_withSuccessBlock_andFailureBlock(ns::Data::fromString("x"), [&] { ++uploaded; }, nullptr);
    file->loadInfoWithCompletion(nullptr);
    // Index 0 is still the cancelled move from above, so the upload is 1 and the information
    // request is 2.
    auto upload = scripted_->requests[1];
    auto info = scripted_->requests[2];
    file->cancelAllRequestsExceptForContentsUpload();
    EXPECT_EQ(log().lines(), std::vector<std::string>{"[Dockra][Box] Loading file info was cancelled"});
    EXPECT_EQ(info->cancels, 1);
    // The upload is still marked as running after the others were cancelled. Its later answer must
    // reach the caller and clear the mark.
    EXPECT_TRUE(file->pUploadingContents());
    EXPECT_FALSE(file->pLoadingInfo());
    upload->complete(Id(file), nullptr);
    EXPECT_EQ(uploaded, 1);
    EXPECT_FALSE(file->pUploadingContents());
}

TEST_F(DXItemOperationsTest, ItemsOfAStorageThatIsNotAvailableStillGetAnAnswer) {
    auto file = boxFile();
    file->setPStorageType(DXStorageTypeGoogleDrive);  // not offered in this build
    ns::ErrorPtr failed;
    file->downloadContentsWithSuccessBlock_andFailureBlock(nullptr, [&](const ns::ErrorPtr& e) { failed = e; });
    // Unlike a closed storage that may not be opened, an unavailable one answers through the loop,
    // so callers must not expect the failure before the call returns.
    EXPECT_FALSE(failed);  // not inside the call
    runUntilIdle();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->domain(), DXDockraErrorDomain);
    EXPECT_EQ(failed->code(), DXErrorCodeOperationNotSupported);

    // Set to the source file first, so the null found later must have been passed by the
    // completion.
    DXFilePtr copied = file;
    ns::ErrorPtr copyError;
    file->copyToFolder_withName_completion(folderOf(DXStorageTypeGoogleDrive, "x"), "b", [&](const DXFilePtr& f, const ns::ErrorPtr& e) {
        copied = f;
        copyError = e;
    });
    runUntilIdle();
    EXPECT_FALSE(copied);
    EXPECT_EQ(copyError->code(), DXErrorCodeOperationNotSupported);
}

// The whole path on the real local storage: parents, copies and the keep-alive list.
TEST_F(DXItemOperationsTest, LocalListingAndCopySetParents) {
    auto kit = DXDockra::sharedKit();
    // Nothing opens the local storage by hand: creating the folder has to do it, which the
    // isOpen() check below confirms.
    auto root = kit->rootFolderForStorageType(DXStorageTypeLocal);
    DXFolderPtr notes;
    root->createChildFolderWithName_successBlock_andFailureBlock("Notes", [&](const DXFolderPtr& f) { notes = f; }, nullptr);
    // The local storage answers through the loop, so the test turns it until the callback has set
    // the folder; after one second without an answer the assertion below fails.
    runUntil([&] { return notes != nullptr; }, 1.0);
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->pParent(), root);
    EXPECT_TRUE(kit->storageForType(DXStorageTypeLocal)->isOpen());  // the first operation opened it

    DXFilePtr created;
    notes->createFileWithName_andContents_withSuccessBlock_andFailureBlock("a.txt", ns::Data::fromString("A"),
                                                                           [&](const DXFilePtr& f) { created = f; }, nullptr);
    runUntil([&] { return created != nullptr; }, 1.0);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->pParent(), notes);

    ns::Array children;
    root->listChildrenWithSuccessBlock_andFailureBlock([&](const ns::Array& c) { children = c; }, nullptr);
    runUntilIdle();
    // Without this check an empty listing would let the loop pass with no parent compared. Notes
    // was created above, so at least one child is expected.
    ASSERT_FALSE(children.empty());
    for (const Id& child : children) EXPECT_EQ(child.objectAs<DXItem>()->pParent(), root);

    DXFilePtr copy;
    created->copyToFolder_withName_completion(root, "b.txt", [&](const DXFilePtr& f, const ns::ErrorPtr&) { copy = f; });
    // Checked before the loop turns: the call has returned, the copy is pending, and its request
    // is both in the field and the only one in the list.
    EXPECT_TRUE(created->pCopyRequest());
    EXPECT_EQ(DXFile::keptRequests().size(), 1u);
    // Turns the loop one step at a time, because running it until idle would skip the state in
    // between. The first turn delivers the copy and clears the field while the list still holds 1
    // request; the second empties the list.
    runLoop().runOnce();  // the completion
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pParent(), root);
    EXPECT_FALSE(created->pCopyRequest());
    EXPECT_EQ(DXFile::keptRequests().size(), 1u);  // still kept during the turn of its completion
    runLoop().runOnce();
    EXPECT_TRUE(DXFile::keptRequests().empty());
}

}  // namespace
