// The WebDAV storage's account, paths and login queue, without a server.
#include "Dockra/Providers/Tests/WebDAVTestSupport.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVConnectionTest.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

namespace {

class DXWebDAVStorageTest : public ns::testing::PlatformTest {
protected:
    std::shared_ptr<sec::MemoryKeychainStore> keychain = std::make_shared<sec::MemoryKeychainStore>();
    std::shared_ptr<DXWebDAVStorage> storage = dockra::testing::makeWebDAVStorage(keychain);
};

TEST_F(DXWebDAVStorageTest, PathsComeFromTheTypedServerWithoutUserQueryOrFragment) {
    struct Case {
        const char* server;
        const char* root;
        const char* base;
    };
    const Case cases[] = {
        {"https://dav.example", "/", "https://dav.example"},
        {"https://dav.example/dav", "/dav/", "https://dav.example"},
        {"https://dav.example/dav/", "/dav/", "https://dav.example"},
        {"http://dav.example:8080/a%20b/c/", "/a b/c/", "http://dav.example:8080"},
        {"https://ann:secret@dav.example:8443/dav?x=1#top", "/dav/", "https://dav.example:8443"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        storage->storeUser_pass_host("ann", sec::SecretData("pw"), c.server);
        EXPECT_EQ(storage->pRootFolderPath(), ns::String(c.root));
        EXPECT_EQ(storage->pBasePath(), ns::String(c.base));
    }
}

TEST_F(DXWebDAVStorageTest, OpenOnlyWithUserAndPasswordAndCloseKeepsTheServer) {
    EXPECT_FALSE(storage->isOpen());
    EXPECT_EQ(storage->pRootFolderPath(), ns::String("/"));
    storage->storeUser_pass_host("ann", sec::SecretData(""), "https://dav.example/dav/");
    EXPECT_FALSE(storage->isOpen());
    storage->storeUser_pass_host("ann", sec::SecretData("pw"), "https://dav.example/dav/");
    EXPECT_TRUE(storage->isOpen());
    auto items = keychain->readItems().items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].identifier, DXWebDAVStorage::cKeychainIdentifier);
    EXPECT_EQ(items[0].account, "ann");
    EXPECT_EQ(items[0].service, "https://dav.example/dav/");
    EXPECT_EQ(items[0].secret.reveal(), "pw");

    storage->close();
    EXPECT_FALSE(storage->isOpen());
    EXPECT_EQ(storage->pBasePath(), ns::String(""));
    EXPECT_EQ(storage->pRootFolderPath(), ns::String("/"));
    EXPECT_EQ(storage->fetchStoredHost(), "https://dav.example/dav/");
    EXPECT_TRUE(storage->fetchStoredPass().isEmpty());
}

TEST_F(DXWebDAVStorageTest, OpeningWithoutAnAccountFailsEveryQueuedCompletionOnce) {
    std::vector<std::pair<int, ns::Integer>> calls;
    for (int i = 0; i < 2; ++i) {
        storage->openWithCompletion([&calls, i](const DXStoragePtr&, const ns::ErrorPtr& error) {
            calls.push_back({i, error ? error->code() : -100});
        });
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(storage->pIsOpening());
    runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::pair<int, ns::Integer>>{{0, DXErrorCodeAuthorizationFailed}, {1, DXErrorCodeAuthorizationFailed}}));
    EXPECT_FALSE(storage->pIsOpening());
}

TEST_F(DXWebDAVStorageTest, TheConnectionTestRefusesUnusableServerTexts) {
    for (const char* server : {"", "dav.example/dav", "ftp://dav.example/", "https://ann:pw@dav.example/dav/", "https://ann@dav.example/"}) {
        SCOPED_TRACE(server);
        ns::ErrorPtr result;
        bool done = false;
        DXWebDAVConnectionTest::start(storage, server, "ann", sec::SecretData("pw"), [&](const ns::ErrorPtr& error) {
            result = error;
            done = true;
        });
        EXPECT_FALSE(done);
        runUntilIdle();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->code(), DXErrorCodeUnknown);
        EXPECT_FALSE(storage->isOpen());
    }
}

// A keychain that counts how often its items are read.
class CountingKeychainStore final : public sec::KeychainStore {
public:
    sec::KeychainRead readItems() override {
        ++reads;
        return items.readItems();
    }
    ns::ErrorPtr changeItems(const Edit& edit) override { return items.changeItems(edit); }

    sec::MemoryKeychainStore items;
    int reads = 0;
};

TEST_F(DXWebDAVStorageTest, TheKeychainIsReadOnceHoweverOftenTheAccountIsAskedFor) {
    auto counting = std::make_shared<CountingKeychainStore>();
    // The account as an earlier run stored it.
    sec::Keychain(counting).storeItem({DXWebDAVStorage::cKeychainIdentifier, "https://dav.example/dav/", "ann", sec::SecretData("pw")});
    auto opened = std::make_shared<DXWebDAVStorage>(ns::Dictionary(), sec::Keychain(counting));
    ASSERT_TRUE(opened->pWebDAVClient());
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(opened->isOpen());
        EXPECT_EQ(opened->pRootFolderPath(), ns::String("/dav/"));
        EXPECT_EQ(opened->pBasePath(), ns::String("https://dav.example"));
        EXPECT_EQ(opened->fetchStoredPass().reveal(), "pw");
        EXPECT_TRUE(opened->createStorageRequest());
    }
    EXPECT_EQ(counting->reads, 1);

    // What the storage writes it knows without reading again; the keychain holds it too.
    opened->storeUser_pass_host("bob", sec::SecretData("pw2"), "https://other.example/files");
    EXPECT_EQ(opened->fetchStoredUser(), "bob");
    EXPECT_EQ(opened->pRootFolderPath(), ns::String("/files/"));
    opened->close();
    EXPECT_FALSE(opened->isOpen());
    EXPECT_EQ(counting->reads, 1);
    auto stored = counting->items.readItems().items;
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].account, "");
    EXPECT_EQ(stored[0].service, "https://other.example/files");
}

TEST_F(DXWebDAVStorageTest, AKeychainThatCouldNotBeReadIsReadAgainOnTheNextQuestion) {
    auto counting = std::make_shared<CountingKeychainStore>();
    sec::Keychain(counting).storeItem({DXWebDAVStorage::cKeychainIdentifier, "https://dav.example/dav/", "ann", sec::SecretData("pw")});
    counting->items.setFailure(sec::keychainError(sec::errSecIO, "disk gone"));
    ns::testing::LogCapture log;
    auto later = std::make_shared<DXWebDAVStorage>(ns::Dictionary(), sec::Keychain(counting));
    EXPECT_FALSE(later->isOpen());
    EXPECT_FALSE(later->pWebDAVClient());
    counting->items.setFailure(nullptr);
    EXPECT_TRUE(later->isOpen());
    EXPECT_EQ(later->fetchStoredUser(), "ann");
    EXPECT_EQ(counting->reads, 3);
}

}  // namespace
