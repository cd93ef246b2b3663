// Reachability probes: a TCP connection attempt on a background queue, a
// netlink watcher of interface changes, flags and notifications on main.
#include "Toolkit/NYXReachability.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace {

const char* const cDefaultHost = "example.com";
const int cDefaultPort = 443;
const int cConnectTimeoutMs = 5000;

// One real connection attempt with a time limit.
bool connects(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int rc = connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, cConnectTimeoutMs) == 1) {
                int error = 0;
                socklen_t length = sizeof error;
                ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            }
        }
        close(fd);
    }
    freeaddrinfo(found);
    return ok;
}

// Whether an interface of that kind is up (Wi-Fi: wireless; cellular: wwan).
bool interfaceUp(bool wireless) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        std::string name = i->ifa_name;
        if (wireless) {
            struct stat info{};
            up = stat(("/sys/class/net/" + name + "/wireless").c_str(), &info) == 0;
        } else {
            up = name.rfind("wwan", 0) == 0;
        }
    }
    freeifaddrs(list);
    return up;
}

}  // namespace

struct NYXReachability::State {
    std::string host;
    int port = 0;
    std::atomic<bool> stopping{false};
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
    state_->stopping = true;
    if (watcher_.joinable()) watcher_.join();
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->owner = nullptr;
}

void NYXReachability::start() {
    if (pRunning.exchange(true)) return;
    watcher_ = std::thread([this] { watchInterfaces(); });
    probe();
}

void NYXReachability::probe() {
    auto state = state_;
    ns::DispatchQueue::global(ns::QualityOfService::Background).async([state] {
        bool ok = connects(state->host, state->port);
        bool changed;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            changed = state->lastAnswer != (ok ? 1 : 0);
            state->lastAnswer = ok ? 1 : 0;
        }
        if (!changed) return;
        bool wifi = ok && interfaceUp(true);
        bool cellular = ok && interfaceUp(false);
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

void NYXReachability::watchInterfaces() {
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return;
    }
    char buffer[8192];
    while (!state_->stopping) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) == 1 && recv(fd, buffer, sizeof buffer, 0) > 0) probe();
    }
    close(fd);
}
