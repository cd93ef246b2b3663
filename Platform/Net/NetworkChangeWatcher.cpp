// Network changes from a netlink route socket (links, IPv4 and IPv6 addresses).
#include "Platform/Net/NetworkChangeWatcher.hpp"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ns {

namespace {
// How often the thread looks at its stop flag while nothing happens.
const int cStopCheckMilliseconds = 200;
}  // namespace

NetworkChangeWatcher::~NetworkChangeWatcher() { stop(); }

void NetworkChangeWatcher::start(Block<void()> changed) {
    if (thread_.joinable()) return;
    changed_ = std::move(changed);
    stopping_ = false;
    thread_ = std::thread([this] { watch(); });
}

void NetworkChangeWatcher::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

void NetworkChangeWatcher::watch() {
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
    while (!stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, cStopCheckMilliseconds) == 1 && recv(fd, buffer, sizeof buffer, 0) > 0 && changed_) changed_();
    }
    close(fd);
}

}  // namespace ns
