#include "Platform/Net/URLError.hpp"
#include "Platform/Net/Tests/NetTestSupport.hpp"
#include "Platform/Testing/Net/LoopbackServer.hpp"
#include "Platform/Testing/Net/TestCertificateAuthority.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

namespace {

using ns::testing::LoopbackServer;
using ns::testing::TaskOutcome;

class HTTPSTests : public ns::testing::NetTest {};

TEST_F(HTTPSTests, TrustsOnlyTheGivenAuthorityAndTheRightHost) {
    ns::testing::TestCertificateAuthority authority(ns::testing::homePath("ca"));
    ASSERT_TRUE(authority.isValid());
    auto good = authority.issueServerCertificate("loopback", {"IP:127.0.0.1", "DNS:localhost"});
    auto wrongHost = authority.issueServerCertificate("elsewhere", {"DNS:elsewhere.example"});
    ASSERT_FALSE(good.certificateFile.empty());
    ASSERT_FALSE(wrongHost.certificateFile.empty());
    LoopbackServer secure({good.certificateFile, good.keyFile});
    LoopbackServer misnamed({wrongHost.certificateFile, wrongHost.keyFile});
    secure.serve("GET", "/a.txt", {200, {}, "secret-free"});
    misnamed.serve("GET", "/a.txt", {200, {}, "never"});

    ns::URLSessionConfiguration trusting;
    trusting.caFile = authority.certificateFile();
    ns::URLSession withAuthority(trusting);
    ns::URLSession systemRoots;
    TaskOutcome trusted, untrusted, wrongName;
    fetch(withAuthority, secure.url("/a.txt"), trusted);
    fetch(systemRoots, secure.url("/a.txt"), untrusted);
    fetch(withAuthority, misnamed.url("/a.txt"), wrongName);

    EXPECT_EQ(trusted.error, nullptr);
    EXPECT_EQ(trusted.text(), "secret-free");
    EXPECT_EQ(untrusted.errorCode(), ns::NSURLErrorServerCertificateUntrusted);
    EXPECT_EQ(wrongName.errorCode(), ns::NSURLErrorServerCertificateUntrusted);
    EXPECT_TRUE(misnamed.requests().empty());
}

}  // namespace
