// Connection attempts over sockets and interface listings over getifaddrs.
#include "Platform/Net/NetworkProbe.hpp"

#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ns {

// Answers two questions about the network by asking the system afresh, with no state kept between
// calls. The connection test resolves the host and tries its addresses in turn until one connects;
// the interface test walks the interface list until one matches. Either gives false when its list
// cannot be obtained.
bool hostAcceptsConnections(const std::string& host, int port, int timeoutMilliseconds) {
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
            if (poll(&p, 1, timeoutMilliseconds) == 1) {
                int error = 0;
                socklen_t length = sizeof error;
                // An attempt that has ended makes the socket writable whether it connected or
                // failed, so SO_ERROR has to tell the two apart: 0 means connected.
                ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            }
        }
        close(fd);
    }
    freeaddrinfo(found);
    return ok;
}

bool isNetworkInterfaceUp(NetworkInterfaceKind kind) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        std::string name = i->ifa_name;
        if (kind == NetworkInterfaceKind::Wireless) {
            struct stat info{};
            up = stat(("/sys/class/net/" + name + "/wireless").c_str(), &info) == 0;
        } else {
            // A prefix test: "wwan0" matches, "xwwan0" does not.
            up = name.rfind("wwan", 0) == 0;
        }
    }
    freeifaddrs(list);
    return up;
}

}  // namespace ns
