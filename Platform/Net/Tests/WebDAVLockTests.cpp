// Lock tokens read from LOCK answers, the If header that names them, and
// the client's LOCK, UNLOCK and PUT under a lock as sent.
#include "Platform/Net/Tests/NetTestSupport.hpp"
#include "Platform/Net/WebDAV/WebDAVClient.hpp"
#include "Platform/Net/WebDAV/WebDAVLock.hpp"
#include "Platform/Testing/Net/ScriptedDavServer.hpp"

#include <gtest/gtest.h>

namespace {

const char* const cToken = "opaquelocktoken:c75373b2-45d6-4d9d-a761-6565eb96e582";

// A LOCK answer's body as Apache writes it, listing `token`.
std::string lockBody(const std::string& token) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:prop xmlns:D=\"DAV:\">\n<D:lockdiscovery>\n<D:activelock>\n"
           "<D:locktype><D:write/></D:locktype>\n<D:lockscope><D:exclusive/></D:lockscope>\n<D:depth>0</D:depth>\n"
           "<ns0:owner xmlns:ns0=\"DAV:\">Velmora</ns0:owner><D:timeout>Second-29</D:timeout>\n"
           "<D:locktoken>\n<D:href>" + token + "</D:href>\n</D:locktoken>\n</D:activelock>\n\n</D:lockdiscovery>\n</D:prop>\n";
}

TEST(WebDAVLockTokens, HeaderTokensAreTakenOnlyAsCodedURLs) {
    struct Case {
        const char* header;
        std::optional<std::string> token;
    };
    const Case cases[] = {
        {"<opaquelocktoken:c75373b2-45d6-4d9d-a761-6565eb96e582>", cToken},
        {"  <urn:uuid:f81d4fae-7dec-11d0-a765-00a0c91e6bf6>\t", "urn:uuid:f81d4fae-7dec-11d0-a765-00a0c91e6bf6"},
        {"opaquelocktoken:c75373b2", std::nullopt},        // no angle brackets
        {"<>", std::nullopt},
        {"<no-scheme>", std::nullopt},
        {"<:abc>", std::nullopt},
        {"<opaquelocktoken:a b>", std::nullopt},           // a space
        {"<opaquelocktoken:a>\r\nX-Evil: 1>", std::nullopt},  // a line break
        {"<opaquelocktoken:a\">", std::nullopt},
        {"<opaquelocktoken:a>(<b>)>", std::nullopt},      // would end the If list early
        {"<opaquelocktoken:caf\xC3\xA9>", std::nullopt},  // not ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(ns::webDAVLockTokenOfHeader(c.header), c.token);
    }
    EXPECT_EQ(ns::webDAVLockTokenOfHeader("<opaquelocktoken:" + std::string(1100, 'a') + ">"), std::nullopt);
}

TEST(WebDAVLockTokens, TheAnswerNamesTheLockOnlyWhenItsBodyCanBeReadAndListsIt) {
    const std::string header = std::string("<") + cToken + ">";
    struct Case {
        const char* name;
        std::optional<std::string> header;
        std::string body;
        std::optional<std::string> token;
        bool confirmed;
    };
    const Case cases[] = {
        {"header and body agree", header, lockBody(cToken), cToken, true},
        {"no header, the body's only lock", std::nullopt, lockBody(cToken), cToken, true},
        {"the body lists another lock", header, lockBody("opaquelocktoken:other"), cToken, false},
        {"an empty body", header, "", cToken, false},
        {"an HTML page", header, "<html><body>Locked</body></html>", cToken, false},
        {"malformed XML", header, lockBody(cToken).substr(0, 120), cToken, false},
        {"a DOCTYPE", header, "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY e \"x\">]>" + lockBody(cToken).substr(39), cToken, false},
        {"no lockdiscovery", header, "<D:prop xmlns:D=\"DAV:\"><D:getetag>x</D:getetag></D:prop>", cToken, false},
        {"the token in another namespace", std::nullopt,
         "<D:prop xmlns:D=\"DAV:\" xmlns:X=\"x:\"><D:lockdiscovery><D:activelock><D:locktoken><X:href>" + std::string(cToken) +
             "</X:href></D:locktoken></D:activelock></D:lockdiscovery></D:prop>",
         std::nullopt, false},
        {"a token that is no URI", std::nullopt, lockBody("not a token"), std::nullopt, false},
        {"neither header nor body", std::nullopt, "", std::nullopt, false},
        {"a malformed header, the body's only lock", "opaquelocktoken:x", lockBody(cToken), cToken, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ns::WebDAVLockAnswer answer = ns::webDAVLockOfAnswer(c.header, c.body);
        EXPECT_EQ(answer.token, c.token);
        EXPECT_EQ(answer.confirmed, c.confirmed);
    }
    // Two active locks (a shared lock answer): the header says which one is ours.
    const std::string two = lockBody("opaquelocktoken:first");
    const std::string both = two.substr(0, two.find("</D:lockdiscovery>")) +
                             "<D:activelock><D:locktoken><D:href>" + cToken + "</D:href></D:locktoken></D:activelock></D:lockdiscovery></D:prop>";
    EXPECT_EQ(ns::webDAVLockTokensOfBody(both), (std::vector<std::string>{"opaquelocktoken:first", cToken}));
    EXPECT_TRUE(ns::webDAVLockOfAnswer(header, both).confirmed);
    EXPECT_EQ(ns::webDAVLockOfAnswer(std::nullopt, both).token, std::nullopt);
}

TEST(WebDAVLockTokens, TheIfHeaderAndTheLockBody) {
    EXPECT_EQ(ns::webDAVIfHeader(cToken), "(<opaquelocktoken:c75373b2-45d6-4d9d-a761-6565eb96e582>)");
    EXPECT_EQ(ns::webDAVIfHeader("urn:x:1", "http://127.0.0.1:8080/dav/a%20b.txt"), "<http://127.0.0.1:8080/dav/a%20b.txt> (<urn:x:1>)");
    const std::string body = ns::webDAVLockRequestBody("Ann & <co>");
    EXPECT_NE(body.find("<D:lockscope><D:exclusive/></D:lockscope><D:locktype><D:write/></D:locktype>"), std::string::npos);
    EXPECT_NE(body.find("<D:owner>Ann &amp; &lt;co&gt;</D:owner>"), std::string::npos) << body;
}

class WebDAVLockClientTests : public ns::testing::NetTest {
protected:
    struct Answer {
        ns::WebDAVResult result;
        ns::ErrorPtr error;
        int calls = 0;
    };
    ns::WebDAVClient::Completion into(Answer& answer) {
        return [&answer](ns::WebDAVResult result, ns::ErrorPtr error) {
            answer.result = std::move(result);
            answer.error = std::move(error);
            ++answer.calls;
        };
    }
    void wait(Answer& answer) { ASSERT_TRUE(runUntil([&] { return answer.calls > 0; }, 120)); }

    ns::testing::ScriptedDavServer server;
    std::shared_ptr<ns::WebDAVClient> client = std::make_shared<ns::WebDAVClient>(
        ns::URL::URLWithString(ns::String(server.url("/dav/"))), "ann", "fixture-dav-password");
};

TEST_F(WebDAVLockClientTests, LockPutAndUnlockSendTheTokenBack) {
    server.serve("LOCK", "/dav/a%20b.txt", {200, {{"Lock-Token", std::string("<") + cToken + ">"}, {"Content-Type", "text/xml"}}, lockBody(cToken)});
    server.serve("LOCK", "/dav/taken.txt", {423, {}, ""});
    server.serve("PUT", "/dav/a%20b.txt", {204, {}, ""});
    server.serve("UNLOCK", "/dav/a%20b.txt", {204, {}, ""});
    Answer locked, taken, put, unlocked;
    client->lock("/a b.txt", 30, "Velmora", into(locked));
    wait(locked);
    ASSERT_FALSE(locked.error);
    EXPECT_EQ(locked.result.lockToken, cToken);
    EXPECT_TRUE(locked.result.lockConfirmed);
    client->lock("/taken.txt", 30, "Velmora", into(taken));
    wait(taken);
    ASSERT_TRUE(taken.error);
    EXPECT_EQ(taken.error->code(), 423);
    EXPECT_EQ(taken.result.lockToken, std::nullopt);
    ns::WebDAVPreconditions underLock;
    underLock.lockToken = cToken;
    client->put("/a b.txt", ns::Data::fromString("abc"), underLock, into(put));
    wait(put);
    client->unlock("/a b.txt", cToken, into(unlocked));
    wait(unlocked);
    EXPECT_FALSE(put.error);
    EXPECT_FALSE(unlocked.error);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].header("Depth"), "0");
    EXPECT_EQ(requests[0].header("Timeout"), "Second-30");
    EXPECT_EQ(requests[0].header("If-Match"), "*") << "a LOCK never makes a file where none is";
    EXPECT_NE(requests[0].body.find("<D:exclusive/>"), std::string::npos);
    EXPECT_EQ(requests[2].header("If"), std::string("(<") + cToken + ">)");
    EXPECT_EQ(requests[2].header("If-Match"), std::nullopt);
    EXPECT_EQ(requests[3].method, "UNLOCK");
    EXPECT_EQ(requests[3].header("Lock-Token"), std::string("<") + cToken + ">");
}

}  // namespace
