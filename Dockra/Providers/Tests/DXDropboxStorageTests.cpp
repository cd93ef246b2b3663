// The Dropbox storage's sign-in against the fake service: one sign-in for
// every open queued meanwhile, only the redirect of the pending sign-in
// counts, a sign-in that never returns ends, and the version-1 move.
#include "Dockra/Providers/Tests/DropboxTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using dockra::testing::DropboxTest;

class DXDropboxStorageTest : public DropboxTest {
protected:
    struct Opened {
        std::vector<std::pair<int, ns::Integer>> calls;  // (which open, error code or -1)
    };
    std::shared_ptr<Opened> openTwice() {
        auto opened = std::make_shared<Opened>();
        for (int i = 0; i < 2; ++i) {
            storage->openWithCompletion([opened, i, this](const DXStoragePtr& by, const ns::ErrorPtr& error) {
                EXPECT_EQ(by, storage);
                opened->calls.emplace_back(i, error ? error->code() : -1);
            });
        }
        return opened;
    }
    bool noTokenInLog() {
        for (const std::string& token : fake.validTokens()) {
            for (const std::string& line : log().lines()) {
                if (line.find(token) != std::string::npos) return false;
            }
        }
        return true;
    }
};

TEST_F(DXDropboxStorageTest, TwoOpensMakeOneSignInAndBothLearnItsOutcomeOnce) {
    struct Case {
        DXDropboxFakeServer::AuthorizeAnswer answer;
        ns::Integer code;  // -1: no error
        const char* logged;
    };
    const Case cases[] = {
        {DXDropboxFakeServer::AuthorizeAnswer::Grant, -1, "Dropbox Login: Success!"},
        {DXDropboxFakeServer::AuthorizeAnswer::Deny, DXErrorCodeAuthorizationCancelled, "Dropbox Login: User cancelled!"},
        {DXDropboxFakeServer::AuthorizeAnswer::NoCode, DXErrorCodeAuthorizationFailed, "Dropbox Login: Error!"},
    };
    makeStorage();
    int pages = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        storage->close();
        fake.setAuthorizeAnswer(c.answer);
        auto opened = openTwice();
        EXPECT_TRUE(opened->calls.empty()) << "an open completed inside the call";
        EXPECT_EQ(authorizer->pagesShown(), ++pages);
        runUntil([&] { return !opened->calls.empty(); }, 30.0);
        ASSERT_EQ(opened->calls.size(), 2u);
        EXPECT_EQ(opened->calls[0], std::make_pair(0, c.code));
        EXPECT_EQ(opened->calls[1], std::make_pair(1, c.code));
        EXPECT_EQ(storage->isOpen(), c.code == -1);
        EXPECT_FALSE(storage->pIsOpening());
        EXPECT_TRUE(logged(c.logged));
    }
    // The page carried the challenge and state; the exchange proved the verifier (the fake checks it).
    const std::string page = authorizer->pages().front()->absoluteString().UTF8String();
    EXPECT_NE(page.find("code_challenge_method=S256"), std::string::npos);
    EXPECT_NE(page.find("redirect_uri=db-fakekey://2/token"), std::string::npos);
    auto exchanges = fake.requestsTo("/oauth2/token");
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_NE(exchanges[0].body.find("code_verifier="), std::string::npos);
    EXPECT_TRUE(noTokenInLog());
}

TEST_F(DXDropboxStorageTest, TheOutcomeIsHandledHalfASecondAfterTheRedirect) {
    makeStorage();
    fake.setAuthorizeAnswer(DXDropboxFakeServer::AuthorizeAnswer::Deny);
    authorizer->holdRedirects(true);
    auto opened = openTwice();
    runUntil([&] { return !authorizer->heldRedirects().empty(); }, 30.0);
    ASSERT_EQ(authorizer->heldRedirects().size(), 1u);
    EXPECT_TRUE(DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(authorizer->heldRedirects()[0]))));
    advanceBy(0.4);
    EXPECT_TRUE(opened->calls.empty());
    advanceBy(0.2);
    EXPECT_EQ(opened->calls.size(), 2u);
}

TEST_F(DXDropboxStorageTest, StrayForgedAndReplayedRedirectsChangeNothing) {
    makeStorage();
    auto handle = [](const std::string& url) { return DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(url))); };
    // No sign-in pending: a redirect with any code is ignored.
    EXPECT_TRUE(handle("db-fakekey://2/token?code=code-1&state=abc"));
    runUntil([] { return false; }, 2.0);
    EXPECT_FALSE(storage->isOpen());

    authorizer->holdRedirects(true);
    auto opened = openTwice();
    runUntil([&] { return !authorizer->heldRedirects().empty(); }, 30.0);
    ASSERT_EQ(authorizer->heldRedirects().size(), 1u);
    const std::string real = authorizer->heldRedirects()[0];
    // Another state, no state, another app key's scheme: the sign-in keeps waiting.
    for (const char* forged : {"db-fakekey://2/token?code=code-1&state=forged", "db-fakekey://2/token?code=code-1",
                               "db-otherkey://2/token?code=code-1&state=x"}) {
        EXPECT_TRUE(handle(forged));
    }
    runUntil([] { return false; }, 2.0);
    EXPECT_TRUE(opened->calls.empty());
    EXPECT_TRUE(storage->pIsOpening());
    EXPECT_TRUE(fake.requestsTo("/oauth2/token").empty());

    EXPECT_TRUE(handle(real));
    runUntil([&] { return opened->calls.size() == 2; }, 30.0);
    EXPECT_EQ(opened->calls[0].second, -1);
    EXPECT_TRUE(storage->isOpen());
    // The same redirect again finds no sign-in pending: no second exchange, nothing called.
    EXPECT_TRUE(handle(real));
    runUntil([] { return false; }, 2.0);
    EXPECT_EQ(fake.requestsTo("/oauth2/token").size(), 1u);
    EXPECT_EQ(opened->calls.size(), 2u);
}

TEST_F(DXDropboxStorageTest, ASignInThatNeverReturnsEndsAsCancelled) {
    makeStorage();
    authorizer->holdRedirects(true);
    auto opened = openTwice();
    runUntil([&] { return !authorizer->heldRedirects().empty(); }, 30.0);
    // Back in the app without a redirect.
    DXDockra::sharedKit()->handleDidBecomeActive(ns::Id());
    advanceBy(1.1);
    ASSERT_EQ(opened->calls.size(), 2u);
    EXPECT_EQ(opened->calls[0].second, DXErrorCodeAuthorizationCancelled);
    EXPECT_FALSE(storage->pIsOpening());
    // The late redirect of that sign-in is stray now.
    DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(authorizer->heldRedirects()[0])));
    runUntil([] { return false; }, 2.0);
    EXPECT_FALSE(storage->isOpen());

    // Nothing at all for ten minutes.
    opened = openTwice();
    EXPECT_EQ(authorizer->pagesShown(), 2);
    advanceBy(599);
    EXPECT_TRUE(opened->calls.empty());
    advanceBy(2);
    ASSERT_EQ(opened->calls.size(), 2u);
    EXPECT_EQ(opened->calls[1].second, DXErrorCodeAuthorizationCancelled);
}

TEST_F(DXDropboxStorageTest, WithoutAnAppKeyOrAuthorizerTheOpenFailsLaterWithCode1) {
    DXSignInAuthorizer::setShared(nullptr);
    makeStorage();
    auto opened = openTwice();
    EXPECT_TRUE(opened->calls.empty());
    runUntilIdle();
    ASSERT_EQ(opened->calls.size(), 2u);
    EXPECT_EQ(opened->calls[0].second, DXErrorCodeAuthorizationFailed);
}

TEST_F(DXDropboxStorageTest, CloseForgetsTheTokenAtOnce) {
    makeOpenStorage();
    EXPECT_TRUE(storage->isOpen());
    storage->close();
    EXPECT_FALSE(storage->isOpen());
    EXPECT_TRUE(keychain->readItems().items.empty());
}

// ---- version-1 move ---------------------------------------------------------------------------

class DXDropboxMigrationTest : public DXDropboxStorageTest {
protected:
    void storeV1Entry(const std::string& appKey) {
        nlohmann::json secret = {{"token", "v1-token"}, {"secret", "v1-secret"}, {"app_key", appKey}};
        keychain->changeItems([&](std::vector<sec::KeychainItem>& items) -> ns::ErrorPtr {
            items.push_back({"org.velmora.dockra.dropbox.v1.42", DXDropboxClient::cV1KeychainService, "42", sec::SecretData(secret.dump())});
            return nullptr;
        });
        fake.addV1Token("v1-token", "v1-secret", "migrated-token");
    }
    void start() {
        log().clear();
        makeStorage(false);
        runUntil([&] { return logged("Dropbox v1 migration"); }, 30.0);
    }
    bool converted() const { return ns::UserDefaults::standardUserDefaults()->boolForKey(cZV_DB_ConvertedFromV1); }
};

TEST_F(DXDropboxMigrationTest, RunsOnceAndRetriesOnlyAfterARetryAnswer) {
    storeV1Entry("fakekey");
    fake.injectFailure("/2/auth/token/from_oauth1", {503, {}, ""}, 1);
    start();
    EXPECT_TRUE(logged("Dropbox v1 migration: not successful, wil retry!"));
    EXPECT_FALSE(converted());
    EXPECT_FALSE(storage->isOpen());

    start();  // the next start tries again
    EXPECT_TRUE(logged("Dropbox v1 migration: success!"));
    EXPECT_TRUE(converted());
    EXPECT_TRUE(storage->isOpen());
    auto exchanges = fake.requestsTo("/2/auth/token/from_oauth1");
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_EQ(exchanges[1].header("Authorization"), "Basic ZmFrZWtleTpmYWtlc2VjcmV0");  // fakekey:fakesecret
    EXPECT_TRUE(storage->pClient()->storedV1Entries().empty());

    log().clear();
    makeStorage(false);
    runUntil([] { return false; }, 2.0);
    EXPECT_EQ(fake.requestsTo("/2/auth/token/from_oauth1").size(), 2u);  // once done, never again
    for (const char* secret : {"v1-token", "v1-secret", "migrated-token"}) EXPECT_FALSE(logged(secret)) << secret;
}

TEST_F(DXDropboxMigrationTest, RefusedAppCredentialsStopTheMoveForGood) {
    storeV1Entry("fakekey");
    fake.injectFailure("/2/auth/token/from_oauth1", {401, {}, R"({"error_summary":"invalid_access_token/.."})"});
    start();
    EXPECT_TRUE(logged("Dropbox v1 migration: invalidAppKeyOrSecret!"));
    EXPECT_TRUE(converted());
    EXPECT_EQ(storage->pClient()->storedV1Entries().size(), 1u);
    makeStorage(false);
    runUntil([] { return false; }, 2.0);
    EXPECT_EQ(fake.requestsTo("/2/auth/token/from_oauth1").size(), 1u);
}

TEST_F(DXDropboxMigrationTest, EntriesOfAnotherAppKeyStay) {
    storeV1Entry("otherkey");
    start();
    EXPECT_TRUE(logged("Dropbox v1 migration: success!"));
    EXPECT_TRUE(fake.requestsTo("/2/auth/token/from_oauth1").empty());
    EXPECT_EQ(storage->pClient()->storedV1Entries().size(), 1u);
}

}  // namespace
