#include "Platform/Net/Tests/NetTestSupport.hpp"
#include "Platform/Net/WebDAV/WebDAVClient.hpp"
#include "Platform/Testing/Net/LoopbackServer.hpp"
#include "Platform/Testing/Net/ScriptedDavServer.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

namespace {

using ns::testing::LoopbackResponse;
using ns::testing::LoopbackServer;

struct Answer {
    ns::WebDAVResult result;
    ns::ErrorPtr error;
    int calls = 0;
};

class WebDAVClientTests : public ns::testing::NetTest {
protected:
    ns::testing::ScriptedDavServer server;
    std::shared_ptr<ns::WebDAVClient> client = std::make_shared<ns::WebDAVClient>(
        ns::URL::URLWithString(ns::String(server.url("/dav/"))), "ann", "fixture-dav-password");

    ns::WebDAVClient::Completion into(Answer& answer) {
        return [&answer](ns::WebDAVResult result, ns::ErrorPtr error) {
            answer.result = std::move(result);
            answer.error = std::move(error);
            ++answer.calls;
        };
    }
    void wait(Answer& answer) { ASSERT_TRUE(runUntil([&] { return answer.calls > 0; }, 120)); }
};

TEST_F(WebDAVClientTests, ListingSendsItsRequestAndKeepsOnlyTheFolderChildren) {
    std::string listing = ns::testing::readFile(TEST_DATA_DIR + "/webdav/absolute_hrefs.xml");
    const std::string placeholder = "http://127.0.0.1:8080";
    for (auto at = listing.find(placeholder); at != std::string::npos; at = listing.find(placeholder))
        listing.replace(at, placeholder.size(), server.url(""));
    server.serve("PROPFIND", "/dav/", {207, {{"Content-Type", "application/xml"}}, listing});
    Answer answer;
    client->propfind("/", ns::WebDAVDepth::One, into(answer));
    wait(answer);

    ASSERT_FALSE(answer.error) << answer.error->localizedDescription().UTF8String();
    std::vector<std::string> hrefs;
    for (const auto& item : answer.result.items) hrefs.push_back(item.href);
    EXPECT_EQ(hrefs, (std::vector<std::string>{"/dav/kept.txt", "/dav/no-date.txt"}));
    EXPECT_EQ(answer.result.items[0].contentLength, 3);
    EXPECT_EQ(answer.result.items[1].contentLength, 0);
    EXPECT_FALSE(answer.result.items[1].lastModified);
    // Each dropped entry is named in the log; the hidden one is left out silently.
    int warnings = 0;
    for (const auto& line : log().lines()) warnings += line.find("left out of a listing") != std::string::npos;
    EXPECT_EQ(warnings, 4);

    auto request = server.requests().at(0);
    EXPECT_EQ(request.header("Depth"), "1");
    EXPECT_EQ(request.header("Content-Type"), "application/xml");
    EXPECT_EQ(request.header("Connection"), "close");
    const char* properties[] = {"resourcetype", "creationdate", "getlastmodified", "displayname", "getcontentlength",
                                "getcontenttype", "lockdiscovery", "supportedlock", "getetag"};
    std::size_t at = 0;
    for (const char* property : properties) {
        at = request.body.find(std::string("<D:") + property + "/>", at);
        EXPECT_NE(at, std::string::npos) << property << " missing or out of order";
    }
}

TEST_F(WebDAVClientTests, FailuresCarryTheStatusOrCodeZero) {
    server.serve("GET", "/dav/forbidden", {403, {}, ""});
    server.serve("GET", "/dav/broken", {500, {}, ""});
    server.serve("GET", "/dav/gone", {404, {}, ""});
    server.serve("GET", "/dav/moved", {301, {{"Location", "https://elsewhere.example:8443/dav/moved"}}, ""});
    server.serve("PROPFIND", "/dav/portal", {200, {{"Content-Type", "text/html"}}, "<html>sign in</html>"});
    server.serve("PROPFIND", "/dav/garbled", {207, {}, "<D:multistatus xmlns:D=\"DAV:\"><D:response>"});
    server.serve("PROPFIND", "/dav/huge", {207, {}, std::string(ns::cWebDAVListingLimit + 1, ' ')});
    struct Case {
        const char* name;
        bool listing;
        const char* path;
        ns::Integer code;
        const char* words;
    };
    const Case cases[] = {
        {"forbidden", false, "/forbidden", 403, "Forbidden Request"},
        {"server error", false, "/broken", 500, "Unexpected condition, Internal Server Error"},
        {"missing", false, "/gone", 404, "nothing at that path"},
        {"redirect", false, "/moved", 301, "https://elsewhere.example:8443"},
        {"2xx that is no listing", true, "/portal", 0, "no WebDAV listing"},
        {"truncated listing", true, "/garbled", 0, "cannot be read"},
        {"listing past its cap", true, "/huge", 0, "listing is larger than 64 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer;
        if (c.listing) client->propfind(c.path, ns::WebDAVDepth::One, into(answer));
        else client->get(c.path, into(answer));
        wait(answer);
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->domain(), ns::WebDAVErrorDomain);
        EXPECT_EQ(answer.error->code(), c.code);
        EXPECT_NE(answer.error->localizedDescription().UTF8String().find(c.words), std::string::npos)
            << answer.error->localizedDescription().UTF8String();
    }
    EXPECT_EQ(server.requests().size(), 7u);  // the redirect was not followed
}

TEST_F(WebDAVClientTests, WritesSendTheirHeaders) {
    for (const char* method : {"PUT", "COPY", "MOVE", "MKCOL", "DELETE"}) server.serve(method, "/dav/a%20b.txt", {201, {}, ""});
    Answer put, create, copy, move;
    client->put("/a b.txt", ns::Data::fromString("abc"), {.ifMatch = "\"tag\""}, into(put));
    wait(put);
    // A date guards a write where no strong tag can: an HTTP date in whole seconds.
    client->put("/dav/a b.txt", ns::Data::fromString("abc"),
                {.ifMatch = std::nullopt, .ifNoneMatchAny = true, .ifUnmodifiedSince = ns::Date::dateWithTimeIntervalSince1970(1797271200.75)},
                into(create));
    wait(create);
    client->copy("/a b.txt", "/Sub/c#.txt", into(copy));
    wait(copy);
    client->move("/dav/a b.txt", "/dav/d.txt", into(move));
    wait(move);
    for (Answer* answer : {&put, &create, &copy, &move}) EXPECT_FALSE(answer->error);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/dav/a%20b.txt");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(requests[0].header("Content-Length"), "3");
    EXPECT_EQ(requests[0].header("If-Match"), "\"tag\"");
    EXPECT_EQ(requests[0].header("If-None-Match"), std::nullopt);
    EXPECT_EQ(requests[1].header("If-None-Match"), "*");
    EXPECT_EQ(requests[1].header("If-Match"), std::nullopt);
    EXPECT_EQ(requests[0].header("If-Unmodified-Since"), std::nullopt);
    EXPECT_EQ(requests[1].header("If-Unmodified-Since"), "Mon, 14 Dec 2026 18:00:00 GMT");
    EXPECT_EQ(requests[2].header("Destination"), server.url("/dav/Sub/c%23.txt"));
    EXPECT_EQ(requests[2].header("Overwrite"), "F");
    EXPECT_EQ(requests[3].header("Destination"), server.url("/dav/d.txt"));
}

TEST_F(WebDAVClientTests, ACancelledRequestAnswersMinusOneAndASecondChallengeFails) {
    LoopbackServer stalling;
    client = std::make_shared<ns::WebDAVClient>(ns::URL::URLWithString(ns::String(stalling.url("/dav/"))), "ann", "fixture-dav-password");
    stalling.setFault("/dav/slow.txt", ns::testing::LoopbackFault::Stall);
    stalling.serve("GET", "/dav/locked.txt", {401, {{"WWW-Authenticate", "Basic realm=\"dav\""}}, ""});
    Answer slow, refused;
    auto request = client->get("/slow.txt", into(slow));
    ASSERT_TRUE(stalling.waitForRequestCount(1, 10));
    request->cancel();
    wait(slow);
    ASSERT_TRUE(slow.error);
    EXPECT_EQ(slow.error->code(), ns::WebDAVErrorCodeCancelled);
    EXPECT_EQ(slow.calls, 1);

    client->get("/locked.txt", into(refused));
    wait(refused);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), 401);
    for (const auto& line : log().lines()) EXPECT_EQ(line.find("fixture-dav-password"), std::string::npos) << line;
}

}  // namespace
