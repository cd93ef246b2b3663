// The behaviour every storage promises through its requests, as a suite each
// storage runs with its own harness (INSTANTIATE_TEST_SUITE_P over a
// harness factory). The harness makes an open storage in a fresh state and
// names the folder the tests work in.
#pragma once

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXStorage.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <functional>
#include <memory>

namespace dockra::testing {

class StorageHarness {
public:
    virtual ~StorageHarness() = default;
    // An open storage with an empty working folder.
    virtual DXStoragePtr makeOpenStorage() = 0;
    // The empty folder the contract works in.
    virtual DXFolderPtr workingFolder() = 0;
    // A file item of this storage that does not exist, in the working folder.
    virtual DXFilePtr missingFile() = 0;
    // NO for a flat storage without folders and moving: the contract then
    // leaves out what needs them.
    virtual bool hasFolders() const { return true; }
    // YES for a storage whose "create file" never replaces an existing file
    // (it fails with code 7, and the save panel asks before overwriting).
    virtual bool createsExclusively() const { return false; }
    // YES for a storage whose copy and move replace an existing target (the
    // batch controller asks first and keeps a backup); NO: they fail with 7 or 8.
    virtual bool copiesAndMovesReplace() const { return false; }
};

using HarnessFactory = std::function<std::unique_ptr<StorageHarness>()>;

struct RequestResult {
    bool completed = false;
    int calls = 0;
    ns::Id output;
    ns::ErrorPtr error;
};

using RequestStart = std::function<void(DXStorageRequest&, DXStorageRequest::Completion)>;

// Starts one operation on a fresh request of the storage, checks that its
// completion does not run inside the call, then turns the main loop until it
// has run, once.
RequestResult runRequest(DXStorage& storage, const RequestStart& start);

class StorageContractTest : public ns::testing::PlatformTest, public ::testing::WithParamInterface<HarnessFactory> {
protected:
    void SetUp() override;

    // runRequest on the storage under test.
    RequestResult run(const RequestStart& start) { return runRequest(*storage_, start); }

    DXFilePtr createFile(const DXFolderPtr& folder, const char* name, std::string_view contents);
    DXFolderPtr createFolder(const DXFolderPtr& folder, const char* name);
    ns::Array list(const DXFolderPtr& folder);
    std::string download(const DXFilePtr& file);

    std::unique_ptr<StorageHarness> harness_;
    DXStoragePtr storage_;
    DXFolderPtr folder_;
};

}  // namespace dockra::testing
