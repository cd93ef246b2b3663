#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Toolkit/Additions/NYXNotificationObserver.hpp"
#include "Toolkit/NYXReachability.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A TCP listener on 127.0.0.1 at a free port, open until closed.
class LoopbackListener {
public:
    LoopbackListener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 8);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener() { close(); }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class ReachabilityTests : public ns::testing::PlatformTest {};

TEST_F(ReachabilityTests, FollowsARealListenerWithOneNotificationPerChange) {
    LoopbackListener listener;
    int changes = 0, typeChanges = 0;
    ns::Id typeSender;
    NYXNotificationObserver observer;
    observer.observeNotificationName_withBlock(kReachabilityChangedNotification, [&](const ns::Notification&) { ++changes; });
    observer.observeNotificationName_withBlock(kReachabilityTypeChangedNotification,
                                               [&](const ns::Notification& note) {
                                                   ++typeChanges;
                                                   typeSender = note.object();
                                               });
    auto shared = std::make_shared<NYXReachability>(u"127.0.0.1", listener.port());
    auto& reachability = *shared;
    EXPECT_FALSE(reachability.isInternetAvailable());

    reachability.start();
    ASSERT_TRUE(runUntil([&] { return changes == 1; }, 30));
    EXPECT_TRUE(reachability.isInternetAvailable());
    EXPECT_FALSE(reachability.isCellularAvailable());
    EXPECT_EQ(typeChanges, 1);
    EXPECT_EQ(typeSender, ns::Id(std::static_pointer_cast<ns::Object>(shared)));

    reachability.start();  // no second notifier
    reachability.probe();  // same answer: nothing to report
    runUntil([] { return false; }, 1);
    EXPECT_EQ(changes, 1);

    listener.close();
    reachability.probe();
    ASSERT_TRUE(runUntil([&] { return changes == 2; }, 30));
    EXPECT_FALSE(reachability.isInternetAvailable());
    EXPECT_FALSE(reachability.isWifiAvailable());
    EXPECT_FALSE(reachability.isCellularAvailable());
    EXPECT_EQ(typeChanges, 2);
    ASSERT_EQ(log().lines().size(), 1u);
    EXPECT_EQ(log().lines()[0], "Jemand hat das Internet kaputt gemacht!");
}

}  // namespace
