// Questions about the machine's network that reachability asks: can a host
// be reached at a port, and is a wireless or cellular interface up.
#pragma once

#include <string>

namespace ns {

// One real TCP connection attempt, bounded by `timeoutMilliseconds`; true
// when it connected. Blocks the calling thread: call it off the main thread.
bool hostAcceptsConnections(const std::string& host, int port, int timeoutMilliseconds);

enum class NetworkInterfaceKind {
    Wireless,  // an interface the kernel lists as wireless
    Cellular,  // a "wwan" interface
};

// Whether an interface of that kind, other than loopback, is up.
bool isNetworkInterfaceUp(NetworkInterfaceKind kind);

}  // namespace ns
