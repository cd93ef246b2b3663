#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Testing/Net/LoopbackListener.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Toolkit/Additions/NYXNotificationObserver.hpp"
#include "Toolkit/NYXReachability.hpp"

#include <gtest/gtest.h>

namespace {

using ns::testing::LoopbackListener;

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
