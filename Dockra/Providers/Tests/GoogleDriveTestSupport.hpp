// What the Drive tests share: the fake service, a storage pointed at it
// over an in-memory keychain, the facade routing the sign-in's redirects,
// an authorizer that follows the fake's sign-in page, and one request run
// to its end.
#pragma once

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/Testing/StorageContract.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorage.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorageRequest.hpp"
#include "Dockra/Providers/Testing/DXGoogleDriveFakeServer.hpp"
#include "Dockra/Providers/Testing/DXRedirectFollowingAuthorizer.hpp"

namespace dockra::testing {

class GoogleDriveTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        DXDockra::initializeOptionsConstants();
        DXGoogleDriveStorage::registerStorageFactory();
        DXDockra::initializeWithOptions({});
        DXSignInAuthorizer::setShared(authorizer);
    }
    void TearDown() override {
        DXSignInAuthorizer::setShared(nullptr);
        storage.reset();
        PlatformTest::TearDown();
    }

    ns::Dictionary options() const {
        return ns::Dictionary{{DXGoogleDriveStorageOptionsKeyEndpoint, ns::Id(ns::String(fake.url()))},
                              {DXDockraOptionsKeyGoogleDriveClientId, ns::Id(ns::String(fake.options().clientId))},
                              {DXDockraOptionsKeyGoogleDriveClientSecret, ns::Id(ns::String(fake.options().clientSecret))}};
    }
    void makeStorage() { storage = DXGoogleDriveStorage::storageWithOptions(options(), sec::Keychain(keychain)); }
    // A storage signed in with the fake's tokens.
    void makeOpenStorage() {
        makeStorage();
        DXGoogleDriveAuthorization authorization;
        authorization.accessToken = sec::SecretData(fake.options().accessToken);
        authorization.refreshToken = sec::SecretData(fake.options().refreshToken);
        storage->storeAuthorization(authorization);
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
        EXPECT_FALSE(result->completed) << "completed inside the call";
        runUntil([&] { return result->completed; }, 60.0);
        runUntilIdle();
        return *result;
    }

    static DXFolderPtr driveFolder(const std::string& id, const std::string& display) {
        auto folder = std::make_shared<DXFolder>();
        folder->setPStorageType(DXStorageTypeGoogleDrive);
        folder->setPName(display == "/" ? ns::String("Google Drive") : ns::String(display).lastPathComponent());
        folder->setPPath(ns::String(id));
        folder->setPHumanRedablePath(ns::String(display));
        return folder;
    }
    bool logged(const std::string& text) {
        for (const std::string& line : log().lines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    bool noTokenInLog() {
        for (const std::string& token : fake.validTokens()) {
            for (const std::string& line : log().lines()) {
                if (line.find(token) != std::string::npos) return false;
            }
        }
        return true;
    }
    static ns::Integer codeOf(const RequestResult& result) { return result.error ? result.error->code() : -1; }

    DXGoogleDriveFakeServer fake;
    std::shared_ptr<sec::MemoryKeychainStore> keychain = std::make_shared<sec::MemoryKeychainStore>();
    std::shared_ptr<DXRedirectFollowingAuthorizer> authorizer = std::make_shared<DXRedirectFollowingAuthorizer>();
    DXGoogleDriveStoragePtr storage;
};

}  // namespace dockra::testing
