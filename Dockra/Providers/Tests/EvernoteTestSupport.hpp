// What the note storage's tests share: the fake service, a storage pointed
// at it over an in-memory keychain, the facade routing "en-" callbacks, an
// authorizer that follows the fake's authorisation page, and one request
// run to its end.
#pragma once

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/Testing/StorageContract.hpp"
#include "Dockra/Providers/Evernote/DXEvernoteStorage.hpp"
#include "Dockra/Providers/Evernote/DXEvernoteStorageRequest.hpp"
#include "Dockra/Providers/Testing/DXEvernoteFakeServer.hpp"
#include "Dockra/Providers/Testing/DXRedirectFollowingAuthorizer.hpp"
#include "Platform/Security/KeychainStore.hpp"

namespace dockra::testing {

class EvernoteTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        DXDockra::initializeOptionsConstants();
        DXEvernoteStorage::registerStorageFactory();
        DXDockra::initializeWithOptions({});
        DXSignInAuthorizer::setShared(authorizer);
    }
    void TearDown() override {
        DXSignInAuthorizer::setShared(nullptr);
        DXEvernoteSession::setSharedSession(nullptr);
        storage.reset();
        PlatformTest::TearDown();
    }

    ns::Dictionary options(const std::string& host) const {
        return ns::Dictionary{{DXDockraOptionsKeyEvernoteSessionHost, ns::Id(ns::String(host))},
                              {DXDockraOptionsKeyEvernoteConsumerKey, ns::Id(ns::String(fake.options().consumerKey))},
                              {DXDockraOptionsKeyEvernoteConsumerSecret, ns::Id(ns::String(fake.options().consumerSecret))}};
    }
    void makeStorage(const std::string& host = {}) {
        storage = DXEvernoteStorage::storageWithOptions(options(host.empty() ? fake.url() : host), sec::Keychain(keychain));
    }
    // A storage whose session holds the fake's token, as after an earlier sign-in.
    void makeOpenStorage() {
        DXAccountTokenStore(sec::Keychain(keychain), DXEvernoteSession::cKeychainService)
            .storeTokens({DXEvernoteSession::cAccountId, sec::SecretData(fake.options().authToken), {}, fake.noteStoreUrl()});
        makeStorage();
        ASSERT_TRUE(storage->isOpen());
    }

    RequestResult run(const RequestStart& start) { return runRequest(*storage, start); }

    struct OpenResult {
        int calls = 0;
        ns::ErrorPtr error;
    };
    std::shared_ptr<OpenResult> open() {
        auto result = std::make_shared<OpenResult>();
        storage->openWithCompletion([result](const DXStoragePtr&, const ns::ErrorPtr& error) {
            ++result->calls;
            result->error = error;
        });
        return result;
    }

    static DXFolderPtr root() {
        auto folder = std::make_shared<DXFolder>();
        folder->setPStorageType(DXStorageTypeEvernote);
        folder->setPName("Evernote");
        folder->setPPath(ns::String(""));
        folder->setPHumanRedablePath(ns::String("/"));
        return folder;
    }
    static DXFolderPtr notebook(const std::string& guid, const std::string& name) {
        auto folder = root();
        folder->setPName(ns::String(name));
        folder->setPPath(ns::String(guid));
        folder->setPHumanRedablePath(ns::String("/" + name));
        return folder;
    }
    // The file as a listing of its notebook gives it (with its dates).
    DXFilePtr listedFile(const std::string& notebookGuid, const std::string& notebookName, const std::string& title) {
        auto listed = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(notebook(notebookGuid, notebookName), done); });
        if (auto files = listed.output.array()) {
            for (const ns::Id& item : *files) {
                auto file = item.objectAs<DXFile>();
                if (file && file->pName() == ns::String(title)) return file;
            }
        }
        ADD_FAILURE() << "no listed note " << title;
        return nullptr;
    }
    bool logged(const std::string& text) {
        for (const std::string& line : log().lines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    static ns::Integer codeOf(const ns::ErrorPtr& error) { return error ? error->code() : -1; }

    DXEvernoteFakeServer fake;
    std::shared_ptr<sec::MemoryKeychainStore> keychain = std::make_shared<sec::MemoryKeychainStore>();
    std::shared_ptr<DXRedirectFollowingAuthorizer> authorizer = std::make_shared<DXRedirectFollowingAuthorizer>();
    DXEvernoteStoragePtr storage;
};

}  // namespace dockra::testing
