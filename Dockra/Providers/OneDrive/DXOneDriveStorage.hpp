// The storage of the retired OneDrive service. The type stays known, so
// recents, favourites and documents that still name it keep loading, but
// the storage never opens: every open ends with code 10 (operation not
// supported) in the next turn of the main thread, and there is no request.
// The options (a client id among them) are not read.
#pragma once

#include "Dockra/Core/DXStorage.hpp"

class DXOneDriveStorage final : public DXStorage {
public:
    explicit DXOneDriveStorage(const ns::Dictionary& options);
    // Makes this storage the facade's OneDrive storage (once per process).
    static void registerStorageFactory();

    void openWithCompletion(OpenCompletion completion) override;
    void close() override {}
    bool isOpen() const override { return false; }
    DXStorageRequestPtr createStorageRequest() override { return nullptr; }
    ns::String className() const override { return u"DXOneDriveStorage"; }
};
