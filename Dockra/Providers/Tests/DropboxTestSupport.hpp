// What the Dropbox tests share: the fake service, a storage pointed at it
// over an in-memory keychain, the facade routing "db-" redirects, an
// authorizer that follows the fake's sign-in page, and one request run to
// its end.
#pragma once

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/Testing/StorageContract.hpp"
#include "Dockra/Providers/Dropbox/DXDropboxStorage.hpp"
#include "Dockra/Providers/Dropbox/DXDropboxStorageRequest.hpp"
#include "Dockra/Providers/Testing/DXDropboxFakeServer.hpp"
#include "Dockra/Providers/Testing/DXRedirectFollowingAuthorizer.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

namespace dockra::testing {

class DropboxTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        DXDockra::initializeOptionsConstants();
        DXDropboxStorage::registerStorageFactory();
        DXDockra::initializeWithOptions({});
        DXSignInAuthorizer::setShared(authorizer);
    }
    void TearDown() override {
        DXSignInAuthorizer::setShared(nullptr);
        storage.reset();
        PlatformTest::TearDown();
    }

    ns::Dictionary options() const {
        return ns::Dictionary{{DXDropboxStorageOptionsKeyAPIBaseURL, ns::Id(ns::String(fake.url()))},
                              {DXDropboxStorageOptionsKeyContentBaseURL, ns::Id(ns::String(fake.url()))},
                              {DXDropboxStorageOptionsKeyWebBaseURL, ns::Id(ns::String(fake.url()))},
                              {DXDockraOptionsKeyDropboxAppKey, ns::Id(ns::String(fake.options().appKey))},
                              {DXDockraOptionsKeyDropboxAppSecret, ns::Id(ns::String(fake.options().appSecret))}};
    }
    // A storage as the facade makes it; the version-1 move is marked done
    // unless the test wants it to run.
    void makeStorage(bool migrationDone = true) {
        if (migrationDone) ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, cZV_DB_ConvertedFromV1);
        storage = DXDropboxStorage::storageWithOptions(options(), sec::Keychain(keychain));
        runUntilIdle();
    }
    // A storage signed in with the fake's token.
    void makeOpenStorage() {
        makeStorage();
        storage->pClient()->storeAccount(fake.options().accountId, sec::SecretData(fake.options().accessToken), {});
    }

    RequestResult run(const RequestStart& start) {
        auto result = std::make_shared<RequestResult>();
        DXStorageRequestPtr request = storage->createStorageRequest();
        start(*request, [result](const DXStorageRequestPtr&, const ns::Id& output, const ns::ErrorPtr& error) {
            result->completed = true;
            ++result->calls;
            result->output = output;
            result->error = error;
        });
        runUntil([&] { return result->completed; }, 60.0);
        runUntilIdle();
        return *result;
    }

    static DXFilePtr dropboxFile(const std::string& path) {
        auto file = std::make_shared<DXFile>();
        file->setPStorageType(DXStorageTypeDropbox);
        file->setPName(ns::String(path).lastPathComponent());
        file->setPPath(ns::String(path));
        file->setPHumanRedablePath(ns::String(path));
        return file;
    }
    static DXFolderPtr dropboxFolder(const std::string& path) {
        auto folder = std::make_shared<DXFolder>();
        folder->setPStorageType(DXStorageTypeDropbox);
        folder->setPName(path == "/" ? ns::String("Dropbox") : ns::String(path).lastPathComponent());
        folder->setPPath(ns::String(path));
        folder->setPHumanRedablePath(ns::String(path));
        return folder;
    }
    // Whether a log line holds the text.
    bool logged(const std::string& text) {
        for (const std::string& line : log().lines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    static ns::Integer codeOf(const RequestResult& result) { return result.error ? result.error->code() : -1; }

    DXDropboxFakeServer fake;
    std::shared_ptr<sec::MemoryKeychainStore> keychain = std::make_shared<sec::MemoryKeychainStore>();
    std::shared_ptr<DXRedirectFollowingAuthorizer> authorizer = std::make_shared<DXRedirectFollowingAuthorizer>();
    DXDropboxStoragePtr storage;
};

}  // namespace dockra::testing
