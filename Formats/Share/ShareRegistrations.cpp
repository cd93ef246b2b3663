// The registered share host and save panel provider, kept as shared
// instances so that the tests' reset drops them.
#include "Formats/Share/SavePanelProvider.hpp"
#include "Formats/Share/ShareHost.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"

namespace {

struct RegisteredShareServices {
    std::shared_ptr<ShareHost> host;
    std::shared_ptr<SavePanelProvider> savePanels;
};

}  // namespace

void ShareHost::registerHost(std::shared_ptr<ShareHost> host) {
    ns::SharedInstance<RegisteredShareServices>::get()->host = std::move(host);
}

std::shared_ptr<ShareHost> ShareHost::registeredHost() { return ns::SharedInstance<RegisteredShareServices>::get()->host; }

void SavePanelProvider::registerProvider(std::shared_ptr<SavePanelProvider> provider) {
    ns::SharedInstance<RegisteredShareServices>::get()->savePanels = std::move(provider);
}

std::shared_ptr<SavePanelProvider> SavePanelProvider::registeredProvider() {
    return ns::SharedInstance<RegisteredShareServices>::get()->savePanels;
}
