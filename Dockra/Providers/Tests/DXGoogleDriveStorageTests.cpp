// The Drive storage's sign-in against the fake service: one sign-in for
// every open queued meanwhile, restore from the keychain in a new storage,
// cancel, close, and only the redirect of the pending sign-in counts.
#include "Dockra/Providers/Tests/GoogleDriveTestSupport.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <gtest/gtest.h>

namespace {

using dockra::testing::GoogleDriveTest;

class DXGoogleDriveStorageTest : public GoogleDriveTest {
protected:
    std::shared_ptr<std::vector<std::pair<int, ns::Integer>>> openTwice() {
        auto calls = std::make_shared<std::vector<std::pair<int, ns::Integer>>>();
        for (int i = 0; i < 2; ++i) {
            storage->openWithCompletion([calls, i](const DXStoragePtr&, const ns::ErrorPtr& error) {
                calls->emplace_back(i, error ? error->code() : -1);
            });
        }
        return calls;
    }
};

TEST_F(DXGoogleDriveStorageTest, SignInServesEveryQueuedOpenAndARestartRestoresIt) {
    makeStorage();
    EXPECT_FALSE(storage->isOpen());
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey(u"UserAgent").isNil()) << "registered before any sign-in";
    auto calls = openTwice();
    EXPECT_EQ(authorizer->pagesShown(), 1);
    EXPECT_TRUE(storage->pAuthNavigationController());
    runUntil([&] { return calls->size() == 2; }, 30.0);
    EXPECT_EQ(*calls, (std::vector<std::pair<int, ns::Integer>>{{0, -1}, {1, -1}}));
    EXPECT_TRUE(storage->isOpen());
    EXPECT_FALSE(storage->pAuthNavigationController());
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey(u"UserAgent").value_or(""), DXGoogleDriveStorage::cUserAgent);
    // The page asked for the one full-access scope with PKCE; the exchange proved the verifier (the fake checks it).
    const std::string page = authorizer->pages().front()->absoluteString().UTF8String();
    EXPECT_NE(page.find("code_challenge_method=S256"), std::string::npos);
    EXPECT_NE(page.find("scope=https://www.googleapis.com/auth/drive&"), std::string::npos);
    ASSERT_EQ(fake.requestsTo("POST", "/token").size(), 1u);

    // A storage made anew (a new start) is open from the keychain and works.
    storage = DXGoogleDriveStorage::storageWithOptions(options(), sec::Keychain(keychain));
    EXPECT_TRUE(storage->isOpen());
    fake.addFile("root", "a.txt", "x");
    auto listed = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(driveFolder("root", "/"), std::move(done)); });
    EXPECT_FALSE(listed.error);
    EXPECT_TRUE(noTokenInLog());

    // Close removes the item: the next start is closed.
    storage->close();
    EXPECT_FALSE(storage->isOpen());
    EXPECT_FALSE(DXGoogleDriveStorage::storageWithOptions(options(), sec::Keychain(keychain))->isOpen());
}

TEST_F(DXGoogleDriveStorageTest, CancelEndsEveryOpenWithCode2AndALateEndFinishesNothing) {
    makeStorage();
    authorizer->holdRedirects(true);
    auto calls = openTwice();
    runUntil([&] { return !authorizer->heldRedirects().empty(); }, 30.0);
    auto signIn = storage->pSignIn();
    ASSERT_TRUE(signIn);
    // What the screen's Cancel item does (the screens' own tests tap it).
    storage->onAuthorizationCancelButtonTap(nullptr);
    runUntil([&] { return calls->size() == 2; }, 10.0);
    EXPECT_EQ(*calls, (std::vector<std::pair<int, ns::Integer>>{{0, DXErrorCodeAuthorizationCancelled}, {1, DXErrorCodeAuthorizationCancelled}}));
    EXPECT_FALSE(storage->isOpen());
    // The held redirect arrives after the cancel: it is nobody's.
    ASSERT_EQ(authorizer->heldRedirects().size(), 1u);
    EXPECT_FALSE(DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(authorizer->heldRedirects()[0]))));
    // An end the screen still reports installs the authorisation and finishes nothing twice.
    DXGoogleDriveAuthorization late;
    late.accessToken = sec::SecretData(fake.options().accessToken);
    storage->viewController_finishedWithAuth_error(signIn, late, nullptr);
    runUntilIdle();
    EXPECT_EQ(calls->size(), 2u);
    // The next open shows a fresh page.
    authorizer->holdRedirects(false);
    storage->close();
    calls = openTwice();
    EXPECT_EQ(authorizer->pagesShown(), 2);
    runUntil([&] { return calls->size() == 2; }, 30.0);
    EXPECT_TRUE(storage->isOpen());
}

TEST_F(DXGoogleDriveStorageTest, OnlyTheRedirectWithThePendingStateCounts) {
    makeStorage();
    authorizer->holdRedirects(true);
    auto calls = openTwice();
    runUntil([&] { return !authorizer->heldRedirects().empty(); }, 30.0);
    ASSERT_EQ(authorizer->heldRedirects().size(), 1u);
    const std::string held = authorizer->heldRedirects()[0];
    // Same code, another state: ignored; the sign-in still waits.
    std::string forged = held;
    forged.replace(forged.find("state=") + 6, 4, "XXXX");
    EXPECT_FALSE(DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(forged))));
    runUntilIdle();
    EXPECT_TRUE(calls->empty());
    EXPECT_TRUE(DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(held))));
    runUntil([&] { return calls->size() == 2; }, 30.0);
    EXPECT_EQ(calls->at(0).second, -1);
    // A replay finds nothing pending.
    EXPECT_FALSE(DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(held))));
}

TEST_F(DXGoogleDriveStorageTest, ARefusedSignInPassesTheScreensErrorAndLeavesItClosed) {
    makeStorage();
    fake.setAuthorizeAnswer(DXGoogleDriveFakeServer::AuthorizeAnswer::Deny);
    auto calls = openTwice();
    runUntil([&] { return calls->size() == 2; }, 30.0);
    EXPECT_EQ(calls->at(0).second, DXErrorCodeAuthorizationCancelled);
    EXPECT_FALSE(storage->isOpen());
    // Without a client id no page is shown: an error, not a hang.
    storage = DXGoogleDriveStorage::storageWithOptions({}, sec::Keychain(keychain));
    calls = openTwice();
    runUntil([&] { return calls->size() == 2; }, 5.0);
    EXPECT_EQ(calls->at(1).second, DXErrorCodeAuthorizationFailed);
}

}  // namespace
