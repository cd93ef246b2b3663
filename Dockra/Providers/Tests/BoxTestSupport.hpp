// What the Box tests share: the fake service, a storage pointed at it over
// an in-memory keychain, the facade routing "boxsdk-" redirects, an
// authorizer that follows the fake's sign-in page, and one request run to
// its end (with a check that its completion ran on the main thread).
#pragma once

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/Testing/StorageContract.hpp"
#include "Dockra/Providers/Box/DXBoxStorage.hpp"
#include "Dockra/Providers/Box/DXBoxStorageRequest.hpp"
#include "Dockra/Providers/Testing/DXBoxFakeServer.hpp"
#include "Dockra/Providers/Testing/DXRedirectFollowingAuthorizer.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <thread>

namespace dockra::testing {

// Gives each test its own fake server, in-memory keychain and authorizer, and drives storage
// requests through them until they complete. SetUp registers the storage factory and installs the
// authorizer; makeStorage or makeOpenStorage has to come next, since run() uses the storage they
// create. The server's address and client credentials reach the storage through options(). The
// static builders make folders and files by hand, with an id chain as path and a readable path
// beside it, so a test can name an item without listing first.
class BoxTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        mainThread = std::this_thread::get_id();
        DXDockra::initializeOptionsConstants();
        DXBoxStorage::registerStorageFactory();
        // Empty on purpose of the setup: the Box settings go to the storage itself, through
        // options().
        DXDockra::initializeWithOptions({});
        DXSignInAuthorizer::setShared(authorizer);
    }
    void TearDown() override {
        // The shared slot is not part of the fixture, so it is cleared here; otherwise this test's
        // authorizer would stay installed after the test.
        DXSignInAuthorizer::setShared(nullptr);
        storage.reset();
        PlatformTest::TearDown();
    }

    ns::Dictionary options() const {
        return ns::Dictionary{{DXBoxStorageOptionsKeyEndpoint, ns::Id(ns::String(fake.url()))},
                              {DXDockraOptionsKeyBoxClientId, ns::Id(ns::String(fake.options().clientId))},
                              {DXDockraOptionsKeyBoxClientSecret, ns::Id(ns::String(fake.options().clientSecret))}};
    }
    void makeStorage() {
        storage = DXBoxStorage::storageWithOptions(options(), sec::Keychain(keychain));
        runUntilIdle();
    }
    // A storage signed in with the fake's refresh token, as after a restart.
    void makeOpenStorage() {
        makeStorage();
        storage->pClient()->storeRefreshToken(sec::SecretData(fake.options().refreshToken));
        storage->pClient()->setTokens(sec::SecretData(fake.options().accessToken), sec::SecretData(fake.options().refreshToken));
    }

    RequestResult run(const RequestStart& start) {
        // Shared with the completion, so a call that comes after runUntil has given up still
        // writes to live memory.
        auto result = std::make_shared<RequestResult>();
        DXStorageRequestPtr request = storage->createStorageRequest();
        const auto main = mainThread;
        start(*request, [result, main](const DXStorageRequestPtr&, const ns::Id& output, const ns::ErrorPtr& error) {
            EXPECT_EQ(std::this_thread::get_id(), main) << "a completion ran off the main thread";
            result->completed = true;
            ++result->calls;
            result->output = output;
            result->error = error;
        });
        EXPECT_FALSE(result->completed) << "the completion ran inside the call";
        runUntil([&] { return result->completed; }, 60.0);
        // Runs what is still queued after the first completion, so that a second call would show
        // as calls == 2 in the returned copy.
        runUntilIdle();
        return *result;
    }

    // Items as the display-path resolver hands them to the requests.
    static DXFolderPtr root() {
        auto folder = std::make_shared<DXFolder>();
        folder->setPStorageType(DXStorageTypeBox);
        folder->setPName("Box");
        folder->setPPath(ns::String("0"));
        folder->setPHumanRedablePath(ns::String("/"));
        return folder;
    }
    // The name is the last part of the display path: "/Notes/Sub" gives "Sub". The id chain is
    // stored as given and not compared with the display path, so the caller has to keep the two in
    // step.
    static DXFolderPtr boxFolder(const std::string& idChain, const std::string& display) {
        auto folder = root();
        folder->setPName(ns::String(display).lastPathComponent());
        folder->setPPath(ns::String(idChain));
        folder->setPHumanRedablePath(ns::String(display));
        return folder;
    }
    static DXFilePtr boxFile(const std::string& idChain, const std::string& display) {
        auto file = std::make_shared<DXFile>();
        file->setPStorageType(DXStorageTypeBox);
        file->setPName(ns::String(display).lastPathComponent());
        file->setPPath(ns::String(idChain));
        file->setPHumanRedablePath(ns::String(display));
        return file;
    }
    bool logged(const std::string& text) {
        for (const std::string& line : log().lines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // No access or refresh token of the fake in any log line.
    bool noTokenInLog() {
        std::vector<std::string> tokens = fake.issuedAccessTokens();
        for (const std::string& token : fake.validRefreshTokens()) tokens.push_back(token);
        // The initial tokens are added by hand in case the fake's lists do not hold them; a
        // duplicate only costs another search. An empty token would be found in every line and
        // fail the check.
        tokens.push_back(fake.options().accessToken);
        tokens.push_back(fake.options().refreshToken);
        for (const std::string& token : tokens) {
            for (const std::string& line : log().lines()) {
                if (line.find(token) != std::string::npos) return false;
            }
        }
        return true;
    }
    // -1 stands for no error, so a comparison with an expected code also fails when the operation
    // succeeded.
    static ns::Integer codeOf(const RequestResult& result) { return result.error ? result.error->code() : -1; }

    std::thread::id mainThread;
    // Declared before storage, and members are destroyed in reverse order, so the server is still
    // there when the fixture's storage pointer goes.
    DXBoxFakeServer fake;
    std::shared_ptr<sec::MemoryKeychainStore> keychain = std::make_shared<sec::MemoryKeychainStore>();
    std::shared_ptr<DXRedirectFollowingAuthorizer> authorizer = std::make_shared<DXRedirectFollowingAuthorizer>();
    DXBoxStoragePtr storage;
};

}  // namespace dockra::testing
