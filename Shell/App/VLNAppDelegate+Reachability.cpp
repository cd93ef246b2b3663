// The launch's internet watch: which host it probes, and its start.
#include "Shell/App/VLNAppDelegate.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"

NYXReachability::HostAndPort VLNAppDelegate::pReachabilityHostAndPort() const {
    if (pReachabilityHostOverride_) return *pReachabilityHostOverride_;
    const auto setting = ns::UserDefaults::standardUserDefaults()->stringForKey(VLN_Settings_ReachabilityHost);
    if (!setting) return NYXReachability::defaultHostAndPort();
    if (auto chosen = NYXReachability::hostAndPortFromString(*setting)) return *chosen;
    ns::Log("Setting %@ = '%@' is no host:port; the default host is probed", VLN_Settings_ReachabilityHost, *setting);
    return NYXReachability::defaultHostAndPort();
}

void VLNAppDelegate::startReachability() {
    auto& reachability = NYXReachability::getInstance();
    const auto target = pReachabilityHostAndPort();
    reachability.setHost_port(target.host, target.port);
    // The probe runs on a background queue: the launch goes on at once, and
    // until the first answer the internet counts as unreachable.
    reachability.start();
}
