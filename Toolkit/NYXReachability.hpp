// Whether the internet is reachable, and over Wi-Fi or the cellular network:
// real connection attempts to a host and port, repeated when the network
// interfaces change, reported on the main thread as three flags.
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include "Platform/Net/NetworkChangeWatcher.hpp"
#include "Platform/Net/NetworkProbe.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

inline const ns::String kReachabilityChangedNotification = u"kNetworkReachabilityChangedNotification";
inline const ns::String kReachabilityTypeChangedNotification = u"kReachabilityTypeChangedNotification";

class NYXReachability final : public ns::Object {
public:
    struct HostAndPort {
        std::string host;
        int port = 0;
        bool operator==(const HostAndPort&) const = default;
    };
    // The public web host the shared instance probes until told otherwise.
    static HostAndPort defaultHostAndPort();
    // "host:port", an IPv6 address in brackets ("[::1]:443"); nil when the
    // text is no such pair or the port lies outside 1 to 65535.
    static std::optional<HostAndPort> hostAndPortFromString(const ns::String& text);

    // The shared instance, probing the default host until setHost_port;
    // never released. Between tests the fixture's reset stops it and puts
    // the defaults back.
    static NYXReachability& getInstance();

    NYXReachability(ns::String host, int port);
    ~NYXReachability() override;
    NYXReachability(const NYXReachability&) = delete;
    NYXReachability& operator=(const NYXReachability&) = delete;

    // Starts probing and watching the interfaces once; later calls do nothing.
    void start();
    // Stops watching the interfaces and waits for the watch's thread; the
    // flags keep their last answers. The process calls it on the shared
    // instance, if one was made, before it exits.
    void stop();
    static void stopSharedInstance();
    // Probes again now (as an interface change does).
    void probe();
    // Where the probes that start from now on connect to.
    void setHost_port(const std::string& host, int port);
    HostAndPort pHostAndPort() const;

    bool isInternetAvailable() const { return pInternetAvailable.load(); }
    bool isWifiAvailable() const { return pInternetWifiAvailable.load(); }
    bool isCellularAvailable() const { return pInternetCellularAvailable.load(); }
    bool isRunning() const { return pRunning.load(); }

    void postReachabilityTypeChangedNotification();

    // Where the answers come from: the connection attempt and the interface
    // queries (the platform's by default; tests put their own in place).
    // Called on background threads.
    using ConnectionTest = std::function<bool(const std::string& host, int port)>;
    using InterfaceTest = std::function<bool(ns::NetworkInterfaceKind kind)>;
    void setConnectionTest(ConnectionTest test);
    void setInterfaceTest(InterfaceTest test);

    // Stops the watch and forgets every flag, answer still under way and
    // test hook: the shared instance as a fresh process finds it.
    void resetForTesting();

private:
    struct State;
    // On main: takes the answer of probe `number` unless a later probe's answer was taken already.
    void applyAnswer(std::uint64_t number, bool reachable, bool wifi, bool cellular);

    std::shared_ptr<State> state_;
    std::atomic<bool> pInternetAvailable{false};
    std::atomic<bool> pInternetCellularAvailable{false};
    std::atomic<bool> pInternetWifiAvailable{false};
    std::atomic<bool> pRunning{false};
    ns::NetworkChangeWatcher watcher_;
};
