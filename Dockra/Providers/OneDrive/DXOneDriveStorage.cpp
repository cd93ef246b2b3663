// The retired storage: every open fails with "not supported".
#include "Dockra/Providers/OneDrive/DXOneDriveStorage.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

DXOneDriveStorage::DXOneDriveStorage(const ns::Dictionary&) {}

void DXOneDriveStorage::registerStorageFactory() {
    DXDockra::registerStorageFactory(DXStorageTypeOneDrive,
                                     [](const ns::Dictionary& options) -> DXStoragePtr { return std::make_shared<DXOneDriveStorage>(options); });
}

void DXOneDriveStorage::openWithCompletion(OpenCompletion completion) {
    if (!completion) return;
    auto self = std::static_pointer_cast<DXStorage>(shared_from_this());
    // Never inside the call: the caller may still be setting up what the completion uses.
    ns::dispatchMain([self, completion = std::move(completion)] {
        completion(self, NSError_Additions::operationNotSupportedErrorWithStorage(*self));
    });
}
