// What every storage request shares: the main-queue delivery of its result
// and the fallback error of a failed step.
#include "Dockra/Core/DXStorage.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

ns::ErrorPtr DXStorageRequest::validateError_withNewErrorMessage(const ns::ErrorPtr& error, const ns::String& message) {
    return error ? error : NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown, message);
}

void DXStorageRequest::deliverOnMainQueue(const ns::Id& output, const ns::ErrorPtr& error, Completion completion,
                                          ns::Block<bool()> stillWanted) {
    if (!completion || (stillWanted && !stillWanted())) return;
    auto self = std::static_pointer_cast<DXStorageRequest>(shared_from_this());
    ns::dispatchMain([self, output, error, completion = std::move(completion), stillWanted = std::move(stillWanted)] {
        if (!stillWanted || stillWanted()) completion(self, output, error);
    });
}
