// The WebDAV storage's account, paths and login queue, without a server.
#include "Dockra/Providers/Tests/WebDAVTestSupport.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVConnectionTest.hpp"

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

}  // namespace
