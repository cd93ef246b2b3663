// The registered open-URL service, or the headless one.
#include "Platform/UI/OpenURLService.hpp"

#include "Platform/Foundation/Values/Log.hpp"

namespace ui {

namespace {

// Returns a reference to the holder itself, so setShared() can replace what it holds.
std::shared_ptr<OpenURLService>& registered() {
    static std::shared_ptr<OpenURLService> service = std::make_shared<OpenURLService>();
    return service;
}

}  // namespace

// The reference lasts only while the service stays registered or is owned elsewhere.
OpenURLService& OpenURLService::shared() { return *registered(); }

void OpenURLService::setShared(std::shared_ptr<OpenURLService> service) {
    registered() = service ? std::move(service) : std::make_shared<OpenURLService>();
}

// An address without a scheme is refused. Stored schemes are lower-cased too, so MAILTO matches an
// added Mailto.
bool OpenURLService::canOpenURL(const ns::URL& url) const {
    const auto scheme = url.scheme();
    return scheme && schemes_.count(scheme->lowercaseString()) > 0;
}

bool OpenURLService::openURL(const ns::URLPtr& url) {
    // Asks the virtual canOpenURL(), so an override there also decides here.
    if (!url || !canOpenURL(*url)) return false;
    opened_.push_back(url->absoluteString());
    ns::Log("Opened in another app: %@", ns::Id(url->absoluteString()));
    return true;
}

void OpenURLService::addOpenableScheme(const ns::String& scheme) { schemes_.insert(scheme.lowercaseString()); }

}  // namespace ui
