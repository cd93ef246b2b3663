// A listening socket bound to 127.0.0.1, port chosen by the kernel.
#include "Platform/Testing/Net/LoopbackListener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ns::testing {

LoopbackListener::LoopbackListener() {
    // Non-blocking mode is what lets acceptWaitingConnections end: with nobody waiting, accept4
    // fails at once instead of blocking.
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 8);
    socklen_t length = sizeof address;
    // The address was bound with port 0, so the port the kernel picked has to be read back.
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() { close(); }

int LoopbackListener::acceptWaitingConnections() {
    int accepted = 0;
    if (fd_ < 0) return accepted;
    for (int connection; (connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++accepted) ::close(connection);
    return accepted;
}

void LoopbackListener::close() {
    if (fd_ >= 0) ::close(fd_);
    // The mark makes a second close harmless, as when the destructor follows an explicit call, and
    // makes later accepts return 0.
    fd_ = -1;
}

}  // namespace ns::testing
