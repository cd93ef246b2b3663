// The registered page services, or the plain answers of the base class.
#include "Editor/Pages/VLNPageServices.hpp"

namespace {

std::shared_ptr<VLNPageServices>& registered() {
    static std::shared_ptr<VLNPageServices> services;
    return services;
}

}  // namespace

VLNPageServices& VLNPageServicesRegistry::shared() {
    static VLNPageServices plain;
    auto& services = registered();
    return services ? *services : plain;
}

void VLNPageServicesRegistry::setShared(std::shared_ptr<VLNPageServices> services) { registered() = std::move(services); }
