// Every operation of the Dropbox request against the fake service: what is
// sent (routes, headers, escaped arguments, bodies), the items made from
// the answers, and the error codes of every failure.
#include "Dockra/Providers/Tests/DropboxTestSupport.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

using dockra::testing::DropboxTest;
using dockra::testing::RequestResult;
using Request = DXStorageRequest;

class DXDropboxStorageRequestTest : public DropboxTest {
protected:
    void SetUp() override {
        DropboxTest::SetUp();
        makeOpenStorage();
        fake.addFolder("/Notes");
        fake.addFile("/Notes/a.txt", "hello");
    }
    static nlohmann::json bodyOf(const ns::testing::RecordedRequest& request) { return nlohmann::json::parse(request.body, nullptr, false); }
    static nlohmann::json argumentOf(const ns::testing::RecordedRequest& request) {
        return nlohmann::json::parse(request.header("Dropbox-API-Arg").value_or(""), nullptr, false);
    }
    RequestResult list(const std::string& path) {
        return run([&](Request& r, auto done) { r.listFolder_withCompletion(dropboxFolder(path), std::move(done)); });
    }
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
    RequestResult upload(const DXFilePtr& file, const std::string& contents) {
        return run([&](Request& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString(contents), file, std::move(done)); });
    }
    RequestResult info(const std::string& path) {
        return run([&](Request& r, auto done) { r.loadInfoForFile_withCompletion(dropboxFile(path), std::move(done)); });
    }
};

TEST_F(DXDropboxStorageRequestTest, ListingPagesThroughContinueAndSkipsDeletedEntries) {
    fake.addFolder("/Zeta");
    fake.addFile("/b.txt", "bb");
    fake.addDeletedEntry("/gone.txt");
    fake.setPageSize(2);
    RequestResult result = list("/");
    ASSERT_FALSE(result.error);
    EXPECT_EQ(names(result), (std::vector<std::string>{"b.txt", "Notes/", "Zeta/"}));
    auto first = fake.requestsTo("/2/files/list_folder");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(bodyOf(first[0]), nlohmann::json({{"path", ""}}));  // the root is ""
    EXPECT_EQ(first[0].header("Authorization"), "Bearer " + fake.options().accessToken);
    EXPECT_EQ(first[0].header("Content-Type"), "application/json");
    auto more = fake.requestsTo("/2/files/list_folder/continue");
    ASSERT_EQ(more.size(), 1u);
    EXPECT_TRUE(bodyOf(more[0]).contains("cursor"));

    auto items = result.output.array();
    auto file = (*items)[0].objectAs<DXFile>();
    EXPECT_EQ(file->pPath(), ns::String("/b.txt"));
    EXPECT_EQ(file->pSizeInBytes(), 2u);
    EXPECT_TRUE(file->pModificationDate());
    EXPECT_EQ(file->pExtra()->objectForKey(DXDropboxStorageExtraKeyRevision).stringValue(), ns::String(fake.revOf("/b.txt")));
    EXPECT_EQ(bodyOf(fake.requestsTo("/2/files/list_folder").back()), nlohmann::json({{"path", ""}}));

    // Any other folder goes by its display path, and a missing one is code 9.
    EXPECT_EQ(names(list("/notes")), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(bodyOf(fake.requestsTo("/2/files/list_folder").back()), nlohmann::json({{"path", "/notes"}}));
    EXPECT_EQ(codeOf(list("/Missing")), DXErrorCodeFolderDoesNotExist);
}

TEST_F(DXDropboxStorageRequestTest, AFailedContinuationFailsTheListingWithItsError) {
    fake.addFile("/b.txt", "bb");
    fake.setPageSize(1);
    struct Case {
        ns::testing::LoopbackResponse answer;
        ns::Integer code;
    };
    const Case cases[] = {
        {{500, {}, ""}, DXErrorCodeUnknown},
        {{401, {}, R"({"error_summary":"expired_access_token/","error":{".tag":"expired_access_token"}})"}, DXErrorCodeStorageNotOpen},
        {{409, {}, R"({"error_summary":"reset/..","error":{".tag":"reset"}})"}, DXErrorCodeUnknown},
        {{200, {}, "{\"entries\": [trunc"}, DXErrorCodeUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.status);
        fake.injectFailure("/2/files/list_folder/continue", c.answer, 1);
        RequestResult result = list("/");
        EXPECT_EQ(codeOf(result), c.code);
        EXPECT_TRUE(result.output.isNil()) << "a partial folder was shown as whole";
    }
}

TEST_F(DXDropboxStorageRequestTest, ACancelledListingBetweenPagesNeverCompletes) {
    fake.addFile("/b.txt", "bb");
    fake.setPageSize(1);
    // The next page takes a second: the listing is cancelled while it waits for it.
    fake.server().setFault("/2/files/list_folder/continue", ns::testing::LoopbackFault::Delay, 1.0);
    bool completed = false;
    DXStorageRequestPtr request = storage->createStorageRequest();
    request->listFolder_withCompletion(dropboxFolder("/"), [&](auto&&...) { completed = true; });
    std::thread watcher([this, request] {
        if (fake.server().waitForRequestCount(2, 30.0)) ns::dispatchMain([request] { request->cancel(); });
    });
    runUntil([] { return false; }, 5.0);
    watcher.join();
    runUntil([] { return false; }, 2.0);
    EXPECT_EQ(fake.requestsTo("/2/files/list_folder/continue").size(), 1u);
    EXPECT_FALSE(completed);
}

TEST_F(DXDropboxStorageRequestTest, InfoOnlyForFiles) {
    RequestResult found = info("/NOTES/A.TXT");
    ASSERT_FALSE(found.error);
    auto file = found.output.objectAs<DXFile>();
    EXPECT_EQ(file->pPath(), ns::String("/Notes/a.txt"));  // the service's display path
    EXPECT_EQ(file->pHumanRedablePath(), ns::String("/Notes/a.txt"));
    EXPECT_EQ(file->pSizeInBytes(), 5u);
    EXPECT_FALSE(file->pCreationDate());
    EXPECT_EQ(codeOf(info("/Notes")), DXErrorCodeFileDoesNotExist);
    EXPECT_EQ(codeOf(info("/none.txt")), DXErrorCodeFileDoesNotExist);
}

TEST_F(DXDropboxStorageRequestTest, DownloadNeedsMetadataAndEveryByte) {
    auto download = [&](const std::string& path) {
        return run([&](Request& r, auto done) { r.downloadContentsForFile_withCompletion(dropboxFile(path), std::move(done)); });
    };
    RequestResult result = download("/Notes/a.txt");
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.output.data()->length(), 5);
    EXPECT_EQ(argumentOf(fake.requestsTo("/2/files/download").back()), nlohmann::json({{"path", "/Notes/a.txt"}}));
    EXPECT_EQ(codeOf(download("/Notes/none.txt")), DXErrorCodeFileDoesNotExist);

    const std::string header = R"({"name":"a.txt","path_display":"/Notes/a.txt","rev":"1","size":9,"server_modified":"2026-01-02T03:04:05Z"})";
    for (const auto& answer : {ns::testing::LoopbackResponse{200, {}, "hello"},                                         // no header
                               ns::testing::LoopbackResponse{200, {{"Dropbox-API-Result", "{\"na"}}, "hello"},         // malformed
                               ns::testing::LoopbackResponse{200, {{"Dropbox-API-Result", header}}, "hello"}}) {       // short
        fake.injectFailure("/2/files/download", answer, 1);
        RequestResult bad = download("/Notes/a.txt");
        EXPECT_EQ(codeOf(bad), DXErrorCodeUnknown);
        EXPECT_TRUE(bad.output.isNil());
    }
}

TEST_F(DXDropboxStorageRequestTest, UploadsAreGuardedByTheRevisionNeverOverwriting) {
    RequestResult listed = list("/Notes");
    auto file = (*listed.output.array())[0].objectAs<DXFile>();
    const std::string readRev = fake.revOf("/Notes/a.txt");

    RequestResult first = upload(file, "v2");
    ASSERT_FALSE(first.error);
    EXPECT_EQ(first.output.objectAs<DXFile>(), file);  // the same object, updated
    auto sent = fake.requestsTo("/2/files/upload").back();
    EXPECT_EQ(argumentOf(sent), nlohmann::json({{"path", "/Notes/a.txt"}, {"mode", {{".tag", "update"}, {"update", readRev}}},
                                                {"autorename", false}, {"mute", false}}));
    EXPECT_EQ(sent.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(sent.body, "v2");
    EXPECT_EQ(file->pExtra()->objectForKey(DXDropboxStorageExtraKeyRevision).stringValue(), ns::String(fake.revOf("/Notes/a.txt")));
    // The new revision travels with the object: a second save needs no read.
    ASSERT_FALSE(upload(file, "v3").error);
    EXPECT_EQ(fake.requestsTo("/2/files/get_metadata").size(), 0u);

    // Changed elsewhere: the stale revision is refused, nothing lost.
    fake.addFile("/Notes/a.txt", "theirs");
    RequestResult stale = upload(file, "mine");
    EXPECT_EQ(codeOf(stale), DXErrorCodeWriteFailed);
    EXPECT_EQ(stale.error->localizedDescription(), ns::String("Dropox - Failed to write data."));
    EXPECT_EQ(fake.contentsOf("/Notes/a.txt"), "theirs");

    // No revision known: the current one is read first, and update mode carries it.
    auto fresh = dropboxFile("/Notes/a.txt");
    ASSERT_FALSE(upload(fresh, "mine").error);
    EXPECT_EQ(fake.requestsTo("/2/files/get_metadata").size(), 1u);
    EXPECT_EQ(argumentOf(fake.requestsTo("/2/files/upload").back())["mode"][".tag"], "update");
    EXPECT_EQ(fake.contentsOf("/Notes/a.txt"), "mine");
    EXPECT_EQ(codeOf(upload(dropboxFile("/Notes/none.txt"), "x")), DXErrorCodeFileDoesNotExist);
    EXPECT_FALSE(fake.exists("/Notes/none.txt"));
}

TEST_F(DXDropboxStorageRequestTest, CreateAddsEscapedNamesAndNeverReplaces) {
    auto create = [&](const char* name, const std::string& contents) {
        return run([&](Request& r, auto done) {
            r.createFileWithName_andData_inFolder_withCompletion(ns::String(name), ns::Data::fromString(contents), dropboxFolder("/Notes"),
                                                                 std::move(done));
        });
    };
    RequestResult made = create("Café ☕.txt", "new");
    ASSERT_FALSE(made.error);
    auto file = made.output.objectAs<DXFile>();
    EXPECT_EQ(file->pPath(), ns::String("/Notes/Café ☕.txt"));
    EXPECT_EQ(fake.requestsTo("/2/files/upload").back().header("Dropbox-API-Arg"),
              R"({"autorename":false,"mode":"add","mute":false,"path":"/Notes/Caf\u00e9 \u2615.txt"})");
    RequestResult again = create("a.txt", "other");
    EXPECT_EQ(codeOf(again), DXErrorCodeWriteFailed);
    EXPECT_EQ(fake.contentsOf("/Notes/a.txt"), "hello");
}

TEST_F(DXDropboxStorageRequestTest, FoldersCreateRenameAndDelete) {
    RequestResult made = run([&](Request& r, auto done) { r.createFolderWithName_inFolder_withCompletion("Sub", dropboxFolder("/Notes"), std::move(done)); });
    ASSERT_FALSE(made.error);
    EXPECT_EQ(made.output.objectAs<DXFolder>()->pPath(), ns::String("/Notes/Sub"));
    EXPECT_EQ(bodyOf(fake.requestsTo("/2/files/create_folder_v2").back()), nlohmann::json({{"path", "/Notes/Sub"}, {"autorename", false}}));
    RequestResult twice = run([&](Request& r, auto done) { r.createFolderWithName_inFolder_withCompletion("sub", dropboxFolder("/Notes"), std::move(done)); });
    EXPECT_EQ(twice.error->localizedDescription(), ns::String("Dropox - Failed to create folder."));

    auto folder = dropboxFolder("/Notes/Sub");
    ASSERT_FALSE(run([&](Request& r, auto done) { r.renameFolder_to_withCompletion(folder, "Done", std::move(done)); }).error);
    EXPECT_EQ(folder->pPath(), ns::String("/Notes/Done"));
    EXPECT_EQ(folder->pName(), ns::String("Done"));

    auto removeFolder = [&](const std::string& path) {
        return run([&](Request& r, auto done) { r.deleteFolder_withCompletion(dropboxFolder(path), std::move(done)); });
    };
    EXPECT_FALSE(removeFolder("/Notes/Done").error);
    EXPECT_FALSE(fake.exists("/Notes/Done"));
    EXPECT_EQ(codeOf(removeFolder("/Notes/Done")), DXErrorCodeFolderDoesNotExist);
}

TEST_F(DXDropboxStorageRequestTest, DeleteTranslatesItsRouteErrors) {
    auto removeFile = [&](const std::string& path) {
        return run([&](Request& r, auto done) { r.deleteFile_withCompletion(dropboxFile(path), std::move(done)); });
    };
    struct Case {
        const char* tag;
        ns::Integer code;
        const char* message;
    };
    const Case cases[] = {
        {"path_lookup", DXErrorCodeFileDoesNotExist, nullptr},
        {"path_write", DXErrorCodeUnknown, "Dropox - Failed to delete existing file."},
        {"too_many_write_operations", DXErrorCodeUnknown, "Dropox - Failed to delete file. Error unknown."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        fake.injectFailure("/2/files/delete_v2",
                           {409, {}, nlohmann::json({{"error_summary", std::string(c.tag) + "/.."}, {"error", {{".tag", c.tag}}}}).dump()}, 1);
        RequestResult result = removeFile("/Notes/a.txt");
        EXPECT_EQ(codeOf(result), c.code);
        if (c.message) {
            EXPECT_EQ(result.error->localizedDescription(), ns::String(c.message));
        }
    }
    EXPECT_TRUE(fake.exists("/Notes/a.txt"));
    RequestResult done = removeFile("/Notes/a.txt");
    ASSERT_FALSE(done.error);
    EXPECT_FALSE(fake.exists("/Notes/a.txt"));
}

TEST_F(DXDropboxStorageRequestTest, RenameCopyAndMoveFiles) {
    auto file = (*list("/Notes").output.array())[0].objectAs<DXFile>();
    const auto rev = file->pExtra()->objectForKey(DXDropboxStorageExtraKeyRevision).stringValue();
    ASSERT_FALSE(run([&](Request& r, auto done) { r.renameFile_to_withCompletion(file, "b.txt", std::move(done)); }).error);
    EXPECT_EQ(bodyOf(fake.requestsTo("/2/files/move_v2").back()),
              nlohmann::json({{"from_path", "/Notes/a.txt"}, {"to_path", "/Notes/b.txt"}, {"autorename", false}}));
    EXPECT_EQ(file->pPath(), ns::String("/Notes/b.txt"));
    EXPECT_EQ(file->pName(), ns::String("b.txt"));
    EXPECT_EQ(file->pExtra()->objectForKey(DXDropboxStorageExtraKeyRevision).stringValue(), rev);  // revision and size stay
    EXPECT_EQ(file->pSizeInBytes(), 5u);

    RequestResult copied = run([&](Request& r, auto done) { r.copyFile_toFolder_withName_completion(file, dropboxFolder("/"), "c.txt", std::move(done)); });
    ASSERT_FALSE(copied.error);
    EXPECT_EQ(copied.output.objectAs<DXFile>()->pPath(), ns::String("/c.txt"));
    RequestResult onto = run([&](Request& r, auto done) { r.copyFile_toFolder_withName_completion(file, dropboxFolder("/"), "C.TXT", std::move(done)); });
    EXPECT_EQ(onto.error->localizedDescription(), ns::String("Dropox - Failed to copy file."));
    RequestResult moved = run([&](Request& r, auto done) { r.moveFile_toFolder_withName_completion(file, dropboxFolder("/"), "d.txt", std::move(done)); });
    ASSERT_FALSE(moved.error);
    EXPECT_FALSE(fake.exists("/Notes/b.txt"));
    RequestResult gone = run([&](Request& r, auto done) { r.moveFile_toFolder_withName_completion(file, dropboxFolder("/"), "e.txt", std::move(done)); });
    EXPECT_EQ(gone.error->localizedDescription(), ns::String("Dropox - Failed to move file."));
    RequestResult renameGone = run([&](Request& r, auto done) { r.renameFile_to_withCompletion(file, "x.txt", std::move(done)); });
    EXPECT_EQ(renameGone.error->localizedDescription(), ns::String("Dropox - Failed to rename file."));
}

TEST_F(DXDropboxStorageRequestTest, RequestLevelErrorsTranslate) {
    struct Case {
        ns::testing::LoopbackResponse answer;
        ns::Integer code;
        const char* text;
    };
    const Case cases[] = {
        {{401, {}, R"({"error_summary":"expired_access_token/","error":{".tag":"expired_access_token"}})"}, DXErrorCodeStorageNotOpen,
         "Dropbox no longer accepts the sign-in (expired_access_token)"},
        {{429, {{"Retry-After", "7"}}, ""}, DXErrorCodeUnknown, "Dropbox asks to slow down (retry after 7 s)"},
        {{503, {}, ""}, DXErrorCodeUnknown, "Dropbox server error (HTTP 503)"},
        {{400, {}, "Error in call: bad path\nmore"}, DXErrorCodeUnknown, "Dropbox refused the request: Error in call: bad path"},
        {{403, {}, ""}, DXErrorCodeUnknown, "Unknown error for storage: DXDropboxStorage"},
        {{418, {}, ""}, DXErrorCodeUnknown, "Dropbox answered HTTP 418"},
        {{200, {}, "[1,2"}, DXErrorCodeUnknown, "Dropbox sent an unreadable answer: no JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fake.injectFailure("/2/files/list_folder", c.answer, 1);
        RequestResult result = list("/Notes");
        EXPECT_EQ(codeOf(result), c.code);
        EXPECT_EQ(result.error->localizedDescription(), ns::String(c.text));
    }
    fake.server().setFault("/2/files/list_folder", ns::testing::LoopbackFault::CloseMidBody);
    RequestResult dropped = list("/Notes");
    EXPECT_EQ(codeOf(dropped), DXErrorCodeUnknown);
    EXPECT_TRUE(dropped.error->localizedDescription().hasPrefix("Dropbox could not be reached: "));

    fake.revokeTokens();
    EXPECT_EQ(codeOf(info("/Notes/a.txt")), DXErrorCodeStorageNotOpen);
    EXPECT_TRUE(storage->isOpen());  // the storage stays open until the user unlinks it
    for (const std::string& line : log().lines()) EXPECT_EQ(line.find(fake.options().accessToken), std::string::npos) << line;
}

TEST_F(DXDropboxStorageRequestTest, WithoutASignInEveryOperationFailsWithCode1BeforeTheCallReturns) {
    storage->close();
    const size_t before = fake.requests().size();
    const std::function<void(Request&, Request::Completion)> starts[] = {
        [](Request& r, auto done) { r.listFolder_withCompletion(dropboxFolder("/"), std::move(done)); },
        [](Request& r, auto done) { r.loadInfoForFile_withCompletion(dropboxFile("/a"), std::move(done)); },
        [](Request& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("x"), dropboxFile("/a"), std::move(done)); },
        [](Request& r, auto done) { r.deleteFolder_withCompletion(dropboxFolder("/a"), std::move(done)); },
        [](Request& r, auto done) { r.moveFile_toFolder_withName_completion(dropboxFile("/a"), dropboxFolder("/"), "b", std::move(done)); },
    };
    for (const auto& start : starts) {
        ns::Integer code = -1;
        DXStorageRequestPtr request = storage->createStorageRequest();
        start(*request, [&](const DXStorageRequestPtr&, const ns::Id&, const ns::ErrorPtr& error) { code = error ? error->code() : 0; });
        EXPECT_EQ(code, DXErrorCodeAuthorizationFailed);
    }
    EXPECT_EQ(fake.requests().size(), before);
}

TEST_F(DXDropboxStorageRequestTest, UploadsOverTheServiceLimitAreRefusedBeforeSending) {
    ns::Data big = ns::Data::fromString(std::string(static_cast<size_t>(DXDropboxStorageRequest::cMaximumUploadLength) + 1, 'x'));
    auto file = dropboxFile("/Notes/a.txt");
    file->setPExtra(ns::Dictionary{{DXDropboxStorageExtraKeyRevision, ns::Id(ns::String(fake.revOf("/Notes/a.txt")))}});
    RequestResult result = run([&](Request& r, auto done) { r.uploadContents_forFile_withCompletion(big, file, std::move(done)); });
    EXPECT_EQ(codeOf(result), DXErrorCodeWriteFailed);
    EXPECT_TRUE(fake.requestsTo("/2/files/upload").empty());
}

}  // namespace
