/*
 * Runs the URL session and the WebDAV client against a real Apache server and checks both what the
 * client reports and what the server holds on disk or in its log. Each test starts its own server
 * with Basic or Digest authentication, builds a session or client with matching credentials, and
 * sends requests one after another, since later ones rely on files made by earlier ones. A server
 * that doesn't start ends the test with Apache's error log as the message.
 */
#include "Platform/Net/URLError.hpp"
#include "Platform/Net/WebDAV/WebDAVClient.hpp"
#include "Platform/Net/Tests/NetTestSupport.hpp"
#include "Platform/Testing/Net/ApacheDavServer.hpp"
#include "Platform/Testing/Net/TestCertificateAuthority.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace {

using ns::testing::ApacheDavServer;
using ns::testing::DavAuthentication;
using ns::testing::TaskOutcome;

class ApacheDavTests : public ns::testing::NetTest {
protected:
    // The base class sets up first. A skip raised here keeps the test body from running, so a
    // machine without Apache reports skipped tests instead of failures.
    void SetUp() override {
        NetTest::SetUp();
        if (!ApacheDavServer::isAvailable()) GTEST_SKIP() << "apache2 is not installed";
    }

    static ApacheDavServer::Options withAuthentication(DavAuthentication authentication) {
        ApacheDavServer::Options options;
        options.authentication = authentication;
        return options;
    }
};

// Covers a small body held in memory, a read, a listing and a streamed file with the right
// password, then one request with a wrong one. The callers see only final statuses: the 401 that
// opens a Digest exchange never shows in the first outcomes.
TEST_F(ApacheDavTests, DigestAnswersOneChallengeAndFailsOnTheSecond) {
    ApacheDavServer apache(ns::testing::homePath("apache"), withAuthentication(DavAuthentication::Digest));
    ASSERT_TRUE(apache.isRunning()) << apache.errorLog();
    ns::URLSessionConfiguration good;
    good.authentication = ns::URLSessionAuthentication::AnswerChallenge;
    good.credential = {"ann", "fixture-dav-password"};
    ns::URLSession session(good);

    auto put = requestFor(apache.url("/dav/notes.txt"), "PUT");
    put.setHTTPBody(ns::Data::fromString("first line\n"));
    TaskOutcome created, read, listed;
    fetch(session, put, created);
    fetch(session, apache.url("/dav/notes.txt"), read);
    auto propfind = requestFor(apache.url("/dav/"), "PROPFIND");
    // Depth 1 asks for the folder and its direct children, which is why notes.txt must appear in
    // the 207 body.
    propfind.setValue_forHTTPHeaderField("1", "Depth");
    fetch(session, propfind, listed);
    EXPECT_EQ(created.status(), 201);
    EXPECT_EQ(read.text(), "first line\n");
    EXPECT_EQ(listed.status(), 207);
    EXPECT_NE(listed.text().find("notes.txt"), std::string::npos);

    // A streamed upload is sent again from its start once the challenge is answered.
    std::string big(300 * 1024, 'z');
    ns::testing::writeFile(ns::testing::homePath("tmp/big.bin"), big);
    TaskOutcome uploaded;
    // Uses an upload task so that the body comes from the file, unlike the PUT above, whose body
    // is in memory.
    session.uploadTaskWithRequest_fromFile_completionHandler(requestFor(apache.url("/dav/big.bin"), "PUT"),
                                                             ns::testing::homePath("tmp/big.bin"), record(uploaded))
        ->resume();
    ASSERT_TRUE(runUntil([&] { return uploaded.calls.load() > 0; }, 120));
    EXPECT_EQ(uploaded.status(), 201);
    // Compares all 307200 bytes on the server's disk, so a resend starting anywhere but at the
    // first byte would show.
    EXPECT_EQ(ns::testing::readFile(apache.davFolder() + "/big.bin"), big);

    // Only the password differs from the working settings, so the refusal can have no other cause.
    // It goes into a session of its own.
    ns::URLSessionConfiguration wrong = good;
    wrong.credential.password = "not-the-password";
    ns::URLSession refused(wrong);
    TaskOutcome denied;
    fetch(refused, apache.url("/dav/notes.txt"), denied);
    // The failed task carries both an error and the response, so a caller can still read the 401.
    EXPECT_EQ(denied.errorCode(), ns::NSURLErrorUserAuthenticationRequired);
    EXPECT_EQ(denied.status(), 401);
}

// The order matters: MKCOL makes the folder the PUT writes into, and the PUT makes the file the
// COPY reads.
TEST_F(ApacheDavTests, PreemptiveBasicReachesTheCloudLayout) {
    ApacheDavServer apache(ns::testing::homePath("apache"), withAuthentication(DavAuthentication::Basic));
    ASSERT_TRUE(apache.isRunning()) << apache.errorLog();
    ns::URLSessionConfiguration settings;
    settings.authentication = ns::URLSessionAuthentication::BasicPreemptive;
    settings.credential = {"ann", "fixture-dav-password"};
    ns::URLSession session(settings);
    TaskOutcome folder, file, copied;
    fetch(session, requestFor(apache.url("/cloud/remote.php/webdav/Notes/"), "MKCOL"), folder);
    auto put = requestFor(apache.url("/cloud/remote.php/webdav/Notes/a.txt"), "PUT");
    put.setHTTPBody(ns::Data::fromString("a"));
    fetch(session, put, file);
    auto copy = requestFor(apache.url("/cloud/remote.php/webdav/Notes/a.txt"), "COPY");
    copy.setValue_forHTTPHeaderField(apache.url("/cloud/remote.php/webdav/Notes/b.txt"), "Destination");
    // "F" forbids replacing an existing target. As b.txt doesn't exist yet, the copy succeeds with
    // 201; a replaced target would answer 204.
    copy.setValue_forHTTPHeaderField("F", "Overwrite");
    fetch(session, copy, copied);
    EXPECT_EQ(folder.status(), 201);
    EXPECT_EQ(file.status(), 201);
    EXPECT_EQ(copied.status(), 201);
    EXPECT_EQ(ns::testing::readFile(apache.cloudFolder() + "/Notes/b.txt"), "a");
}

TEST_F(ApacheDavTests, DigestOverHTTPSWithTheTestAuthority) {
    ns::testing::TestCertificateAuthority authority(ns::testing::homePath("ca"));
    // The certificate names both the loopback address and localhost, so the host check can pass
    // whichever of the two the server's address uses.
    auto certificate = authority.issueServerCertificate("apache", {"IP:127.0.0.1", "DNS:localhost"});
    ASSERT_FALSE(certificate.certificateFile.empty());
    auto options = withAuthentication(DavAuthentication::Digest);
    options.certificateFile = certificate.certificateFile;
    options.keyFile = certificate.keyFile;
    ApacheDavServer apache(ns::testing::homePath("apache"), options);
    ASSERT_TRUE(apache.isRunning()) << apache.errorLog();
    ns::URLSessionConfiguration settings;
    // The issuing authority is made for this test and no system store knows it, so the session has
    // to be given its certificate to verify the server.
    settings.caFile = authority.certificateFile();
    settings.authentication = ns::URLSessionAuthentication::AnswerChallenge;
    settings.credential = {"ann", "fixture-dav-password"};
    ns::URLSession session(settings);
    auto put = requestFor(apache.url("/dav/secure.txt"), "PUT");
    put.setHTTPBody(ns::Data::fromString("over TLS"));
    TaskOutcome created, read;
    fetch(session, put, created);
    fetch(session, apache.url("/dav/secure.txt"), read);
    // Searching backwards from position 0 matches only a prefix. This proves the exchange ran over
    // HTTPS, not on a plain server that ignored the certificate options.
    EXPECT_EQ(apache.url("").rfind("https://", 0), 0u);
    EXPECT_EQ(created.status(), 201);
    EXPECT_EQ(read.text(), "over TLS");
}

// Once Apache has asked for Basic credentials, every later operation of the
// WebDAV client is one request, as Apache's own log counts them.
TEST_F(ApacheDavTests, AfterTheFirstChallengeEachWebDAVOperationIsOneRequest) {
    ApacheDavServer apache(ns::testing::homePath("apache"), withAuthentication(DavAuthentication::Basic));
    ASSERT_TRUE(apache.isRunning()) << apache.errorLog();
    ns::WebDAVClient client(ns::URL::URLWithString(ns::String(apache.url("/dav/"))), "ann", "fixture-dav-password");
    const std::string local = ns::testing::homePath("tmp/up.bin");
    ns::testing::writeFile(local, std::string(3 << 20, 'w'));
    // Runs one client operation to its end and expects no error. Waiting for each before starting
    // the next fixes the order of the log lines compared below.
    auto wait = [&](auto start) {
        bool done = false;
        ns::ErrorPtr failure;
        start([&](ns::WebDAVResult, ns::ErrorPtr error) {
            failure = error;
            done = true;
        });
        EXPECT_TRUE(runUntil([&] { return done; }, 120));
        EXPECT_EQ(failure, nullptr) << (failure ? failure->localizedDescription().UTF8String() : "");
    };
    wait([&](auto done) { client.propfind("/dav/", ns::WebDAVDepth::One, done); });
    wait([&](auto done) { client.putFile("/dav/up.bin", ns::String(local), {}, done); });
    // The same upload again on purpose: the first creates the file and logs 201, the second
    // replaces it and logs 204.
    wait([&](auto done) { client.putFile("/dav/up.bin", ns::String(local), {}, done); });
    wait([&](auto done) { client.downloadToFile("/dav/up.bin", done); });
    wait([&](auto done) { client.put("/dav/small.txt", ns::Data::fromString("small"), {}, done); });
    wait([&](auto done) { client.propfind("/dav/up.bin", ns::WebDAVDepth::Zero, done); });
    // Apache logs a request once its answer is out: the last line may come a moment later.
    std::vector<std::string> lines;
    // Six operations plus the one challenge make 7 lines. The log is read afresh each time, up to
    // 100 times with 50 ms between, so a missing line costs about five seconds before the
    // comparison fails.
    for (int attempt = 0; attempt < 100 && lines.size() < 7; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        lines.clear();
        std::istringstream log(apache.requestLog());
        // Cuts off the if-match part of a line; a line without it is kept whole, since find then
        // returns npos.
        for (std::string line; std::getline(log, line);) lines.push_back(line.substr(0, line.find(" if-match=")));
    }
    // The only 401 is the first line. A second one, or any repeated request, would make the lists
    // differ.
    const std::vector<std::string> expected = {"PROPFIND /dav/ 401", "PROPFIND /dav/ 207", "PUT /dav/up.bin 201", "PUT /dav/up.bin 204",
                                               "GET /dav/up.bin 200", "PUT /dav/small.txt 201", "PROPFIND /dav/up.bin 207"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(ns::testing::readFile(apache.davFolder() + "/up.bin").size(), 3u << 20);
}

}  // namespace
