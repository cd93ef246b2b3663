// The retired OneDrive storage: it never opens, makes no request, and an
// item of its type (a stored recent) fails to open with code 10.
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/OneDrive/DXOneDriveStorage.hpp"
#include "Platform/Testing/PlatformTest.hpp"

namespace {

// Both tests reach the storage the way an app does, through the shared kit: one asks the kit for
// it by type, the other uses a file that carries the type, a name and paths but no storage object.
// SetUp therefore registers the factory and lists the type as supported before either test runs.
// Completions arrive from the run loop, so results are read only after runUntilIdle.
class DXOneDriveStorageTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        DXDockra::initializeOptionsConstants();
        DXOneDriveStorage::registerStorageFactory();
        ns::Array types;
        types.push_back(ns::Id(DXStorageTypeLocal));
        types.push_back(ns::Id(DXStorageTypeOneDrive));
        DXDockra::initializeWithOptions(ns::Dictionary{{DXDockraOptionsKeySupportedStorages, ns::Id(types)},
                                                       {DXDockraOptionsKeyOneDriveClientId, ns::Id("unused")}});
    }
};

TEST_F(DXOneDriveStorageTest, NeverOpensAndHasNoRequest) {
    auto storage = DXDockra::sharedKit()->storageForType(DXStorageTypeOneDrive);
    ASSERT_TRUE(std::dynamic_pointer_cast<DXOneDriveStorage>(storage));
    int calls = 0;
    ns::ErrorPtr failure;
    // The second round shows that a failed open can be tried again and is answered again. In round
    // 1 the count is still 1 right after the call and becomes 2 once the loop has run.
    for (int round = 0; round < 2; ++round) {
        storage->openWithCompletion([&](const DXStoragePtr& opened, const ns::ErrorPtr& error) {
            EXPECT_EQ(opened, storage);
            ++calls;
            failure = error;
        });
        EXPECT_EQ(calls, round) << "never inside the call";
        runUntilIdle();
    }
    EXPECT_EQ(calls, 2);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->code(), DXErrorCodeOperationNotSupported);
    EXPECT_EQ(failure->localizedDescription(), ns::String("Operation not supported for storage 'DXOneDriveStorage'"));
    // A null completion and a close without a successful open must both be harmless; the idle run
    // lets anything they queued execute while the storage is still alive.
    storage->openWithCompletion(nullptr);
    storage->close();
    runUntilIdle();
    EXPECT_FALSE(storage->isOpen());
    EXPECT_EQ(storage->createStorageRequest(), nullptr);
}

TEST_F(DXOneDriveStorageTest, AStoredRecentFailsToOpenWithTheError) {
    auto file = std::make_shared<DXFile>();
    file->setPStorageType(DXStorageTypeOneDrive);
    file->setPName("old.txt");
    file->setPPath(ns::String("me/skydrive/old.txt"));
    file->setPHumanRedablePath(ns::String("/old.txt"));
    ns::ErrorPtr failure;
    bool succeeded = false;
    // Downloading opens the file's storage by itself, so the error of the failed open has to come
    // out through the failure block.
    file->downloadContentsWithSuccessBlock_andFailureBlock([&](const ns::Data&) { succeeded = true; },
                                                           [&](const ns::ErrorPtr& error) { failure = error; });
    runUntilIdle();
    EXPECT_FALSE(succeeded);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->code(), DXErrorCodeOperationNotSupported);

    // Without opening: storage not open (code 4).
    ns::ErrorPtr infoError;
    bool infoDone = false;
    file->loadInfoAndOpenStorageIfNeeded_withCompletion(false, [&](const DXFilePtr&, const ns::ErrorPtr& error) {
        infoError = error;
        infoDone = true;
    });
    runUntilIdle();
    ASSERT_TRUE(infoDone);
    // The -1 stands for a completion without an error; infoDone above already rules out that no
    // completion came.
    EXPECT_EQ(infoError ? infoError->code() : -1, DXErrorCodeStorageNotOpen);
}

}  // namespace
