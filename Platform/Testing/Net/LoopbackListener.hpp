// A bare TCP listener on 127.0.0.1 at a free port that accepts nothing
// itself: connection attempts succeed while it is open and fail once it is
// closed. Tests of reachability probe it, and count the connections made.
#pragma once

namespace ns::testing {

class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    void close();
    int port() const { return port_; }
    // Takes and closes the connections waiting to be accepted, without
    // blocking; how many there were. A connection counts even when its
    // client has hung up already.
    int acceptWaitingConnections();

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace ns::testing
