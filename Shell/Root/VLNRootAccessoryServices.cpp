/*
 * Keeps the accessory bar's registered answers in one shared slot, where callers reach them by
 * reference. An empty slot falls back to a plain object.
 */
#include "Shell/Root/VLNRootAccessoryServices.hpp"

namespace {

// A function-local static is built on first use, so registering during start-up does not depend on
// the initialisation order of other files.
std::shared_ptr<VLNRootAccessoryServices>& registered() {
    static std::shared_ptr<VLNRootAccessoryServices> services;
    return services;
}

}  // namespace

VLNRootAccessoryServices& VLNRootAccessoryServices::shared() {
    static VLNRootAccessoryServices plain;
    // The reference belongs to the slot, so fetch it anew for each use: a later setShared may
    // destroy the object behind it.
    auto& services = registered();
    return services ? *services : plain;
}

void VLNRootAccessoryServices::setShared(std::shared_ptr<VLNRootAccessoryServices> services) { registered() = std::move(services); }
