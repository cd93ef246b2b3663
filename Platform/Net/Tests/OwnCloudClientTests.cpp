// The ownCloud client against a scripted server: the entries it hands on,
// its checks before any request, the watched operation queue, and what it
// sends (Basic unasked, no user agent, no redirects followed).
#include "Platform/Net/OwnCloud/OwnCloudClient.hpp"
#include "Platform/Net/URLError.hpp"
#include "Platform/Net/Tests/NetTestSupport.hpp"
#include "Platform/Testing/Net/ScriptedDavServer.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using ns::testing::LoopbackResponse;

std::string response(const std::string& href, const std::string& props) {
    return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop>" + props +
           "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
}

std::string multistatus(const std::string& responses) {
    return "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">" + responses + "</D:multistatus>";
}

const char* const cFolder = "<D:resourcetype><D:collection/></D:resourcetype>";

TEST(OwnCloudEntries, NamesStayEncodedFirstEntryHasNoNameDatesFallToZero) {
    auto server = ns::URL::URLWithString(u"https://127.0.0.1:8443/cloud/remote.php/webdav/");
    const std::string body = multistatus(
        response("/cloud/remote.php/webdav/", cFolder) + response("/cloud/remote.php/webdav/sub/", cFolder) +
        response("https://127.0.0.1:8443/cloud/remote.php/webdav/a%20b.txt",
                 "<D:getcontentlength>12</D:getcontentlength><D:getlastmodified>Mon, 14 Dec 2026 18:00:00 GMT</D:getlastmodified>"
                 "<D:getetag>\"e1\"</D:getetag>") +
        response("/cloud/remote.php/webdav/p%25%20q.txt", "<D:getlastmodified>yesterday</D:getlastmodified>") +
        response("/cloud/remote.php/webdav/nodate.txt", ""));
    auto listing = ns::ownCloudEntriesOfMultistatus(*server, "/cloud/remote.php/webdav/", body);
    ASSERT_FALSE(listing.error);
    ASSERT_EQ(listing.entries.size(), 5u);
    EXPECT_FALSE(listing.entries[0].fileName);
    EXPECT_EQ(listing.entries[0].filePath, "/cloud/remote.php/");
    struct Case {
        const char* name;
        const char* path;
        bool folder;
        std::int64_t size;
        std::int64_t date;
    };
    const Case cases[] = {
        {"sub/", "/cloud/remote.php/webdav/", true, 0, 0},
        {"a%20b.txt", "/cloud/remote.php/webdav/", false, 12, 1797271200},
        {"p%25%20q.txt", "/cloud/remote.php/webdav/", false, 0, 0},
        {"nodate.txt", "/cloud/remote.php/webdav/", false, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto& entry = listing.entries[i + 1];
        EXPECT_EQ(entry.fileName, cases[i].name);
        EXPECT_EQ(entry.filePath, cases[i].path);
        EXPECT_EQ(entry.isDirectory, cases[i].folder);
        EXPECT_EQ(entry.size, cases[i].size);
        EXPECT_EQ(entry.date, cases[i].date);
    }
    EXPECT_EQ(listing.entries[2].etag, "\"e1\"");
    EXPECT_TRUE(ns::ownCloudEntriesOfMultistatus(*server, "/", "<html>portal</html>").error);
}

TEST(OwnCloudChecks, TargetsAreCheckedInOrderSameInsideThenName) {
    struct Case {
        const char* source;
        const char* target;
        ns::Integer code;  // 0: may be sent
    };
    const Case cases[] = {
        {"/w/a", "/w/a", ns::OwnCloudErrorCodeSameSourceAndDestination},
        {"/w/a", "/w/a/b:c", ns::OwnCloudErrorCodeDestinationInsideSource},
        {"/w/a", "/w/x:y", ns::OwnCloudErrorCodeForbiddenCharactersInDestination},
        {"/w/a", "/w/x?/", ns::OwnCloudErrorCodeForbiddenCharactersInDestination},
        {"/w/a", "/w/ab", 0},
        {"/w/a", "/w/b% c.txt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ns::ErrorPtr error = ns::ownCloudTransferCheck(c.source, c.target);
        EXPECT_EQ(error ? error->code() : 0, c.code);
    }
    for (const char* bad : {"a/b", "a\\b", "a<b", "a>b", "a\"b", "a,b", "a:b", "a|b", "a?b", "a*b"}) {
        EXPECT_TRUE(ns::ownCloudNameHasForbiddenCharacters(bad)) << bad;
    }
    EXPECT_FALSE(ns::ownCloudNameHasForbiddenCharacters("a% b;c=d.txt"));
    EXPECT_FALSE(ns::ownCloudAddressOf("https://ann:pw@host/x"));
    EXPECT_FALSE(ns::ownCloudAddressOf("ftp://host/x"));
    EXPECT_EQ(ns::ownCloudAddressOf("https://Host:8443/a b")->origin, "https://host:8443");
    EXPECT_EQ(ns::ownCloudAddressOf("https://host:8443/a b")->path, "/a b");
}

class OwnCloudClientTests : public ns::testing::NetTest {
protected:
    ns::testing::ScriptedDavServer server;
    std::shared_ptr<ns::OwnCloudClient> client = [] {
        auto made = std::make_shared<ns::OwnCloudClient>();
        made->setCredentials("ann", "fixture-dav-password");
        return made;
    }();
    std::string base = server.url("");
};

TEST_F(OwnCloudClientTests, EveryCallIsAWatchedOperationAndCarriesBasicWithoutUserAgent) {
    server.serve("PROPFIND", "/cloud/remote.php/webdav/",
                 {207, {}, multistatus(response("/cloud/remote.php/webdav/", cFolder) + response("/cloud/remote.php/webdav/x", ""))});
    int changes = 0;
    const int token = client->networkOperationsQueue().addObserver([&] { ++changes; });
    std::vector<ns::OwnCloudEntry> entries;
    bool done = false;
    client->readFolder(base + "/cloud/remote.php/webdav/", client->newCallToken(),
                       [&](const std::vector<ns::OwnCloudEntry>& got) {
                           entries = got;
                           done = true;
                       },
                       [&](ns::Integer, const ns::ErrorPtr&) { done = true; });
    EXPECT_EQ(changes, 1) << "the operation joins the queue inside the call";
    EXPECT_EQ(client->networkOperationsQueue().operations().size(), 1u);
    ASSERT_TRUE(runUntil([&] { return done; }, 120));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(client->networkOperationsQueue().operations().empty());
    client->networkOperationsQueue().removeObserver(token);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].fileName, "x");
    auto request = server.requests().at(0);
    EXPECT_EQ(request.header("Depth"), "1");
    EXPECT_EQ(request.header("Authorization"), "Basic YW5uOmZpeHR1cmUtZGF2LXBhc3N3b3Jk");
    EXPECT_FALSE(request.header("User-Agent"));
    EXPECT_NE(client->newCallToken(), client->newCallToken());
}

TEST_F(OwnCloudClientTests, ForbiddenNamesAndMissingFilesFailBeforeAnyRequest) {
    std::vector<ns::Integer> codes;
    auto before = [&](const ns::ErrorPtr& error) { codes.push_back(error->code()); };
    auto never = [&](ns::Integer, const ns::ErrorPtr&) { ADD_FAILURE() << "a request was answered"; };
    client->createFolder(base + "/w/a:b", nullptr, never, before);
    client->moveItem(base + "/w/a", "/w/a", ns::WebDAVOverwrite::Never, nullptr, never, before);
    client->moveItem(base + "/w/a", "/w/a/b", ns::WebDAVOverwrite::Never, nullptr, never, before);
    client->moveItem(base + "/w/a", "/w/b|c", ns::WebDAVOverwrite::Never, nullptr, never, before);
    EXPECT_FALSE(client->upload(ns::testing::homePath("missing.bin"), base + "/w/m", {}, nullptr, never, before));
    EXPECT_TRUE(codes.empty()) << "errors before a request still come in a later turn";
    ASSERT_TRUE(runUntil([&] { return codes.size() == 5; }, 10));
    EXPECT_EQ(codes, (std::vector<ns::Integer>{100, 111, 112, 110, 101}));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(OwnCloudClientTests, ARedirectElsewhereFailsAndCredentialsStayHome) {
    ns::testing::ScriptedDavServer elsewhere;
    server.serve("PROPFIND", "/cloud/remote.php/webdav/", {301, {{"Location", elsewhere.url("/steal/")}}, ""});
    ns::ErrorPtr failure;
    ns::Integer status = 0;
    client->readFolder(base + "/cloud/remote.php/webdav/", client->newCallToken(), [](const auto&) { ADD_FAILURE(); },
                       [&](ns::Integer got, const ns::ErrorPtr& error) {
                           status = got;
                           failure = error;
                       });
    ASSERT_TRUE(runUntil([&] { return failure != nullptr; }, 120));
    EXPECT_EQ(status, 301);
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(OwnCloudClientTests, ClearedCallbacksStaySilentAndCancelAllStopsSlowAnswers) {
    server.handle("PROPFIND", "/slow/", [](const ns::testing::RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        return LoopbackResponse{207, {}, multistatus(response("/slow/", cFolder))};
    });
    int calls = 0;
    client->readFolder(base + "/slow/", client->newCallToken(), [&](const auto&) { ++calls; },
                       [&](ns::Integer, const ns::ErrorPtr&) { ++calls; });
    auto& queue = client->networkOperationsQueue();
    for (const auto& operation : queue.operations()) operation->clearCallbacks();
    queue.cancelAllOperations();
    EXPECT_TRUE(runUntil([&] { return queue.operations().empty(); }, 120));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    runUntilIdle();
    EXPECT_EQ(calls, 0);
}

}  // namespace

// A download stops at the bound its caller names or, without one, at the
// answer cap of the client's settings; the local file keeps what it held.
TEST_F(OwnCloudClientTests, DownloadsStopAtTheirBoundOrTheAnswerCap) {
    struct Case {
        const char* name;
        bool endless;
        std::int64_t bound;
    };
    const Case cases[] = {
        {"no bound named, a body that never ends: the settings' cap", true, 0},
        {"a 64 KiB body past the caller's bound of 1000 bytes", false, 1000},
    };
    ns::OwnCloudClientSettings settings;
    settings.maximumDownloadLength = 1 << 20;
    auto capped = std::make_shared<ns::OwnCloudClient>(settings);
    capped->setCredentials("ann", "fixture-dav-password");
    server.serveEndless("GET", "/cloud/remote.php/webdav/endless.bin", std::string(64 * 1024, 'x'));
    server.serve("GET", "/cloud/remote.php/webdav/a.bin", {200, {}, std::string(64 * 1024, 'a')});
    const std::string local = ns::testing::homePath("got.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ns::testing::writeFile(local, "what was there");
        ns::ErrorPtr failure;
        bool done = false;
        capped->download(base + (c.endless ? "/cloud/remote.php/webdav/endless.bin" : "/cloud/remote.php/webdav/a.bin"), local,
                         [&](const ns::WebDAVResult&) { done = true; },
                         [&](ns::Integer, const ns::ErrorPtr& error) {
                             failure = error;
                             done = true;
                         },
                         c.bound);
        ASSERT_TRUE(runUntil([&] { return done; }, 120));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->domain(), ns::NSURLErrorDomain);
        EXPECT_EQ(failure->code(), ns::NSURLErrorDataLengthExceedsMaximum);
        EXPECT_EQ(ns::testing::readFile(local), "what was there");
    }
}
