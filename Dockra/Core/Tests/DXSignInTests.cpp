// The provider-neutral parts of a browser sign-in: which redirects count,
// when a sign-in is given up, and the account tokens in the keychain.
#include "Dockra/Core/DXAccountTokenStore.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXPendingSignIn.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Testing/PlatformTest.hpp"

namespace {

// Drives a browser sign-in by hand on a simulated clock. A test calls begin() for the state and
// PKCE secrets, builds a redirect around that state and passes it to acceptRedirect(), then checks
// the kind returned and whether the sign-in is still pending. advanceBy() and becomeActive() stand
// in for waiting and for returning to the app, while a counter records abandonments. The last test
// instead runs the token store over an in-memory keychain.
class DXSignInTest : public ns::testing::PlatformTest {
protected:
    // Made after the fixture's set-up, which empties the notification centre.
    void SetUp() override {
        PlatformTest::SetUp();
        pendingSignIn = std::make_unique<DXPendingSignIn>([this] { ++abandoned; });
    }
    void TearDown() override {
        // Undoes SetUp() in reverse: the callback captures this, so its holder goes while the
        // fixture is still whole.
        pendingSignIn.reset();
        PlatformTest::TearDown();
    }

    int abandoned = 0;
    std::unique_ptr<DXPendingSignIn> pendingSignIn;

    static ns::URL redirect(const std::string& text) { return *ns::URL::URLWithString(ns::String(text)); }
    void becomeActive() {
        ns::NotificationCenter::defaultCenter().postNotificationName_object(DXDockraDidBecomeActiveNotification);
    }
};

TEST_F(DXSignInTest, OnlyTheRedirectWithThePendingStateCountsAndOnlyOnce) {
    // Nothing pending: even a well-formed redirect is stray.
    EXPECT_EQ(pendingSignIn->acceptRedirect(redirect("db-k://2/token?code=c&state=s")).kind, DXSignInRedirectKind::Stray);
    const DXOAuthPKCE secrets = pendingSignIn->begin();
    EXPECT_EQ(secrets.codeChallenge, DXOAuthPKCE::challengeForVerifier(secrets.codeVerifier));
    // PKCE allows verifiers of 43 to 128 characters, so this is the shortest permitted.
    EXPECT_EQ(secrets.codeVerifier.size(), 43u);
    const std::string good = "db-k://2/token?code=abc&state=" + secrets.state;
    // A wrong state and a missing one are both stray, and neither uses up the pending sign-in: the
    // genuine redirect must still work afterwards.
    EXPECT_EQ(pendingSignIn->acceptRedirect(redirect("db-k://2/token?code=evil&state=other")).kind, DXSignInRedirectKind::Stray);
    EXPECT_EQ(pendingSignIn->acceptRedirect(redirect("db-k://2/token?code=evil")).kind, DXSignInRedirectKind::Stray);
    EXPECT_TRUE(pendingSignIn->isPending());
    DXSignInRedirect accepted = pendingSignIn->acceptRedirect(redirect(good));
    EXPECT_EQ(accepted.kind, DXSignInRedirectKind::Code);
    EXPECT_EQ(accepted.code, "abc");
    // The redirect carries only the code; the verifier comes from begin(), and the token exchange
    // needs both.
    EXPECT_EQ(accepted.codeVerifier, secrets.codeVerifier);
    EXPECT_FALSE(pendingSignIn->isPending());
    EXPECT_EQ(pendingSignIn->acceptRedirect(redirect(good)).kind, DXSignInRedirectKind::Stray);  // a replay
}

TEST_F(DXSignInTest, RedirectKindsFromQueryOrFragment) {
    struct Case {
        // Ends in "state=" so that the loop can append the state of a fresh begin(); without a
        // matching state the redirect would be stray.
        const char* parameters;
        DXSignInRedirectKind kind;
    };
    const Case cases[] = {
        {"?error=access_denied&state=", DXSignInRedirectKind::Cancelled},
        {"?error=server_error&error_description=down&state=", DXSignInRedirectKind::Refused},
        {"?state=", DXSignInRedirectKind::Unreadable},
        {"?code=&state=", DXSignInRedirectKind::Unreadable},
        {"#code=x&state=", DXSignInRedirectKind::Code},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        const std::string state = pendingSignIn->begin().state;
        EXPECT_EQ(pendingSignIn->acceptRedirect(redirect(std::string("db-k://2/token") + c.parameters + state)).kind, c.kind);
        EXPECT_FALSE(pendingSignIn->isPending());
    }
    // A redirect that ends a sign-in, even as cancelled or unreadable, is not an abandonment, so
    // the callback stays silent.
    EXPECT_EQ(abandoned, 0);
}

TEST_F(DXSignInTest, ASignInThatNeverReturnsIsAbandonedOnceOnBecomingActiveOrAfterTenMinutes) {
    pendingSignIn->begin();
    becomeActive();
    advanceBy(0.5);
    EXPECT_EQ(abandoned, 0);
    // 0.5 + 0.6 = 1.1 seconds since activation, just past the one-second grace.
    advanceBy(0.6);
    EXPECT_EQ(abandoned, 1);
    EXPECT_FALSE(pendingSignIn->isPending());

    // A redirect within the grace second keeps the sign-in.
    const std::string state = pendingSignIn->begin().state;
    becomeActive();
    EXPECT_EQ(pendingSignIn->acceptRedirect(redirect("db-k://2/token?code=c&state=" + state)).kind, DXSignInRedirectKind::Code);
    advanceBy(2);
    EXPECT_EQ(abandoned, 1);

    // The ten-minute timer of an earlier sign-in never ends a later one.
    pendingSignIn->begin();
    advanceBy(300);
    pendingSignIn->begin();
    // The first sign-in would now be 601 seconds old, past its 600, but the second is only 301.
    // The next 300 bring the second to 601, and it is given up.
    advanceBy(301);
    EXPECT_EQ(abandoned, 1);
    advanceBy(300);
    EXPECT_EQ(abandoned, 2);
    becomeActive();  // nothing pending: nothing happens
    advanceBy(2);
    EXPECT_EQ(abandoned, 2);
}

TEST_F(DXSignInTest, TokensLiveInOneKeychainItemPerAccount) {
    auto memory = std::make_shared<sec::MemoryKeychainStore>();
    sec::Keychain keychain(memory);
    // An item of another service, planted so that the last check can show removeAllAccounts()
    // leaves it in place.
    keychain.storeItem({"org.velmora.dockra.webdav", "https://dav", "ann", sec::SecretData("pw")});
    DXAccountTokenStore store(keychain, "org.velmora.dockra.dropbox");
    EXPECT_FALSE(store.firstAccountTokens());
    ASSERT_EQ(store.storeTokens({"dbid:1", sec::SecretData("t1"), sec::SecretData("r1"), "http://127.0.0.1:9"}), nullptr);
    // Same account again: the whole record is replaced, so the absent refresh token clears r1
    // instead of keeping it.
    ASSERT_EQ(store.storeTokens({"dbid:1", sec::SecretData("t2"), {}, {}}), nullptr);
    auto accounts = store.allAccountTokens();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].accessToken.reveal(), "t2");
    EXPECT_TRUE(accounts[0].refreshToken.isEmpty());
    auto item = keychain.findItemWithIdentifier("org.velmora.dockra.dropbox.dbid:1").item;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->account, "dbid:1");
    EXPECT_EQ(item->service, "org.velmora.dockra.dropbox");
    // An item whose secret is not the token record is skipped, not taken for a token.
    keychain.storeItem({"org.velmora.dockra.dropbox.dbid:2", "org.velmora.dockra.dropbox", "dbid:2", sec::SecretData("{")});
    EXPECT_EQ(store.allAccountTokens().size(), 1u);
    EXPECT_EQ(store.removeAllAccounts(), nullptr);
    EXPECT_FALSE(store.firstAccountTokens());
    EXPECT_TRUE(keychain.findItemWithIdentifier("org.velmora.dockra.webdav").item);
}

}  // namespace
