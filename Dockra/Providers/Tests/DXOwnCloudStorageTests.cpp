// The ownCloud storage's paths and login queue, and its requests against a
// scripted server: follow-up reads that fail or answer garbage, slow
// answers for cancels, 404s, and unreadable temporary files.
#include "Dockra/Providers/DXServerLoginForm.hpp"
#include "Dockra/Providers/OwnCloud/DXOwnCloudConnectionTest.hpp"
#include "Dockra/Providers/OwnCloud/DXOwnCloudStorageRequest.hpp"
#include "Dockra/Providers/Tests/OwnCloudTestSupport.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Testing/Net/ScriptedDavServer.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using dockra::testing::ownCloudFile;
using dockra::testing::ownCloudFolder;
using dockra::testing::RequestResult;
using ns::testing::LoopbackResponse;

namespace {

std::string entry(const std::string& href, const std::string& props = "") {
    const bool folder = href.back() == '/';
    return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop>" +
           (folder ? "<D:resourcetype><D:collection/></D:resourcetype>" : "<D:resourcetype/>") + props +
           "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
}

LoopbackResponse listing(const std::string& entries) {
    return {207, {{"Content-Type", "application/xml"}},
            "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">" + entries + "</D:multistatus>"};
}

const char* const cDate = "<D:getlastmodified>Mon, 14 Dec 2026 18:00:00 GMT</D:getlastmodified>";
constexpr double cServerDate = 1797271200;

TEST(DXOwnCloudStoragePaths, BaseAndRootFolderPathsFromTheStoredServer) {
    struct Case {
        const char* server;
        const char* base;
        const char* root;
    };
    const Case cases[] = {
        {"https://host:8443/cloud/", "https://host:8443", "/cloud/remote.php/webdav"},
        {"https://host/cloud", "https://host", "/cloud/remote.php/webdav"},
        {"https://host", "https://host", "/remote.php/webdav"},
        {"http://host:8080/", "http://host:8080", "/remote.php/webdav"},
        {"https://ann:secret@host:8443/oc?x=1", "https://host:8443", "/oc/remote.php/webdav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        auto storage = dockra::testing::makeOpenOwnCloudStorage(c.server, "pw");
        EXPECT_EQ(storage->pBasePath(), ns::String(c.base));
        EXPECT_EQ(storage->pRootFolderPath(), ns::String(c.root));
    }
    auto storage = dockra::testing::makeOpenOwnCloudStorage("https://host:8443/cloud/", "pw");
    storage->close();
    EXPECT_FALSE(storage->isOpen());
    EXPECT_EQ(storage->pBasePath(), ns::String(""));
    EXPECT_EQ(storage->pRootFolderPath(), DXOwnCloudUnknownRootFolderPath);
    EXPECT_EQ(storage->fetchStoredHost(), "https://host:8443/cloud/");
    EXPECT_EQ(DXOwnCloudConnectionTest::testAddress("https://host/cloud/"), "https://host/cloud/remote.php/webdav/");
    EXPECT_EQ(DXOwnCloudConnectionTest::testAddress("https://host"), "https://host/remote.php/webdav/");
}

class DXOwnCloudScriptedTest : public ns::testing::PlatformTest {
protected:
    ns::testing::ScriptedDavServer server;
    std::shared_ptr<DXOwnCloudStorage> storage = dockra::testing::makeOpenOwnCloudStorage(server.url("/oc/"), "pw");
    DXFolderPtr root = ownCloudFolder("/oc/remote.php/webdav", "/");
    DXFilePtr file = ownCloudFile("/oc/remote.php/webdav/a.txt", "/a.txt");

    RequestResult run(const dockra::testing::RequestStart& start) { return dockra::testing::runWebDAVRequest(*storage, start); }

    std::size_t tempFiles() const {
        std::size_t count = 0;
        for (const auto& e : std::filesystem::directory_iterator(ns::FileManager::defaultManager().temporaryDirectory().UTF8String()))
            count += e.path().filename().string().rfind("owncloud-", 0) == 0;
        return count;
    }
};

TEST_F(DXOwnCloudScriptedTest, TwoOpensWaitForOneLoginAndTheConnectionTestEndsBoth) {
    // The screens know an ownCloud login form but have no window to show it in.
    DXServerAccountStorage::setLoginFormPresenter(
        {[](const char16_t* storyboardName) { return std::u16string_view(storyboardName) == u"DXOwnCloud"; },
         [](const char16_t*, const ns::Block<void(DXServerLoginForm&)>&) { return std::shared_ptr<ui::ViewController>(); }});
    auto fresh = dockra::testing::makeOwnCloudStorage();
    std::vector<std::pair<int, bool>> calls;
    for (int i = 0; i < 2; ++i) {
        fresh->openWithCompletion([&calls, i](const DXStoragePtr&, const ns::ErrorPtr& error) { calls.push_back({i, !error}); });
    }
    runUntilIdle();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(fresh->pIsOpening());
    server.serve("PROPFIND", "/oc/remote.php/webdav/", {401, {}, ""});
    ns::ErrorPtr result;
    bool done = false;
    auto connect = [&] {
        done = false;
        DXOwnCloudConnectionTest::start(fresh, server.url("/oc/"), "ann", sec::SecretData("pw"), [&](const ns::ErrorPtr& error) {
            result = error;
            done = true;
        });
        ASSERT_TRUE(runUntil([&] { return done; }, 120));
    };
    connect();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code(), 401);
    EXPECT_TRUE(calls.empty()) << "a failed test leaves the login open";
    EXPECT_FALSE(fresh->isOpen());
    server.serve("PROPFIND", "/oc/remote.php/webdav/", listing(entry("/oc/remote.php/webdav/")));
    connect();
    EXPECT_FALSE(result);
    EXPECT_TRUE(fresh->isOpen());
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}}));
    const auto recorded = server.requests();
    EXPECT_EQ(recorded.back().path, "/oc/remote.php/webdav/");
}

TEST_F(DXOwnCloudScriptedTest, ACancelledConnectionTestReportsNothing) {
    server.handle("PROPFIND", "/oc/remote.php/webdav/", [](const ns::testing::RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return listing(entry("/oc/remote.php/webdav/"));
    });
    auto fresh = dockra::testing::makeOwnCloudStorage();
    int calls = 0;
    DXOwnCloudConnectionTest::start(fresh, server.url("/oc/"), "ann", sec::SecretData("pw"), [&](const ns::ErrorPtr&) { ++calls; });
    DXOwnCloudConnectionTest::cancelAuthorization(*fresh);
    EXPECT_TRUE(runUntil([&] { return fresh->pCommunication()->networkOperationsQueue().operations().empty(); }, 120));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(fresh->isOpen());
}

TEST_F(DXOwnCloudScriptedTest, AWriteWhoseFollowUpReadFailsStillUpdatesTheItemAndSucceeds) {
    server.serve("MOVE", "/oc/remote.php/webdav/a.txt", {201, {}, ""});
    for (LoopbackResponse failing : {LoopbackResponse{500, {}, ""}, LoopbackResponse{207, {}, "<D:multistatus xmlns:D=\"DAV:\"><D:resp"}}) {
        SCOPED_TRACE(failing.status);
        server.serve("PROPFIND", "/oc/remote.php/webdav/b.txt", failing);
        DXFilePtr renamed = ownCloudFile("/oc/remote.php/webdav/a.txt", "/a.txt");
        auto result = run([&](DXStorageRequest& r, auto done) { r.renameFile_to_withCompletion(renamed, "b.txt", std::move(done)); });
        ASSERT_FALSE(result.error) << result.error->localizedDescription().UTF8String();
        EXPECT_EQ(result.output.objectAs<DXFile>(), renamed);
        EXPECT_EQ(renamed->pPath(), ns::String("/oc/remote.php/webdav/b.txt"));
        EXPECT_EQ(renamed->pHumanRedablePath(), ns::String("/b.txt"));
        EXPECT_FALSE(renamed->pModificationDate()) << "the date is unknown, not the old one";
    }
    auto moves = server.requests();
    auto move = std::find_if(moves.begin(), moves.end(), [](const auto& r) { return r.method == "MOVE"; });
    ASSERT_NE(move, moves.end());
    EXPECT_EQ(move->header("Overwrite"), "F");
    EXPECT_EQ(move->header("Destination"), server.url("/oc/remote.php/webdav/b.txt"));
}

TEST_F(DXOwnCloudScriptedTest, MissingItemsAre6ForFilesAnd9ForFolders) {
    server.serve("PROPFIND", "/oc/remote.php/webdav/gone", {404, {{"Content-Type", "text/html"}}, "<html>Not Found</html>"});
    struct Case {
        const char* what;
        dockra::testing::RequestStart start;
        ns::Integer code;
    };
    DXFolderPtr gone = ownCloudFolder("/oc/remote.php/webdav/gone", "/gone");
    const Case cases[] = {
        {"info", [&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(file, std::move(done)); }, DXErrorCodeFileDoesNotExist},
        {"download", [&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(file, std::move(done)); },
         DXErrorCodeFileDoesNotExist},
        {"delete file", [&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(file, std::move(done)); }, DXErrorCodeFileDoesNotExist},
        {"list", [&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(gone, std::move(done)); }, DXErrorCodeFolderDoesNotExist},
        {"delete folder", [&](DXStorageRequest& r, auto done) { r.deleteFolder_withCompletion(gone, std::move(done)); },
         DXErrorCodeFolderDoesNotExist},
    };
    const std::size_t before = tempFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = run(c.start);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain(), DXDockraErrorDomain);
        EXPECT_EQ(result.error->code(), c.code);
        EXPECT_EQ(result.calls, 1);
    }
    EXPECT_EQ(tempFiles(), before) << "a failed download leaves no temporary file";
}

TEST_F(DXOwnCloudScriptedTest, AFolderDeletedOnlyInPartIsAnError) {
    server.serve("DELETE", "/oc/remote.php/webdav/Notes",
                 listing("<D:response><D:href>/oc/remote.php/webdav/Notes/locked.txt</D:href>"
                         "<D:status>HTTP/1.1 423 Locked</D:status></D:response>"));
    auto result = run([&](DXStorageRequest& r, auto done) {
        r.deleteFolder_withCompletion(ownCloudFolder("/oc/remote.php/webdav/Notes", "/Notes"), std::move(done));
    });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), 207);
    EXPECT_TRUE(result.output.isNil());
}

TEST_F(DXOwnCloudScriptedTest, CancelsBeforeAnyCallDuringTheFollowUpReadAndOfASlowDownload) {
    // Before any call: nothing happens, and the operation completes normally.
    server.serve("PROPFIND", "/oc/remote.php/webdav/a.txt", listing(entry("/oc/remote.php/webdav/a.txt", cDate)));
    auto early = storage->createStorageRequest();
    early->cancel();
    int calls = 0;
    early->loadInfoForFile_withCompletion(file, [&](const auto&, const auto&, const auto&) { ++calls; });
    ASSERT_TRUE(runUntil([&] { return calls == 1; }, 120));

    // During the follow-up read of an upload: the first cancel is ignored, the second honoured.
    server.serve("PUT", "/oc/remote.php/webdav/a.txt", {204, {}, ""});
    server.handle("PROPFIND", "/oc/remote.php/webdav/a.txt", [](const ns::testing::RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return listing(entry("/oc/remote.php/webdav/a.txt", cDate));
    });
    auto upload = std::static_pointer_cast<DXOwnCloudStorageRequest>(storage->createStorageRequest());
    int uploads = 0;
    upload->uploadContents_forFile_withCompletion(ns::Data::fromString("new"), file, [&](const auto&, const auto&, const auto&) { ++uploads; });
    auto& queue = storage->pCommunication()->networkOperationsQueue();
    ASSERT_TRUE(runUntil([&] { return !upload->pCanCancel() && !queue.operations().empty(); }, 120));
    upload->cancel();
    EXPECT_FALSE(upload->pIsCancelled());
    upload->cancel();
    EXPECT_TRUE(upload->pIsCancelled());
    EXPECT_TRUE(runUntil([&] { return queue.operations().empty(); }, 120));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    runUntilIdle();
    EXPECT_EQ(uploads, 0);

    // A slow download cancelled: no completion and no temporary file left.
    server.handle("GET", "/oc/remote.php/webdav/a.txt", [](const ns::testing::RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return LoopbackResponse{200, {}, "body"};
    });
    const std::size_t before = tempFiles();
    auto download = storage->createStorageRequest();
    int downloads = 0;
    download->downloadContentsForFile_withCompletion(file, [&](const auto&, const auto&, const auto&) { ++downloads; });
    EXPECT_EQ(tempFiles(), before + 1);
    download->cancel();
    EXPECT_EQ(tempFiles(), before);
    EXPECT_TRUE(runUntil([&] { return queue.operations().empty(); }, 120));
    runUntilIdle();
    EXPECT_EQ(downloads, 0);
}

TEST_F(DXOwnCloudScriptedTest, UploadAndCreateSendTheirConditionsAndMapTheRefusals) {
    server.serve("PUT", "/oc/remote.php/webdav/a.txt", {412, {}, ""});
    server.serve("PUT", "/oc/remote.php/webdav/new.txt", {412, {}, ""});
    DXFilePtr versioned = ownCloudFile("/oc/remote.php/webdav/a.txt", "/a.txt");
    ns::Dictionary extra;
    extra.setObject_forKey(ns::Id(ns::String("\"v1\"")), DXWebDAVStorageExtraKeyETag);
    versioned->setPExtra(extra);
    auto changed = run([&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("x"), versioned, std::move(done)); });
    ASSERT_TRUE(changed.error);
    EXPECT_EQ(changed.error->code(), DXErrorCodeWriteFailed);
    EXPECT_EQ(changed.error->localizedDescription(), ns::String("File changed on the server: /a.txt"));
    auto taken = run([&](DXStorageRequest& r, auto done) {
        r.createFileWithName_andData_inFolder_withCompletion("new.txt", ns::Data::fromString("x"), root, std::move(done));
    });
    ASSERT_TRUE(taken.error);
    EXPECT_EQ(taken.error->code(), DXErrorCodeCopyDestinationExists);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("If-Match"), "\"v1\"");
    EXPECT_EQ(requests[1].header("If-None-Match"), "*");
    EXPECT_EQ(requests[1].body, "x");
}

TEST_F(DXOwnCloudScriptedTest, AnUnusableTemporaryFolderIsCode12AndSendsNothing) {
    // The app's tmp replaced by a plain file: no temporary file can be made there.
    const std::string tmp = ns::FileManager::defaultManager().temporaryDirectory().UTF8String();
    std::filesystem::remove_all(tmp);
    ns::testing::writeFile(tmp, "not a folder");
    auto result = run([&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("x"), file, std::move(done)); });
    std::filesystem::remove(tmp);
    std::filesystem::create_directories(tmp);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), DXErrorCodeWriteFailed);
    EXPECT_EQ(result.error->localizedDescription(), ns::String("ownColoud - Could not write data to temporary file"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DXOwnCloudScriptedTest, AFollowUpReadKeepsTheObjectAndTakesTheServersDate) {
    server.serve("PUT", "/oc/remote.php/webdav/a.txt", {204, {}, ""});
    server.serve("PROPFIND", "/oc/remote.php/webdav/a.txt",
                 listing(entry("/oc/remote.php/webdav/a.txt", std::string(cDate) + "<D:getcontentlength>99</D:getcontentlength>")));
    file->setPSizeInBytes(3);
    auto result = run([&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("new"), file, std::move(done)); });
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.output.objectAs<DXFile>(), file);
    EXPECT_EQ(file->pModificationDate()->timeIntervalSince1970(), cServerDate);
    EXPECT_EQ(file->pSizeInBytes(), 3u) << "the size written, not the one the server claims";
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("Depth"), "0");
}

}  // namespace
