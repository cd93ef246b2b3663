// Reachability: a connection attempt on a background queue, repeated when
// the platform's watcher sees the network change; flags and notifications
// on main.
#include "Toolkit/NYXReachability.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Net/NetworkProbe.hpp"

#include <mutex>
#include <string>

namespace {

const char* const cDefaultHost = "example.com";
const int cDefaultPort = 443;
const int cConnectTimeoutMs = 5000;

}  // namespace

struct NYXReachability::State {
    std::string host;
    int port = 0;
    std::mutex mutex;
    int lastAnswer = -1;  // -1 unknown, 0 unreachable, 1 reachable
    NYXReachability* owner = nullptr;  // cleared when the owner goes away
};

NYXReachability& NYXReachability::getInstance() {
    static auto* instance = new std::shared_ptr<NYXReachability>(
        std::make_shared<NYXReachability>(cDefaultHost, cDefaultPort));
    return **instance;
}

NYXReachability::NYXReachability(ns::String host, int port) : state_(std::make_shared<State>()) {
    state_->host = host.UTF8String();
    state_->port = port;
    state_->owner = this;
}

NYXReachability::~NYXReachability() {
    watcher_.stop();
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->owner = nullptr;
}

void NYXReachability::start() {
    if (pRunning.exchange(true)) return;
    watcher_.start([this] { probe(); });
    probe();
}

void NYXReachability::probe() {
    auto state = state_;
    ns::DispatchQueue::global(ns::QualityOfService::Background).async([state] {
        bool ok = ns::hostAcceptsConnections(state->host, state->port, cConnectTimeoutMs);
        bool changed;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            changed = state->lastAnswer != (ok ? 1 : 0);
            state->lastAnswer = ok ? 1 : 0;
        }
        if (!changed) return;
        bool wifi = ok && ns::isNetworkInterfaceUp(ns::NetworkInterfaceKind::Wireless);
        bool cellular = ok && ns::isNetworkInterfaceUp(ns::NetworkInterfaceKind::Cellular);
        ns::dispatchMain([state, ok, wifi, cellular] {
            NYXReachability* owner = nullptr;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                owner = state->owner;
            }
            if (!owner) return;
            if (ok) {
                owner->pInternetAvailable = true;
                owner->pInternetCellularAvailable = cellular;
                owner->pInternetWifiAvailable = wifi;
            } else {
                ns::Log(u"Jemand hat das Internet kaputt gemacht!");
                owner->pInternetAvailable = false;
                owner->pInternetCellularAvailable = false;
                owner->pInternetWifiAvailable = false;
            }
            ns::NotificationCenter::defaultCenter().postNotificationName_object(kReachabilityChangedNotification);
            owner->postReachabilityTypeChangedNotification();
        });
    });
}

void NYXReachability::postReachabilityTypeChangedNotification() {
    auto self = weak_from_this().lock();
    ns::NotificationCenter::defaultCenter().postNotificationName_object(kReachabilityTypeChangedNotification,
                                                                        self ? ns::Id(self) : ns::Id());
}
