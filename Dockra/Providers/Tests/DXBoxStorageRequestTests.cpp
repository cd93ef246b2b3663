// The Box requests against the fake service: every operation's call and
// mapping, paging, downloads from another host, the version guard of
// uploads, missing items, and the re-authorisation and its limits.
#include "Dockra/Providers/Tests/BoxTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using dockra::testing::BoxTest;
using dockra::testing::RequestResult;

// Runs each storage operation through BoxTest::run against the fake service, then checks both
// sides: the result handed to the completion, and the requests and files the fake holds. Every
// test starts signed in, with a folder "Notes" holding "a.txt" with the contents "hello". Items
// are addressed by id chains, so notesFolder() and aFile() join the ids the fake gave out. The
// last tests take tokens away first and follow the renewal; those that must act in the middle of a
// sign-in start their request by hand, as run() returns only after waiting for the completion.
class DXBoxStorageRequestTest : public BoxTest {
protected:
    // The base goes first: it registers the factory and installs the authorizer before
    // makeOpenStorage creates a storage.
    void SetUp() override {
        BoxTest::SetUp();
        makeOpenStorage();
        notes = fake.addFolder("0", "Notes");
        a = fake.addFile(notes, "a.txt", "hello");
    }
    DXFolderPtr notesFolder() const { return boxFolder("0/" + notes, "/Notes"); }
    // A new object on each call, so changes a request makes to one do not show in the next. A test
    // that checks such changes has to keep its own pointer.
    DXFilePtr aFile() const { return boxFile("0/" + notes + "/" + a, "/Notes/a.txt"); }
    // An error is reported with EXPECT, so the function goes on and returns what it has. Without
    // an array in the output that is an empty list, which is why callers check the size or use
    // at() before reading items.
    std::vector<ns::ObjectPtr> listed(const DXFolderPtr& folder) {
        RequestResult result = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(folder, done); });
        EXPECT_FALSE(result.error) << (result.error ? result.error->localizedDescription().UTF8String() : "");
        std::vector<ns::ObjectPtr> items;
        if (auto array = result.output.array()) {
            for (const ns::Id& item : *array) items.push_back(item.objectAs<ns::Object>());
        }
        return items;
    }

    // Ids given out by the fake, not names: the chain of a.txt is "0/" + notes + "/" + a.
    std::string notes;
    std::string a;
};

TEST_F(DXBoxStorageRequestTest, AListingPagesByOffsetToTotalCountAndMapsEveryKind) {
    fake.addFolder(notes, "Sub");
    fake.addWebLink(notes, "Link");
    fake.addFile(notes, "b.txt", "bb");
    fake.addFile(notes, "c.txt", "ccc");
    // With a.txt from SetUp there are five entries, so pages of two arrive as 2 + 2 + 1. The
    // offsets are none, 2 and 4, and reaching the total of 5 ends the listing without a fourth
    // call.
    fake.setPageSize(2);
    auto items = listed(notesFolder());
    ASSERT_EQ(items.size(), 5u);
    auto pages = fake.requestsTo("/2.0/folders/" + notes + "/items");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[0].target.find("?fields=name,type,id,size,modified_at,created_at"), std::string::npos) << pages[0].target;
    EXPECT_EQ(pages[0].target.find("offset"), std::string::npos);
    EXPECT_NE(pages[1].target.find("offset=2"), std::string::npos);
    EXPECT_NE(pages[2].target.find("offset=4"), std::string::npos);
    // The client sends no limit, so the page length is the server's choice and the offset has to
    // follow from what came.
    EXPECT_EQ(pages[0].target.find("limit"), std::string::npos);
    // Folders as folders, everything else (the web link too) as files; paths are id chains.
    auto sub = std::dynamic_pointer_cast<DXFolder>(items[1]);
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->pPath()->UTF8String(), "0/" + notes + "/" + fake.idAt("/Notes/Sub"));
    EXPECT_EQ(sub->pHumanRedablePath()->UTF8String(), "/Notes/Sub");
    auto link = std::dynamic_pointer_cast<DXFile>(items[2]);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->pName()->UTF8String(), "Link");
    auto file = std::dynamic_pointer_cast<DXFile>(items[0]);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->pHumanRedablePath()->UTF8String(), "/Notes/a.txt");
    EXPECT_EQ(file->pSizeInBytes(), 5u);
    EXPECT_TRUE(file->pModificationDate().has_value());
    // A listed item has no parent object; its place is told by the id chain and the display path.
    EXPECT_FALSE(file->pParent());
}

TEST_F(DXBoxStorageRequestTest, WithoutTotalCountAnEmptyPageEndsTheListing) {
    fake.addFile(notes, "b.txt", "bb");
    fake.addFile(notes, "c.txt", "c");
    fake.setPageSize(2);
    // Three files in pages of two: the second page is short, but without a total that does not
    // prove the end, so the client asks once more.
    fake.setTotalCountSent(false);
    EXPECT_EQ(listed(notesFolder()).size(), 3u);
    EXPECT_EQ(fake.requestsTo("/2.0/folders/" + notes + "/items").size(), 3u);  // 2, 1, then the empty page
}

TEST_F(DXBoxStorageRequestTest, NamesThatCannotStandInAPathAreDroppedWithAWarning) {
    // Each of these would spoil a path built from it: an empty name adds no component, the dots
    // point elsewhere, and "x/y" reads as two components. Only a.txt is left in the listing.
    for (const char* name : {"", ".", "..", "x/y"}) fake.addRawEntry(notes, "file", name);
    auto items = listed(notesFolder());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(logged("cannot stand in a path"));
}

TEST_F(DXBoxStorageRequestTest, ADownloadFollowsTheRedirectToAnotherHostWithoutTheToken) {
    RequestResult result = run([&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(aFile(), done); });
    ASSERT_FALSE(result.error);
    EXPECT_EQ(std::string(result.output.data()->asStringView()), "hello");
    auto fetched = fake.downloadServer().requests();
    ASSERT_EQ(fetched.size(), 1u);
    // The content call to the API carries the token, the fetch it redirects to must not: that goes
    // to another server, which would otherwise receive the user's sign-in.
    EXPECT_FALSE(fetched[0].header("Authorization").has_value());
    EXPECT_TRUE(fake.requestsTo("/2.0/files/" + a + "/content").at(0).header("Authorization").has_value());
}

TEST_F(DXBoxStorageRequestTest, ATruncatedDownloadFails) {
    fake.server().setFault("/2.0/files/" + a + "/content", ns::testing::LoopbackFault::CloseMidBody);
    RequestResult result = run([&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(aFile(), done); });
    // The connection closes in mid-body, and the part that came must not pass for the whole file.
    // The cut counts as no answer at all.
    EXPECT_EQ(codeOf(result), DXBoxClientErrorNoAnswer);
    EXPECT_EQ(result.calls, 1);
}

TEST_F(DXBoxStorageRequestTest, ANewVersionIsUploadedOnlyOverTheVersionItWasReadAt) {
    // Listed rather than built with aFile(), which sets no extra: the listing is what supplies the
    // ETag that the upload sends as If-Match.
    DXFilePtr file = std::dynamic_pointer_cast<DXFile>(listed(notesFolder()).at(0));
    ASSERT_TRUE(file && file->pExtra());
    // Copied out before the upload, so the header is compared with the version that was read even
    // if saving changes the object's extra.
    const std::string etag = file->pExtra()->objectForKey(DXBoxStorageExtraKeyETag).stringValue()->UTF8String();
    EXPECT_EQ(etag, fake.etagOf(a));
    RequestResult saved = run([&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("v2"), file, done); });
    ASSERT_FALSE(saved.error);
    // Saving returns the very object that was passed in, with its size brought up to date: "v2"
    // makes 2 bytes.
    EXPECT_EQ(saved.output.objectAs<DXFile>(), file);
    EXPECT_EQ(fake.contentsOf(a), "v2");
    EXPECT_EQ(file->pSizeInBytes(), 2u);
    auto uploads = fake.requestsTo("/api/2.0/files/" + a + "/content");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].header("If-Match"), etag);
    EXPECT_NE(uploads[0].header("Content-Type")->find("multipart/form-data; boundary="), std::string::npos);
    // Changed elsewhere since: refused with code 12, nothing lost.
    fake.changeFile(a, "theirs");
    RequestResult refused = run([&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("mine"), file, done); });
    EXPECT_EQ(codeOf(refused), DXErrorCodeWriteFailed);
    // A version conflict becomes the storage's own error with the display path in it, unlike a
    // name conflict on creation, which keeps the service's 409.
    EXPECT_EQ(refused.error->localizedDescription().UTF8String(), "File changed on the server: /Notes/a.txt");
    EXPECT_EQ(fake.contentsOf(a), "theirs");
}

// One chain of steps, each building on the state before it, so their order matters. a.txt becomes
// b.txt, is copied to Sub as c.txt and then moved there as d.txt; Sub becomes Inner and is deleted
// last, with both files in it.
TEST_F(DXBoxStorageRequestTest, WritesSendTheirCallsAndMapTheirResults) {
    // create file
    RequestResult created = run([&](DXStorageRequest& r, auto done) {
        r.createFileWithName_andData_inFolder_withCompletion("new.txt", ns::Data::fromString("N"), notesFolder(), done);
    });
    ASSERT_FALSE(created.error);
    auto newFile = created.output.objectAs<DXFile>();
    const std::string newId = fake.idAt("/Notes/new.txt");
    EXPECT_EQ(newFile->pPath()->UTF8String(), "0/" + notes + "/" + newId);
    EXPECT_EQ(fake.contentsOf(newId), "N");
    // The parent is sent as a bare id, the last link of the folder's chain, not as the whole
    // chain.
    EXPECT_NE(fake.requestsTo("/api/2.0/files/content").at(0).body.find(R"("parent":{"id":")" + notes), std::string::npos);
    // the same name again: the service's conflict, unchanged
    RequestResult clash = run([&](DXStorageRequest& r, auto done) {
        // Differs from new.txt only in case, which is enough for a conflict, as names are compared
        // without regard to case.
        r.createFileWithName_andData_inFolder_withCompletion("NEW.txt", ns::Data::fromString("x"), notesFolder(), done);
    });
    EXPECT_EQ(codeOf(clash), 409);
    EXPECT_NE(clash.error->localizedDescription().UTF8String().find("item_name_in_use"), std::string::npos);
    // create folder
    RequestResult folder = run([&](DXStorageRequest& r, auto done) { r.createFolderWithName_inFolder_withCompletion("Sub", notesFolder(), done); });
    ASSERT_FALSE(folder.error);
    EXPECT_EQ(folder.output.objectAs<DXFolder>()->pHumanRedablePath()->UTF8String(), "/Notes/Sub");
    // rename file: name and display path change, the id chain stays
    DXFilePtr file = aFile();
    RequestResult renamed = run([&](DXStorageRequest& r, auto done) { r.renameFile_to_withCompletion(file, "b.txt", done); });
    ASSERT_FALSE(renamed.error);
    EXPECT_EQ(file->pHumanRedablePath()->UTF8String(), "/Notes/b.txt");
    EXPECT_EQ(file->pPath()->UTF8String(), "0/" + notes + "/" + a);
    EXPECT_EQ(fake.idAt("/Notes/b.txt"), a);
    // copy and move into Sub
    DXFolderPtr sub = folder.output.objectAs<DXFolder>();
    RequestResult copied = run([&](DXStorageRequest& r, auto done) { r.copyFile_toFolder_withName_completion(file, sub, "c.txt", done); });
    ASSERT_FALSE(copied.error);
    EXPECT_EQ(copied.output.objectAs<DXFile>()->pHumanRedablePath()->UTF8String(), "/Notes/Sub/c.txt");
    RequestResult moved = run([&](DXStorageRequest& r, auto done) { r.moveFile_toFolder_withName_completion(file, sub, "d.txt", done); });
    ASSERT_FALSE(moved.error);
    // A move keeps the file's id, so the new chain is the target folder's chain with the same last
    // link.
    EXPECT_EQ(moved.output.objectAs<DXFile>()->pPath()->UTF8String(), sub->pPath()->UTF8String() + "/" + a);
    EXPECT_EQ(fake.idAt("/Notes/Sub/d.txt"), a);
    // rename folder
    RequestResult renamedFolder = run([&](DXStorageRequest& r, auto done) { r.renameFolder_to_withCompletion(sub, "Inner", done); });
    ASSERT_FALSE(renamedFolder.error);
    // The given folder object is updated in place, so sub can go on to the delete below.
    EXPECT_EQ(sub->pName()->UTF8String(), "Inner");
    // delete file, then the folder with what is left in it
    RequestResult deleted = run([&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(newFile, done); });
    ASSERT_FALSE(deleted.error);
    EXPECT_FALSE(fake.exists(newId));
    // Looked up under Inner because the folder has just been renamed, and before the delete
    // because afterwards the path leads to no file.
    const std::string copyId = fake.idAt("/Notes/Inner/c.txt");
    RequestResult gone = run([&](DXStorageRequest& r, auto done) { r.deleteFolder_withCompletion(sub, done); });
    ASSERT_FALSE(gone.error);
    // Requests are picked by path alone, so earlier calls to this folder may be in the list;
    // back() is the delete that has just run.
    EXPECT_NE(fake.requestsTo("/2.0/folders/" + DXBoxStorageRequest::idOf(sub->pPath())).back().target.find("recursive=true"), std::string::npos);
    EXPECT_FALSE(fake.exists(copyId));
}

TEST_F(DXBoxStorageRequestTest, LoadingInfoReturnsANewObjectAndLeavesTheGivenOneAlone) {
    DXFilePtr file = aFile();
    // A stale name tells the two objects apart: the loaded one must show the server's a.txt while
    // this one keeps old.txt.
    file->setPName("old.txt");
    RequestResult info = run([&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(file, done); });
    ASSERT_FALSE(info.error);
    auto loaded = info.output.objectAs<DXFile>();
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded, file);
    EXPECT_EQ(loaded->pName()->UTF8String(), "a.txt");
    EXPECT_EQ(loaded->pSizeInBytes(), 5u);
    EXPECT_EQ(loaded->pExtra()->objectForKey(DXBoxStorageExtraKeyETag).stringValue()->UTF8String(), fake.etagOf(a));
    EXPECT_EQ(file->pName()->UTF8String(), "old.txt");
    // aFile() sets no size, so a size here would mean that the answer was written into the given
    // object.
    EXPECT_FALSE(file->pSizeInBytes().has_value());
}

TEST_F(DXBoxStorageRequestTest, AMissingItemIsCode6ForFileOperationsAnd9ForFolderOperations) {
    const std::string gone = fake.addFile(notes, "gone.txt", "");
    const std::string goneFolder = fake.addFolder(notes, "Gone");
    // Both items are made and then deleted, so the ids below are ones the service really gave out.
    // The results are not checked here: had a delete failed, the cases below would not get their
    // missing-item codes.
    run([&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(boxFile("0/" + notes + "/" + gone, "/Notes/gone.txt"), done); });
    run([&](DXStorageRequest& r, auto done) { r.deleteFolder_withCompletion(boxFolder("0/" + notes + "/" + goneFolder, "/Notes/Gone"), done); });
    DXFilePtr file = boxFile("0/" + notes + "/" + gone, "/Notes/gone.txt");
    DXFolderPtr folder = boxFolder("0/" + notes + "/" + goneFolder, "/Notes/Gone");
    struct Case {
        const char* name;
        dockra::testing::RequestStart start;
        ns::Integer code;
    };
    // The code follows the item that is missing, not the kind of result: copying a missing file
    // gives 6 although the target folder exists, and creating a file in a missing folder gives 9.
    // The lambdas hold file and folder by reference, so the table is usable only within this test.
    const Case cases[] = {
        {"download", [&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(file, done); }, 6},
        {"upload", [&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data(), file, done); }, 6},
        {"info", [&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(file, done); }, 6},
        {"rename file", [&](DXStorageRequest& r, auto done) { r.renameFile_to_withCompletion(file, "x", done); }, 6},
        {"delete file", [&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(file, done); }, 6},
        {"copy", [&](DXStorageRequest& r, auto done) { r.copyFile_toFolder_withName_completion(file, notesFolder(), "x", done); }, 6},
        {"list", [&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(folder, done); }, 9},
        {"rename folder", [&](DXStorageRequest& r, auto done) { r.renameFolder_to_withCompletion(folder, "x", done); }, 9},
        {"delete folder", [&](DXStorageRequest& r, auto done) { r.deleteFolder_withCompletion(folder, done); }, 9},
        {"create folder", [&](DXStorageRequest& r, auto done) { r.createFolderWithName_inFolder_withCompletion("x", folder, done); }, 9},
        {"create file", [&](DXStorageRequest& r, auto done) {
             r.createFileWithName_andData_inFolder_withCompletion("x", ns::Data(), folder, done);
         }, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestResult result = run(c.start);
        EXPECT_EQ(codeOf(result), c.code);
        // A missing item is reported through a single completion, whichever operation met it.
        EXPECT_EQ(result.calls, 1);
    }
}

TEST_F(DXBoxStorageRequestTest, AnExpiredTokenIsRefreshedAndTheOperationCompletesWithoutAScreen) {
    fake.expireAccessTokens();
    RequestResult deleted = run([&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(aFile(), done); });
    EXPECT_FALSE(deleted.error);
    // The refused first try stays inside the request; the caller hears only of the final outcome.
    EXPECT_EQ(deleted.calls, 1);
    EXPECT_FALSE(fake.exists(a));
    EXPECT_EQ(authorizer->pagesShown(), 0);
    // One refresh; the rejected call ran once more, by the request itself only.
    EXPECT_EQ(fake.requestsTo("/oauth2/token").size(), 1u);
    EXPECT_EQ(fake.countRequests("DELETE", "/2.0/files/"), 2u);
    // Checked after the refresh, so that the token it produced is among those searched for.
    EXPECT_TRUE(noTokenInLog());
}

TEST_F(DXBoxStorageRequestTest, AnOperationIsRunAgainOnceOnlyAfterARenewedSignIn) {
    // The heartbeat passes, the call itself keeps being refused: one re-run, then the client's error.
    fake.rejectNextCalls(1000, "/2.0/files/");
    RequestResult result = run([&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(aFile(), done); });
    // The client's own repeat after its refresh can be refused before the open's heartbeat
    // is answered: the request ends then, and the open goes on to its end without it.
    runUntil([&] { return !storage->pIsOpening(); }, 30.0);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain(), DXBoxClientErrorDomain);
    EXPECT_TRUE(DXBoxStorage::handleBoxError(result.error));
    EXPECT_EQ(result.calls, 1);
    // The first call and its one repeat. A third would mean that a refused repeat leads to
    // another, which could go on without end while the service keeps refusing.
    EXPECT_EQ(fake.countRequests("GET", "/2.0/files/" + a), 2u);
    // One heartbeat means one open: the second refusal did not start another.
    EXPECT_EQ(fake.requestsTo("/2.0/folders/0").size(), 1u);
}

TEST_F(DXBoxStorageRequestTest, ARevokedSignInBringsUpTheScreenAndItsCancelGivesCode2) {
    fake.expireAccessTokens();
    // With the refresh token gone as well, the client cannot renew by itself and has to show the
    // page.
    fake.revokeRefreshTokens();
    // Held, because a delivered redirect could complete the sign-in before Cancel is tapped.
    authorizer->holdRedirects(true);
    auto result = std::make_shared<RequestResult>();
    // Started by hand, as run() would wait for a completion that comes only after the tap below.
    DXStorageRequestPtr request = storage->createStorageRequest();
    request->deleteFile_withCompletion(aFile(), [result](const DXStorageRequestPtr&, const ns::Id&, const ns::ErrorPtr& error) {
        result->completed = true;
        result->error = error;
    });
    // The screen appears only after the delete and the renewal have been refused, so the loop has
    // to run until it exists before Cancel can be tapped.
    runUntil([&] { return storage->pAuthorizationNavigationViewController() != nullptr; }, 30.0);
    storage->pSignIn()->tapCancel();
    runUntil([&] { return result->completed; }, 30.0);
    EXPECT_EQ(result->error ? result->error->code() : -1, DXErrorCodeAuthorizationCancelled);
    EXPECT_TRUE(fake.exists(a));
}

TEST_F(DXBoxStorageRequestTest, ARequestCancelledDuringTheSignInNeverRunsOnTheServer) {
    fake.expireAccessTokens();
    fake.revokeRefreshTokens();
    authorizer->holdRedirects(true);
    bool called = false;
    DXStorageRequestPtr request = storage->createStorageRequest();
    request->deleteFile_withCompletion(aFile(), [&](const DXStorageRequestPtr&, const ns::Id&, const ns::ErrorPtr&) { called = true; });
    // A held redirect marks the middle of the sign-in: the page has answered, but the facade has
    // not been told. Cancelling here catches the request while it waits for the open.
    runUntil([&] { return !authorizer->heldRedirects().empty(); }, 30.0);
    request->cancel();
    // The user signs in after all: the open succeeds, the cancelled delete stays undone.
    DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(authorizer->heldRedirects().at(0))));
    runUntil([&] { return !storage->pIsOpening(); }, 30.0);
    // Lets anything still queued run first; a late completion or repeated delete would otherwise
    // slip past the checks below.
    runUntilIdle();
    EXPECT_TRUE(storage->isOpen());
    EXPECT_FALSE(called);
    EXPECT_TRUE(fake.exists(a));
    EXPECT_EQ(fake.countRequests("DELETE", "/2.0/files/"), 1u);  // only the first, refused one
}

}  // namespace
