// The Box storage's open against the fake service: heartbeat, refresh,
// sign-in screen and its outcomes, the move of an old refresh token out of
// the defaults, and which redirects count.
#include "Dockra/Providers/Tests/BoxTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using dockra::testing::BoxTest;

// Drives the storage's open against a fake Box service and counts what each path costs: heartbeat
// requests, token grants and sign-in pages shown. A test makes the storage, queues opens through
// open(), then pumps the main loop in await() until the completions have landed in a shared
// record, and only then checks the record against the fake's request log. The fake's counters run
// on through a whole test, so later expectations give totals, not differences. Anything the
// storage is to find at its start, such as a token in the defaults, has to be in place before
// makeStorage().
class DXBoxStorageTest : public BoxTest {
protected:
    // Shared between the test and the completions, which hold it by shared_ptr, so a completion
    // that runs late still has a valid record to write to.
    struct Opened {
        std::vector<std::pair<int, ns::Integer>> calls;  // (which open, error code or -1)
        // Each completion overwrites this, so after several opens it tells what the last one saw.
        bool screenShownAtEnd = false;
    };
    // Queues the opens back to back without pumping the loop, so the later ones arrive while the
    // first is still under way. The index i goes into the record to show which open each
    // completion belongs to.
    std::shared_ptr<Opened> open(int times) {
        auto opened = std::make_shared<Opened>();
        for (int i = 0; i < times; ++i) {
            storage->openWithCompletion([opened, i, this](const DXStoragePtr& by, const ns::ErrorPtr& error) {
                EXPECT_EQ(by, storage);
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                auto screen = storage->pAuthorizationNavigationViewController();
                opened->screenShownAtEnd = screen && screen->isShown();
                opened->calls.emplace_back(i, error ? error->code() : -1);
            });
        }
        // Callers may rely on the completion coming later, even when the result is known at once;
        // one called inside openWithCompletion would already be in the record here.
        EXPECT_TRUE(opened->calls.empty()) << "an open completed inside the call";
        return opened;
    }
    // The wait ends at count or more completions, and the idle pump after it lets a surplus one
    // arrive. A test that needs exactly count therefore checks the size itself.
    void await(const std::shared_ptr<Opened>& opened, std::size_t count) {
        runUntil([&] { return opened->calls.size() >= count; }, 30.0);
        runUntilIdle();
    }
    // An empty string means that no refresh token is stored.
    std::string storedToken() {
        auto stored = storage->pClient()->storedRefreshToken();
        return stored ? std::string(stored->first.reveal()) : std::string();
    }
};

TEST_F(DXBoxStorageTest, AFirstOpenSignsInOnceAndCompletesEveryQueuedOpenOnce) {
    makeStorage();
    EXPECT_FALSE(storage->isOpen());
    auto opened = open(2);
    await(opened, 2);
    ASSERT_EQ(opened->calls.size(), 2u);
    // Both opens share the one sign-in, and their completions come in the order in which the opens
    // were made.
    EXPECT_EQ(opened->calls[0], std::make_pair(0, ns::Integer(-1)));
    EXPECT_EQ(opened->calls[1], std::make_pair(1, ns::Integer(-1)));
    // One heartbeat (refused: no token), no refresh grant without a refresh token, one page, one code grant.
    EXPECT_EQ(fake.requestsTo("/2.0/folders/0").size(), 1u);
    EXPECT_EQ(authorizer->pagesShown(), 1);
    auto grants = fake.requestsTo("/oauth2/token");
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_NE(grants[0].body.find("grant_type=authorization_code"), std::string::npos);
    EXPECT_TRUE(storage->isOpen());
    // back() is the newest refresh token the fake has issued, so the one from this code grant must
    // be what was stored.
    EXPECT_EQ(storedToken(), fake.validRefreshTokens().back());
    EXPECT_FALSE(storage->pIsOpening());
    EXPECT_TRUE(logged("DXBoxStorage: initializing authorization login"));
    EXPECT_TRUE(logged("Received OAuth2 successfully authenticated notification"));
    // The page's address: code grant with state, redirect URI of the client id.
    const std::string page = authorizer->pages().front()->absoluteString().UTF8String();
    EXPECT_NE(page.find("redirect_uri=boxsdk-fakeboxclient://boxsdkoauth2redirect"), std::string::npos);
    EXPECT_NE(page.find("state="), std::string::npos);
    // Open again with a good token: one heartbeat, no screen.
    auto again = open(1);
    await(again, 1);
    EXPECT_EQ(again->calls.at(0).second, -1);
    // One heartbeat from the first sign-in plus one from this open makes two; the page count below
    // stays at one for the same reason.
    EXPECT_EQ(fake.requestsTo("/2.0/folders/0").size(), 2u);
    EXPECT_EQ(authorizer->pagesShown(), 1);
    EXPECT_TRUE(noTokenInLog());
}

TEST_F(DXBoxStorageTest, CancellingTheSignInGivesCode2OnlyOnceTheScreenIsGone) {
    makeStorage();
    // With the redirect held back the sign-in stays pending, which leaves time to tap Cancel. It
    // must be set before the open.
    authorizer->holdRedirects(true);
    auto opened = open(2);
    // The page count alone is not enough: the next lines also need the navigation controller to
    // exist.
    runUntil([&] { return authorizer->pagesShown() == 1 && storage->pAuthorizationNavigationViewController(); }, 30.0);
    auto screen = storage->pAuthorizationNavigationViewController();
    ASSERT_TRUE(screen && screen->isShown());
    storage->pSignIn()->tapCancel();
    await(opened, 2);
    ASSERT_EQ(opened->calls.size(), 2u);
    EXPECT_EQ(opened->calls[0].second, DXErrorCodeAuthorizationCancelled);
    EXPECT_EQ(opened->calls[1].second, DXErrorCodeAuthorizationCancelled);
    // The flag was read inside the completion, so this checks the order: the screen goes first,
    // then the callers are told.
    EXPECT_FALSE(opened->screenShownAtEnd);
    EXPECT_FALSE(storage->isOpen());
    // The redirect that comes late finds no sign-in pending: nothing is exchanged.
    runUntil([&] { return !authorizer->heldRedirects().empty(); }, 30.0);
    DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(authorizer->heldRedirects().at(0))));
    runUntilIdle();
    EXPECT_TRUE(fake.requestsTo("/oauth2/token").empty());
}

TEST_F(DXBoxStorageTest, ARefusedRedirectEndsTheOpenWithCode2AndTheScreenStays) {
    makeStorage();
    // The refusal reaches the callers with the same code as a tap on Cancel, but here the screen
    // is still up afterwards.
    fake.setAuthorizeAnswer(DXBoxFakeServer::AuthorizeAnswer::Deny);
    auto opened = open(1);
    await(opened, 1);
    EXPECT_EQ(opened->calls.at(0).second, DXErrorCodeAuthorizationCancelled);
    EXPECT_TRUE(storage->pAuthorizationNavigationViewController()->isShown());
    EXPECT_TRUE(fake.requestsTo("/oauth2/token").empty());
}

TEST_F(DXBoxStorageTest, RedirectsCountOnlyForThePendingSignInWithItsState) {
    makeStorage();
    const std::string scheme = "boxsdk-" + fake.options().clientId + "://boxsdkoauth2redirect";
    // None pending: still answered true, but nothing is exchanged.
    EXPECT_TRUE(DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(scheme + "?code=stolen&state=x"))));
    // The real redirect is kept, not delivered, because its address carries the state that the
    // pending sign-in expects; it is handed over by hand further down.
    authorizer->holdRedirects(true);
    auto opened = open(1);
    runUntil([&] { return !authorizer->heldRedirects().empty(); }, 30.0);
    // Pending, but another state: ignored; the sign-in stays pending.
    EXPECT_TRUE(DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(scheme + "?code=stolen&state=other"))));
    // Gives a wrongly accepted redirect time to send its token request, without which the two
    // checks below would prove nothing.
    runUntilIdle();
    EXPECT_TRUE(fake.requestsTo("/oauth2/token").empty());
    EXPECT_TRUE(opened->calls.empty());
    DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(authorizer->heldRedirects().at(0))));
    await(opened, 1);
    EXPECT_EQ(opened->calls.at(0).second, -1);
    // One grant in all: neither of the two foreign redirects led to an exchange, and the genuine
    // one did.
    EXPECT_EQ(fake.requestsTo("/oauth2/token").size(), 1u);
}

TEST_F(DXBoxStorageTest, ATokenInTheDefaultsMovesToTheKeychainAndTheFirstCallRefreshesIt) {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Has to come before makeStorage(), since the key is already gone from the defaults right
    // after it.
    defaults->setObject_forKey(ns::Id(ns::String(fake.options().refreshToken)), DXBoxStorageKeyRefreshToken);
    makeStorage();
    EXPECT_FALSE(defaults->stringForKey(DXBoxStorageKeyRefreshToken).has_value());
    // No open has been made yet, so isOpen() answers from the stored token alone and does not show
    // that the service accepts it.
    EXPECT_TRUE(storage->isOpen());
    EXPECT_EQ(storedToken(), fake.options().refreshToken);
    auto opened = open(1);
    await(opened, 1);
    EXPECT_EQ(opened->calls.at(0).second, -1);
    EXPECT_EQ(authorizer->pagesShown(), 0);
    // The rotated refresh token replaced the old one, which no longer works.
    ASSERT_EQ(fake.validRefreshTokens().size(), 1u);
    EXPECT_EQ(storedToken(), fake.validRefreshTokens().front());
    EXPECT_TRUE(logged("DXBoxStorage: token did refresh"));
    EXPECT_TRUE(noTokenInLog());
}

TEST_F(DXBoxStorageTest, AHeartbeatRefusedAfterARefreshEndsWithCode1AndTheNextOpenSignsIn) {
    makeOpenStorage();
    // Two refusals cover the heartbeat and its repeat after the refresh. With only one, the repeat
    // would get through and the open would succeed.
    fake.rejectNextCalls(2);
    auto opened = open(1);
    await(opened, 1);
    EXPECT_EQ(opened->calls.at(0).second, DXErrorCodeAuthorizationFailed);
    EXPECT_EQ(fake.requestsTo("/2.0/folders/0").size(), 2u);
    EXPECT_EQ(authorizer->pagesShown(), 0);
    auto next = open(1);
    await(next, 1);
    EXPECT_EQ(next->calls.at(0).second, -1);
    EXPECT_EQ(authorizer->pagesShown(), 1);
    // The total is still two, so the failed open left no sign-in worth another heartbeat.
    EXPECT_EQ(fake.requestsTo("/2.0/folders/0").size(), 2u) << "the next open went to the sign-in at once";
}

TEST_F(DXBoxStorageTest, CloseForgetsTheSignInAtOnce) {
    makeOpenStorage();
    ASSERT_TRUE(storage->isOpen());
    storage->close();
    EXPECT_FALSE(storage->isOpen());
    // Nothing pumps the loop between close() and these checks, so the token must be gone by the
    // time close() returns.
    EXPECT_EQ(storedToken(), "");
    // A new storage (a restart) finds nothing either.
    makeStorage();
    EXPECT_FALSE(storage->isOpen());
}

TEST_F(DXBoxStorageTest, AnOtherHeartbeatFailurePassesTheClientsErrorOn) {
    makeOpenStorage();
    // A 503 says nothing about the token, so the open must fail with the service's own code, show
    // no authorization error and keep the sign-in.
    fake.server().serve("GET", "/2.0/folders/0", {503, {{"Content-Type", "application/json"}},
                                                  R"({"type":"error","status":503,"code":"unavailable","message":"Down"})"});
    auto opened = open(1);
    await(opened, 1);
    EXPECT_EQ(opened->calls.at(0).second, 503);
    EXPECT_TRUE(storage->isOpen());
}

}  // namespace
