// Reachability: a connection attempt on a background queue, repeated when
// the platform's watcher sees the network change; flags and notifications
// on main.
#include "Toolkit/NYXReachability.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Net/NetworkProbe.hpp"

#include <charconv>
#include <cstdint>
#include <mutex>
#include <string>

namespace {

const char* const cDefaultHost = "example.com";
const int cDefaultPort = 443;
const int cConnectTimeoutMs = 5000;

// Fixes the timeout so that the platform's call fits the two-argument ConnectionTest.
bool connectsInTime(const std::string& host, int port) { return ns::hostAcceptsConnections(host, port, cConnectTimeoutMs); }

}  // namespace

// Shared by the object and its running probes, so a probe that outlasts the object still finds
// valid memory. The mutex guards all the other fields.
struct NYXReachability::State {
    HostAndPort target;
    std::mutex mutex;
    NYXReachability* owner = nullptr;  // cleared when the owner goes away
    ConnectionTest connectionTest = connectsInTime;
    InterfaceTest interfaceTest = ns::isNetworkInterfaceUp;
    // Probes run side by side and may answer out of order: each is numbered,
    // and only an answer newer than the last one taken counts.
    std::uint64_t probesStarted = 0;
    std::uint64_t lastAnswerTaken = 0;
    bool answered = false;  // an answer was taken since the start (or the last reset)
};

NYXReachability::HostAndPort NYXReachability::defaultHostAndPort() { return {cDefaultHost, cDefaultPort}; }

// Splits at the last colon: "[::1]:443" gives host "::1" and port 443, while "::1:443" is refused.
std::optional<NYXReachability::HostAndPort> NYXReachability::hostAndPortFromString(const ns::String& text) {
    const std::string value = text.UTF8String();
    const auto colon = value.rfind(':');
    // Refuses a text without a colon and one with nothing after it.
    if (colon == std::string::npos || colon + 1 == value.size()) return std::nullopt;
    std::string host = value.substr(0, colon);
    // The size test keeps front() and back() off an empty string. "[]" passes here and is refused
    // below as an empty host.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return std::nullopt;  // an IPv6 address without brackets cannot be told from its port
    }
    if (host.empty() || host.find_first_of(" \t\r\n[]/") != std::string::npos) return std::nullopt;
    int port = 0;
    const char* first = value.data() + colon + 1;
    const char* last = value.data() + value.size();
    auto [end, problem] = std::from_chars(first, last, port);
    // Parsing stops at the first non-digit, so "80x" fails on the end check. A number too large
    // for int reports an error, and "-1" parses but falls out of range.
    if (problem != std::errc() || end != last || port < 1 || port > 65535) return std::nullopt;
    return HostAndPort{host, port};
}

namespace {
// Lets stopSharedInstance find the instance without creating it; null until getInstance has run.
std::atomic<NYXReachability*> gSharedReachability{nullptr};
}  // namespace

NYXReachability& NYXReachability::getInstance() {
    static auto* instance = [] {
        // Held by a shared_ptr so that weak_from_this works, and never deleted, so no destructor
        // runs for it at exit.
        auto* made = new std::shared_ptr<NYXReachability>(std::make_shared<NYXReachability>(cDefaultHost, cDefaultPort));
        ns::SharedInstances::addResetHook([made] { (*made)->resetForTesting(); });
        gSharedReachability = made->get();
        return made;
    }();
    return **instance;
}

NYXReachability::NYXReachability(ns::String host, int port) : state_(std::make_shared<State>()) {
    state_->target = {host.UTF8String(), port};
    state_->owner = this;
}

// The watcher stops first because its callback uses this object. Clearing the owner then makes
// late answers drop out. Release the object on the main thread, where answers use the owner after
// letting go of the lock.
NYXReachability::~NYXReachability() {
    watcher_.stop();
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->owner = nullptr;
}

// Applies to probes started afterwards; those under way keep the copy they took.
void NYXReachability::setConnectionTest(ConnectionTest test) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->connectionTest = std::move(test);
}

void NYXReachability::setInterfaceTest(InterfaceTest test) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->interfaceTest = std::move(test);
}

void NYXReachability::setHost_port(const std::string& host, int port) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->target = {host, port};
}

NYXReachability::HostAndPort NYXReachability::pHostAndPort() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->target;
}

// Running probes are not waited for. With 3 started and 1 answered, the last answer taken becomes
// 3, so 2 and 3 are ignored and probe 4 is the next to count.
void NYXReachability::resetForTesting() {
    watcher_.stop();
    pRunning = false;
    pInternetAvailable = false;
    pInternetWifiAvailable = false;
    pInternetCellularAvailable = false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->target = defaultHostAndPort();
    state_->connectionTest = connectsInTime;
    state_->interfaceTest = ns::isNetworkInterfaceUp;
    // Probes still under way answer into the void.
    state_->lastAnswerTaken = state_->probesStarted;
    state_->answered = false;
}

// Ends the watch only: a probe already under way still delivers its answer. start() may be called
// again afterwards.
void NYXReachability::stop() {
    watcher_.stop();
    pRunning = false;
}

void NYXReachability::stopSharedInstance() {
    if (NYXReachability* shared = gSharedReachability.load()) shared->stop();
}

void NYXReachability::start() {
    // The exchange lets just one of several simultaneous callers go on.
    if (pRunning.exchange(true)) return;
    watcher_.start([this] { probe(); });
    // Gives a first answer without waiting for an interface to change.
    probe();
}

void NYXReachability::probe() {
    // The blocks below capture this pointer and not the object, which may be gone by the time they
    // run.
    auto state = state_;
    std::uint64_t number = 0;
    HostAndPort target;
    ConnectionTest connectionTest;
    InterfaceTest interfaceTest;
    {
        // Number and target are taken under one lock, so a higher number can't carry an older
        // target.
        std::lock_guard<std::mutex> lock(state->mutex);
        number = ++state->probesStarted;
        target = state->target;
        connectionTest = state->connectionTest;
        interfaceTest = state->interfaceTest;
    }
    ns::DispatchQueue::global(ns::QualityOfService::Background).async([state, number, target, connectionTest, interfaceTest] {
        // Runs without the lock, as an attempt may last until its timeout and would block setters
        // and answers meanwhile.
        const bool ok = connectionTest(target.host, target.port);
        // An interface that is up counts only if the connection succeeded, so both type flags are
        // false while offline.
        const bool wifi = ok && interfaceTest(ns::NetworkInterfaceKind::Wireless);
        const bool cellular = ok && interfaceTest(ns::NetworkInterfaceKind::Cellular);
        ns::dispatchMain([state, number, ok, wifi, cellular] {
            NYXReachability* owner = nullptr;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                owner = state->owner;
            }
            // Called after the lock is released, since applyAnswer takes the same non-recursive
            // mutex.
            if (owner) owner->applyAnswer(number, ok, wifi, cellular);
        });
    });
}

void NYXReachability::applyAnswer(std::uint64_t number, bool reachable, bool wifi, bool cellular) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // If probe 2 answers before probe 1, the last answer taken is 2 and the answer of 1 is
        // dropped.
        if (number <= state_->lastAnswerTaken) return;  // a later probe has answered already
        // The flags start as false, so a first answer of "unreachable" would look like no change;
        // this makes it count as one.
        first = !state_->answered;
        state_->answered = true;
        state_->lastAnswerTaken = number;
    }
    const bool reachabilityChanged = first || pInternetAvailable != reachable;
    // The network type may change while the internet stays reachable
    // (from Wi-Fi to cellular): the type flags follow every answer.
    const bool typeChanged = pInternetWifiAvailable != wifi || pInternetCellularAvailable != cellular;
    if (!reachable && reachabilityChanged) ns::Log(u"Jemand hat das Internet kaputt gemacht!");
    // The flags are stored before anything is posted, so observers that ask back read the new
    // state.
    pInternetAvailable = reachable;
    pInternetWifiAvailable = wifi;
    pInternetCellularAvailable = cellular;
    if (reachabilityChanged) ns::NotificationCenter::defaultCenter().postNotificationName_object(kReachabilityChangedNotification);
    // Going from Wi-Fi to cellular while online posts only this one; a change of reachability
    // posts both.
    if (reachabilityChanged || typeChanged) postReachabilityTypeChangedNotification();
}

void NYXReachability::postReachabilityTypeChangedNotification() {
    // Unlike shared_from_this, this doesn't throw for an instance outside a shared_ptr; the
    // notification then carries an empty object.
    auto self = weak_from_this().lock();
    ns::NotificationCenter::defaultCenter().postNotificationName_object(kReachabilityTypeChangedNotification,
                                                                        self ? ns::Id(self) : ns::Id());
}
