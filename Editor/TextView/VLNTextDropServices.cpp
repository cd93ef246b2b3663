/*
 * Default keyboard handling for drops, and the slot holding its replacement. Callers ask shared()
 * each time, so a later setShared takes effect at once.
 */
#include "Editor/TextView/VLNTextDropServices.hpp"

#include "Editor/TextView/VLNTextView.hpp"

void VLNTextDropServices::closeKeyboard(VLNTextView& view) {
    if (view.isFirstResponder()) view.resignFirstResponder();
}

void VLNTextDropServices::beginEditingOfPageWithTextView(VLNTextView& view) { view.becomeFirstResponder(); }

namespace VLNTextDropServicesRegistry {

namespace {
std::shared_ptr<VLNTextDropServices>& registered() {
    static std::shared_ptr<VLNTextDropServices> services;
    return services;
}
}  // namespace

VLNTextDropServices& shared() {
    static VLNTextDropServices base;
    auto& services = registered();
    // The reference does not own the object: setShared may destroy a replaced implementation, so
    // don't keep it.
    return services ? *services : base;
}

void setShared(std::shared_ptr<VLNTextDropServices> services) { registered() = std::move(services); }

}  // namespace VLNTextDropServicesRegistry
