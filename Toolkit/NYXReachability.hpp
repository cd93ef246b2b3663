// Whether the internet is reachable, and over Wi-Fi or the cellular network:
// real connection attempts to a host and port, repeated when the network
// interfaces change, reported on the main thread as three flags.
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include "Platform/Net/NetworkChangeWatcher.hpp"

#include <atomic>
#include <memory>

inline const ns::String kReachabilityChangedNotification = u"kNetworkReachabilityChangedNotification";
inline const ns::String kReachabilityTypeChangedNotification = u"kReachabilityTypeChangedNotification";

class NYXReachability final : public ns::Object {
public:
    // The shared instance, probing the default host; never released.
    static NYXReachability& getInstance();

    NYXReachability(ns::String host, int port);
    ~NYXReachability() override;
    NYXReachability(const NYXReachability&) = delete;
    NYXReachability& operator=(const NYXReachability&) = delete;

    // Starts probing and watching the interfaces once; later calls do nothing.
    void start();
    // Probes again now (as an interface change does).
    void probe();

    bool isInternetAvailable() const { return pInternetAvailable.load(); }
    bool isWifiAvailable() const { return pInternetWifiAvailable.load(); }
    bool isCellularAvailable() const { return pInternetCellularAvailable.load(); }
    bool isRunning() const { return pRunning.load(); }

    void postReachabilityTypeChangedNotification();

private:
    struct State;
    void reachable();
    void unreachable();

    std::shared_ptr<State> state_;
    std::atomic<bool> pInternetAvailable{false};
    std::atomic<bool> pInternetCellularAvailable{false};
    std::atomic<bool> pInternetWifiAvailable{false};
    std::atomic<bool> pRunning{false};
    ns::NetworkChangeWatcher watcher_;
};
