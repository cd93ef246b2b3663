// Every operation of the Drive request against the fake service: what is
// sent (fields, escaped queries, multipart bodies), the items made from the
// answers, the detail switch, and the error codes of every failure.
#include "Dockra/Providers/Tests/GoogleDriveTestSupport.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"

#include <gtest/gtest.h>

namespace {

using dockra::testing::GoogleDriveTest;
using dockra::testing::RequestResult;
using Request = DXStorageRequest;

// Each test performs Drive operations on an open storage through `run` or the `list` helper and
// then checks three things: the items or error handed back, the HTTP requests the fake recorded,
// and the files it now holds. An item's path is its Drive id, and its readable path is built from
// the parent folder it was listed or created in. The recorded requests add up during a test,
// including those made by `listedFile`, so counts are either filtered by method and path or
// compared with an earlier one.
class DXGoogleDriveStorageRequestTest : public GoogleDriveTest {
protected:
    // `notes` has to exist before the file is added, because its id is the file's parent. Both are
    // ids given out by the fake, so they also serve as item paths and as the last part of request
    // paths.
    void SetUp() override {
        GoogleDriveTest::SetUp();
        makeOpenStorage();
        notes = fake.addFolder("root", "Notes");
        a = fake.addFile(notes, "a.txt", "hello");
    }
    RequestResult list(const DXFolderPtr& folder) {
        return run([&](Request& r, auto done) { r.listFolder_withCompletion(folder, std::move(done)); });
    }
    // Folders get a trailing slash, so one list shows the kind of each item along with its order.
    // A result without an array gives an empty list.
    std::vector<std::string> names(const RequestResult& result) {
        std::vector<std::string> shown;
        if (auto items = result.output.array()) {
            for (const ns::Id& item : *items) {
                if (auto file = item.objectAs<DXFile>()) shown.push_back(file->pName()->UTF8String());
                if (auto folder = item.objectAs<DXFolder>()) shown.push_back(folder->pName()->UTF8String() + "/");
            }
        }
        return shown;
    }
    // The file a.txt as a listing of Notes makes it.
    DXFilePtr listedFile(const std::string& name) {
        // This is a real listing, so it leaves a request in the fake's record, and the object it
        // returns has the stored Drive data that uploads and moves work from. The listing must
        // succeed, as its array is used unchecked; an unknown name gives null.
        RequestResult listed = list(driveFolder(notes, "/Notes"));
        for (const ns::Id& item : *listed.output.array()) {
            auto file = item.objectAs<DXFile>();
            if (file && file->pName() == ns::String(name)) return file;
        }
        return nullptr;
    }
    std::map<std::string, std::string> queryOf(const ns::testing::RecordedRequest& request) {
        std::map<std::string, std::string> fields;
        // The target is only a path with a query, so "x:" is put before the query to form
        // something the URL parser accepts. The request must have a query: without a question mark
        // `substr` would throw. Values come back decoded, and a field without a value as an empty
        // string.
        auto parts = ns::URLComponents::componentsWithString(ns::String("x:" + request.target.substr(request.target.find('?'))));
        for (const auto& item : parts->queryItems().value_or(std::vector<ns::URLQueryItem>{})) {
            fields[item.name.UTF8String()] = item.value ? item.value->UTF8String() : "";
        }
        return fields;
    }

    std::string notes;
    std::string a;
};

TEST_F(DXGoogleDriveStorageRequestTest, ListingFollowsEveryPageHidesTheTrashAndMapsResources) {
    for (int i = 0; i < 5; ++i) fake.addFile("root", "f" + std::to_string(i), "x");
    fake.setTrashed(fake.addFile("root", "gone.txt", "x"), true);
    fake.addNativeDocument("root", "Plan");
    // The root shows seven items: Notes, five files and Plan, with the trashed one left out. Two a
    // page makes 2, 2, 2 and 1, hence the four requests expected below.
    fake.setPageSize(2);
    RequestResult result = list(driveFolder("root", "/"));
    ASSERT_FALSE(result.error) << result.error->localizedDescription().UTF8String();
    EXPECT_EQ(names(result), (std::vector<std::string>{"Notes/", "f0", "f1", "f2", "f3", "f4", "Plan"}));
    auto pages = fake.requestsTo("GET", "/drive/v3/files");
    ASSERT_EQ(pages.size(), 4u);
    auto first = queryOf(pages[0]);
    EXPECT_EQ(first["q"], "'root' in parents and trashed=false");
    EXPECT_EQ(first["fields"], "files(id,name,mimeType,modifiedTime,createdTime,fileExtension,size,parents),nextPageToken");
    // The request asks for 1000 items although the fake gives two, so the end of a listing must be
    // taken from the missing page token and not from a page shorter than asked for.
    EXPECT_EQ(first["pageSize"], "1000");
    // The second request has to carry the token from the first answer; otherwise it would fetch
    // the first page again.
    EXPECT_FALSE(queryOf(pages[1])["pageToken"].empty());
    // Items: the id as path, display paths under the parent's, the size from its string, none for a native document.
    auto items = *result.output.array();
    auto folder = items[0].objectAs<DXFolder>();
    EXPECT_EQ(folder->pPath(), ns::String(notes));
    EXPECT_EQ(folder->pHumanRedablePath(), ns::String("/Notes"));
    auto file = items[1].objectAs<DXFile>();
    EXPECT_EQ(file->pHumanRedablePath(), ns::String("/f0"));
    EXPECT_EQ(file->pSizeInBytes(), std::optional<ns::UInteger>(1));
    EXPECT_TRUE(file->pModificationDate());
    EXPECT_FALSE(file->pExtra()->objectForKey(DXFileExtraKeyDriveFileJSON).isNil());
    // A native document has no size in the answer, and that must remain unknown rather than become
    // 0.
    EXPECT_EQ(items[6].objectAs<DXFile>()->pSizeInBytes(), std::nullopt);
}

TEST_F(DXGoogleDriveStorageRequestTest, AListedResourceOfAnotherFolderIsDropped) {
    const std::string body = R"({"files":[{"id":"x1","name":"mine","parents":[")" + notes +
                             R"("]},{"id":"x2","name":"stray","parents":["elsewhere"]},{"id":"x3","name":"bare"}]})";
    // Despite its name the call is used here for a prepared answer with status 200, valid for one
    // request, since the fake itself would not list a file from another folder.
    fake.injectFailure("/drive/v3/files", {200, {{"Content-Type", "application/json"}}, body}, 1);
    RequestResult result = list(driveFolder(notes, "/Notes"));
    ASSERT_FALSE(result.error);
    // "stray" names a different parent and is dropped. "bare" names none, so nothing speaks
    // against it and it stays.
    EXPECT_EQ(names(result), (std::vector<std::string>{"mine", "bare"}));
    EXPECT_TRUE(logged("Skipped item x2"));
}

TEST_F(DXGoogleDriveStorageRequestTest, AQuoteOrBackslashInTheFolderIdIsEscapedInTheQuery) {
    // The id is o'k\x. In the query both the quote and the backslash get a backslash in front; an
    // unescaped quote would end the string early and change the query. The listing's result does
    // not matter here, only what was sent.
    list(driveFolder("o'k\\x", "/odd"));
    auto sent = fake.requestsTo("GET", "/drive/v3/files");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(queryOf(sent[0])["q"], "'o\\'k\\\\x' in parents and trashed=false");
}

TEST_F(DXGoogleDriveStorageRequestTest, TheDetailSwitchChecksTheFolderOnceThenListsPlainly) {
    struct Case {
        const char* name;
        std::function<void(DXGoogleDriveFakeServer&, const std::string&)> change;
        ns::Integer code;
    };
    // The code -1 stands for no error. A trashed folder still exists on the server and a deleted
    // one does not, yet both have to end as the same missing folder.
    const Case cases[] = {
        {"present", [](auto&, const std::string&) {}, -1},
        {"trashed", [](auto& f, const std::string& id) { f.setTrashed(id, true); }, DXErrorCodeFolderDoesNotExist},
        {"deleted", [](auto& f, const std::string& id) { f.remove(id); }, DXErrorCodeFolderDoesNotExist},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = fake.addFolder("root", c.name);
        c.change(fake, folder);
        // Counted before the listing so that the check can be seen as exactly one additional
        // request for this folder.
        const std::size_t checks = fake.requestsTo("GET", "/drive/v3/files/" + folder).size();
        // The switch belongs to the class and not to a request, so it affects whichever listing
        // comes next. It has to be off again afterwards, even when the check fails, or later
        // listings would pay for the extra request.
        DXGoogleDriveStorageRequest::setEnableDetailFolderListingForNextRequest();
        RequestResult result = list(driveFolder(folder, std::string("/") + c.name));
        EXPECT_EQ(codeOf(result), c.code);
        EXPECT_FALSE(DXGoogleDriveStorageRequest::isDetailFolderListingEnabled());
        auto sent = fake.requestsTo("GET", "/drive/v3/files/" + folder);
        ASSERT_EQ(sent.size(), checks + 1);
        // Only the trashed flag is requested, as the check needs nothing else about the folder.
        EXPECT_EQ(queryOf(sent.back())["fields"], "trashed");
        // The following listing is a plain one.
        list(driveFolder("root", "/"));
        EXPECT_EQ(fake.requestsTo("GET", "/drive/v3/files/" + folder).size(), checks + 1);
    }
}

TEST_F(DXGoogleDriveStorageRequestTest, InformationOfAMissingOrTrashedFileIsCode6) {
    DXFilePtr file = listedFile("a.txt");
    RequestResult fresh = run([&](Request& r, auto done) { r.loadInfoForFile_withCompletion(file, std::move(done)); });
    ASSERT_FALSE(fresh.error);
    // Unlike an upload or a rename, loading information leaves the caller's object alone and
    // returns a new one.
    EXPECT_NE(fresh.output.objectAs<DXFile>(), file) << "an updated copy";
    // The trashed flag has to be asked for explicitly, because the server still answers for a
    // trashed file. Without the field such a file would look like any other.
    EXPECT_NE(queryOf(fake.requestsTo("GET", "/drive/v3/files/" + a).back())["fields"].find(",trashed"), std::string::npos);
    fake.setTrashed(a, true);
    EXPECT_EQ(codeOf(run([&](Request& r, auto done) { r.loadInfoForFile_withCompletion(file, std::move(done)); })), DXErrorCodeFileDoesNotExist);
    fake.remove(a);
    // The file is now gone for good, so the server's answer differs from the trashed case, but the
    // caller sees the same code.
    EXPECT_EQ(codeOf(run([&](Request& r, auto done) { r.loadInfoForFile_withCompletion(file, std::move(done)); })), DXErrorCodeFileDoesNotExist);
}

TEST_F(DXGoogleDriveStorageRequestTest, AnUploadUpdatesTheSameObjectAndRefusesAFileChangedElsewhere) {
    DXFilePtr file = listedFile("a.txt");
    RequestResult done = run([&](Request& r, auto end) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("new text"), file, std::move(end)); });
    ASSERT_FALSE(done.error) << done.error->localizedDescription().UTF8String();
    EXPECT_EQ(done.output.objectAs<DXFile>(), file);
    EXPECT_EQ(fake.contentsOf(a), "new text");
    // "new text" has 8 characters, so the size was taken from the answer to the upload and no
    // longer from the old five byte "hello".
    EXPECT_EQ(file->pSizeInBytes(), std::optional<ns::UInteger>(8));
    EXPECT_EQ(file->pHumanRedablePath(), ns::String("/Notes/a.txt"));
    // The stored Drive data must move on to the server's new time together with the visible
    // fields, so that the object describes the version just written.
    EXPECT_EQ(DXGoogleDriveStorageRequest::storedDriveFile(*file)->modifiedTime, fake.modifiedTimeOf(a));
    // The update sent empty metadata and the stored media type (the fake checks both parts).
    auto uploads = fake.requestsTo("PATCH", "/upload/drive/v3/files/" + a);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_NE(uploads[0].body.find("Content-Type: text/plain\r\n"), std::string::npos);

    // Changed elsewhere since it was read: refused, nothing written.
    fake.changeElsewhere(a, "theirs");
    RequestResult refused = run([&](Request& r, auto end) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("mine"), file, std::move(end)); });
    EXPECT_EQ(codeOf(refused), DXErrorCodeWriteFailed);
    EXPECT_NE(refused.error->localizedDescription().UTF8String().find("File changed on the server: /Notes/a.txt"), std::string::npos);
    EXPECT_EQ(fake.contentsOf(a), "theirs");
    // Still the one upload from before: the conflict is found before any contents are sent.
    EXPECT_EQ(fake.requestsTo("PATCH", "/upload/drive/v3/files/" + a).size(), 1u);
}

TEST_F(DXGoogleDriveStorageRequestTest, CreateRenameCopyAndMoveMapTheAnswers) {
    auto folder = driveFolder(notes, "/Notes");
    RequestResult made = run([&](Request& r, auto done) {
        r.createFileWithName_andData_inFolder_withCompletion("b.md", ns::Data::fromString("# b"), folder, std::move(done));
    });
    ASSERT_FALSE(made.error) << made.error->localizedDescription().UTF8String();
    auto created = made.output.objectAs<DXFile>();
    EXPECT_EQ(created->pHumanRedablePath(), ns::String("/Notes/b.md"));
    const std::string b = created->pPath()->UTF8String();
    EXPECT_EQ(fake.contentsOf(b), "# b");
    auto posted = fake.requestsTo("POST", "/upload/drive/v3/files");
    ASSERT_EQ(posted.size(), 1u);
    // The metadata must name the parent folder, otherwise the service would not know where to put
    // the file. Name and parent travel in the same request as the contents.
    EXPECT_NE(posted[0].body.find("{\"name\":\"b.md\",\"parents\":[\"" + notes + "\"]}"), std::string::npos);
    EXPECT_EQ(fake.mimeTypeOf(b), "application/octet-stream") << "the media part had no type";

    RequestResult sub = run([&](Request& r, auto done) { r.createFolderWithName_inFolder_withCompletion("Sub", folder, std::move(done)); });
    auto subFolder = sub.output.objectAs<DXFolder>();
    ASSERT_TRUE(subFolder);
    // Drive has no separate kind of object for folders; this media type is what makes a file a
    // folder.
    EXPECT_EQ(fake.mimeTypeOf(subFolder->pPath()->UTF8String()), "application/vnd.google-apps.folder");

    RequestResult renamed = run([&](Request& r, auto done) { r.renameFile_to_withCompletion(created, "c.md", std::move(done)); });
    // The rename updates the object passed in, and the id stays the same, so `b` still finds the
    // file under its new name.
    EXPECT_EQ(renamed.output.objectAs<DXFile>(), created);
    EXPECT_EQ(created->pHumanRedablePath(), ns::String("/Notes/c.md"));
    EXPECT_EQ(fake.nameOf(b), "c.md");

    RequestResult copied = run([&](Request& r, auto done) { r.copyFile_toFolder_withName_completion(created, subFolder, "d.md", std::move(done)); });
    ASSERT_FALSE(copied.error);
    // The readable path is built from the target folder's own path, /Notes/Sub, and the new name.
    EXPECT_EQ(copied.output.objectAs<DXFile>()->pHumanRedablePath(), ns::String("/Notes/Sub/d.md"));
    EXPECT_EQ(fake.contentsOf(copied.output.objectAs<DXFile>()->pPath()->UTF8String()), "# b");

    // A file in two folders: the move leaves only the first one it was read with.
    fake.addParent(a, "root");
    DXFilePtr file = listedFile("a.txt");
    RequestResult moved = run([&](Request& r, auto done) { r.moveFile_toFolder_withName_completion(file, subFolder, "a2.txt", std::move(done)); });
    ASSERT_FALSE(moved.error);
    EXPECT_NE(moved.output.objectAs<DXFile>(), file);
    EXPECT_EQ(fake.parentsOf(a), (std::vector<std::string>{"root", subFolder->pPath()->UTF8String()}));
    EXPECT_EQ(file->pName(), ns::String("a.txt")) << "the source object is left as it was";
}

TEST_F(DXGoogleDriveStorageRequestTest, DeletingTrashesAndAFailureStillCarriesTheItem) {
    auto folder = driveFolder(notes, "/Notes");
    RequestResult trashed = run([&](Request& r, auto done) { r.deleteFolder_withCompletion(folder, std::move(done)); });
    EXPECT_FALSE(trashed.error);
    EXPECT_TRUE(fake.isTrashed(notes));
    EXPECT_TRUE(fake.exists(notes));
    auto patched = fake.requestsTo("PATCH", "/drive/v3/files/" + notes);
    ASSERT_EQ(patched.size(), 1u);
    // The deletion is a change of one field, which is why the folder still exists in the fake
    // while being marked as trashed.
    EXPECT_EQ(patched[0].body, "{\"trashed\":true}");
    // Removes the folder for good, so that the next attempt to trash it meets a 404. That status
    // is passed on as the code here, while loading information turns it into a missing file.
    fake.remove(notes);
    RequestResult failed = run([&](Request& r, auto done) { r.deleteFolder_withCompletion(folder, std::move(done)); });
    EXPECT_EQ(codeOf(failed), 404);
    EXPECT_EQ(failed.output.objectAs<DXFolder>(), folder);

}

TEST_F(DXGoogleDriveStorageRequestTest, TheItemLayerTakesAFailedTrashAsAFailure) {
    // The facade's own Drive storage, signed in; the file is already gone on the server.
    ns::Dictionary kitOptions = options();
    kitOptions.setObject_forKey(ns::Id(ns::Array{ns::Id(DXStorageTypeGoogleDrive)}), DXDockraOptionsKeySupportedStorages);
    // The item method finds its storage through the shared kit and not through the fixture's
    // `storage`, so the kit has to be set up with Drive as a supported type.
    DXDockra::initializeWithOptions(kitOptions);
    auto kitStorage = std::dynamic_pointer_cast<DXGoogleDriveStorage>(DXDockra::sharedKit()->storageForType(DXStorageTypeGoogleDrive));
    ASSERT_TRUE(kitStorage);
    // Storing a token directly opens this storage without going through a sign-in page.
    DXGoogleDriveAuthorization authorization;
    authorization.accessToken = sec::SecretData(fake.options().accessToken);
    kitStorage->storeAuthorization(authorization);
    // Built by hand with type, path and name alone: the type selects the storage and the path is
    // the Drive id to delete.
    auto file = std::make_shared<DXFile>();
    file->setPStorageType(DXStorageTypeGoogleDrive);
    file->setPPath(ns::String(a));
    file->setPName(ns::String("a.txt"));
    fake.remove(a);
    bool failed = false, succeeded = false;
    file->deleteWithSuccessBlock_andFailureBlock([&] { succeeded = true; }, [&](const ns::ErrorPtr&) { failed = true; });
    // The wait may also end by running out of time. Then neither flag is set, and the check of
    // `failed` reports it.
    runUntil([&] { return failed || succeeded; }, 30.0);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(succeeded);
    kitStorage->close();
}

TEST_F(DXGoogleDriveStorageRequestTest, A401ClosesTheStorageOnceAndStillReportsTheError) {
    fake.revokeTokens();
    // The error still reaches the caller with its own code 401, in addition to the storage closing
    // itself.
    RequestResult result = list(driveFolder("root", "/"));
    EXPECT_EQ(codeOf(result), 401);
    EXPECT_FALSE(storage->isOpen());
    EXPECT_TRUE(logged("Google Drive - Received unexpected authorization error. Storage will close."));
    // Closing also removes the saved authorization, so the refused token would not be picked up
    // again after a restart.
    EXPECT_FALSE(DXGoogleDriveAuthorization::restore(sec::Keychain(keychain)));
    EXPECT_TRUE(noTokenInLog());
}

TEST_F(DXGoogleDriveStorageRequestTest, AnExpiredAccessTokenIsRefreshedAndSaved) {
    fake.expireAccessTokens();
    DXGoogleDriveAuthorization expired = storage->pDriveService()->authorization();
    // The fake refuses the old access token, and the early expiry lets the client see this for
    // itself, so it can refresh before listing instead of running into a 401, which would close
    // the storage.
    expired.expiry = 1;  // long past
    storage->storeAuthorization(expired);
    RequestResult result = list(driveFolder("root", "/"));
    ASSERT_FALSE(result.error) << result.error->localizedDescription().UTF8String();
    auto refreshes = fake.requestsTo("POST", "/token");
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_NE(refreshes[0].body.find("grant_type=refresh_token"), std::string::npos);
    auto saved = DXGoogleDriveAuthorization::restore(sec::Keychain(keychain));
    ASSERT_TRUE(saved);
    // The new access token must reach the keychain and not just memory. The refresh token is
    // expected to be unchanged, since losing it would force a new sign-in at the next expiry.
    EXPECT_NE(saved->accessToken.reveal(), fake.options().accessToken);
    EXPECT_EQ(saved->refreshToken.reveal(), fake.options().refreshToken);
}

TEST_F(DXGoogleDriveStorageRequestTest, ACancelledRequestNeverCompletes) {
    // Held through a shared pointer copied into the completion, so that even a late call would
    // have a valid counter to raise.
    auto calls = std::make_shared<int>(0);
    DXStorageRequestPtr request = storage->createStorageRequest();
    request->listFolder_withCompletion(driveFolder("root", "/"), [calls](auto&&...) { ++*calls; });
    request->cancel();
    // The request may or may not have left before the cancel, so this waits up to two seconds for
    // one without demanding it. Then the queue is emptied, which gives a wrong completion every
    // chance to run.
    runUntil([&] { return !fake.requests().empty(); }, 2.0);
    runUntilIdle();
    // Cancelling here means silence. The note storage's request differs: it still passes on the
    // failure of its cancelled call.
    EXPECT_EQ(*calls, 0);
}

}  // namespace
