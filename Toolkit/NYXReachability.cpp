// Reachability: a connection attempt on a background queue, repeated when
// the platform's watcher sees the network change; flags and notifications
// on main.
#include "Toolkit/NYXReachability.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Net/NetworkProbe.hpp"

#include <cstdint>
#include <mutex>
#include <string>

namespace {

const char* const cDefaultHost = "example.com";
const int cDefaultPort = 443;
const int cConnectTimeoutMs = 5000;

bool connectsInTime(const std::string& host, int port) { return ns::hostAcceptsConnections(host, port, cConnectTimeoutMs); }

}  // namespace

struct NYXReachability::State {
    std::string host;
    int port = 0;
    std::mutex mutex;
    NYXReachability* owner = nullptr;  // cleared when the owner goes away
    ConnectionTest connectionTest = connectsInTime;
    InterfaceTest interfaceTest = ns::isNetworkInterfaceUp;
    // Probes run side by side and may answer out of order: each is numbered,
    // and only an answer newer than the last one taken counts.
    std::uint64_t probesStarted = 0;
    std::uint64_t lastAnswerTaken = 0;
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

void NYXReachability::setConnectionTest(ConnectionTest test) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->connectionTest = std::move(test);
}

void NYXReachability::setInterfaceTest(InterfaceTest test) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->interfaceTest = std::move(test);
}

void NYXReachability::start() {
    if (pRunning.exchange(true)) return;
    watcher_.start([this] { probe(); });
    probe();
}

void NYXReachability::probe() {
    auto state = state_;
    std::uint64_t number = 0;
    ConnectionTest connectionTest;
    InterfaceTest interfaceTest;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        number = ++state->probesStarted;
        connectionTest = state->connectionTest;
        interfaceTest = state->interfaceTest;
    }
    ns::DispatchQueue::global(ns::QualityOfService::Background).async([state, number, connectionTest, interfaceTest] {
        const bool ok = connectionTest(state->host, state->port);
        const bool wifi = ok && interfaceTest(ns::NetworkInterfaceKind::Wireless);
        const bool cellular = ok && interfaceTest(ns::NetworkInterfaceKind::Cellular);
        ns::dispatchMain([state, number, ok, wifi, cellular] {
            NYXReachability* owner = nullptr;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                owner = state->owner;
            }
            if (owner) owner->applyAnswer(number, ok, wifi, cellular);
        });
    });
}

void NYXReachability::applyAnswer(std::uint64_t number, bool reachable, bool wifi, bool cellular) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (number <= state_->lastAnswerTaken) return;  // a later probe has answered already
        first = state_->lastAnswerTaken == 0;
        state_->lastAnswerTaken = number;
    }
    const bool reachabilityChanged = first || pInternetAvailable != reachable;
    // The network type may change while the internet stays reachable
    // (from Wi-Fi to cellular): the type flags follow every answer.
    const bool typeChanged = pInternetWifiAvailable != wifi || pInternetCellularAvailable != cellular;
    if (!reachable && reachabilityChanged) ns::Log(u"Jemand hat das Internet kaputt gemacht!");
    pInternetAvailable = reachable;
    pInternetWifiAvailable = wifi;
    pInternetCellularAvailable = cellular;
    if (reachabilityChanged) ns::NotificationCenter::defaultCenter().postNotificationName_object(kReachabilityChangedNotification);
    if (reachabilityChanged || typeChanged) postReachabilityTypeChangedNotification();
}

void NYXReachability::postReachabilityTypeChangedNotification() {
    auto self = weak_from_this().lock();
    ns::NotificationCenter::defaultCenter().postNotificationName_object(kReachabilityTypeChangedNotification,
                                                                        self ? ns::Id(self) : ns::Id());
}
