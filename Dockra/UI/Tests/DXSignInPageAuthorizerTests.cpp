// The sign-in page shown through the host: the address goes out at once,
// the redirect comes back in a later turn (from the host's input, or as a URL
// handed to the app), and a sign-in the input did not end is given up.
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/UI/DXSignInPageAuthorizer.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

namespace {

class DXSignInPageAuthorizerTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        DXDockra::initializeOptionsConstants();
        DXDockra::initializeWithOptions({});
        DXDockra::setLoginURLHandler(u"db-", [this](const ns::URLPtr& url) {
            handed.push_back(url->absoluteString().UTF8String());
            return ns::Id();
        });
        observer = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            DXDockraDidBecomeActiveNotification, ns::Id(), [this](const ns::Notification&) { ++becameActive; });
    }
    void TearDown() override {
        ns::NotificationCenter::defaultCenter().removeObserver(observer);
        DXDockra::setLoginURLHandler(u"db-", nullptr);
        DXSignInAuthorizer::setShared(nullptr);
        PlatformTest::TearDown();
    }
    void present(DXSignInPageAuthorizer::ReadLine read) {
        DXSignInPageAuthorizer::install(
            [this](const ns::String& page, const ns::String& scheme) { shown.push_back(page.UTF8String() + " " + scheme.UTF8String()); },
            std::move(read));
        DXSignInAuthorizer::shared()->presentSignInPage(ns::URL::URLWithString(u"https://example.org/oauth2/authorize?state=s"), u"db-key");
    }

    std::vector<std::string> shown, handed;
    int becameActive = 0;
    ns::ObjectPtr observer;
};

TEST_F(DXSignInPageAuthorizerTest, TheLineReadIsHandedToTheAppInALaterTurnAndTheAppComesBack) {
    struct Case {
        const char* name;
        std::optional<std::string> line;
        std::vector<std::string> handed;
    };
    const Case cases[] = {
        {"a redirect, with the line's end and blanks", std::string(" db-key://2/token?code=c&state=s \r"), {"db-key://2/token?code=c&state=s"}},
        {"the end of the input", std::nullopt, {}},
        {"an empty line", std::string(""), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        handed.clear();
        becameActive = 0;
        int reads = 0;
        present([&reads, line = c.line] {
            ++reads;
            return line;
        });
        EXPECT_EQ(shown, std::vector<std::string>{"https://example.org/oauth2/authorize?state=s db-key"});
        EXPECT_EQ(reads, 0);
        runUntilIdle();
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(becameActive, 1);
    }
}

TEST_F(DXSignInPageAuthorizerTest, WithoutInputOnlyAURLHandedToTheAppEndsTheSignIn) {
    present(nullptr);
    runUntilIdle();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(becameActive, 0);
    EXPECT_TRUE(DXSignInPageAuthorizer::handleRedirectLine("db-key://2/token?code=c&state=s"));
    EXPECT_EQ(handed, std::vector<std::string>{"db-key://2/token?code=c&state=s"});
    EXPECT_FALSE(DXSignInPageAuthorizer::handleRedirectLine("   "));
}

}  // namespace
