/*
 * Checks when the reachability object changes its answer, what it posts and what it logs. A probe
 * works in the background and its result arrives through the run loop, so the tests count
 * notifications in observer blocks and turn the loop with runUntil until a count is reached. One
 * test uses a real local listener; others put in their own connection and interface tests to
 * control the outcome and its timing. The remaining checks cover reading a host and port from text
 * and resetting the shared instance.
 */
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Testing/Net/LoopbackListener.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Toolkit/Additions/NYXNotificationObserver.hpp"
#include "Toolkit/NYXReachability.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using ns::testing::LoopbackListener;

class ReachabilityTests : public ns::testing::PlatformTest {};

TEST_F(ReachabilityTests, FollowsARealListenerWithOneNotificationPerChange) {
    LoopbackListener listener;
    int changes = 0, typeChanges = 0;
    ns::Id typeSender;
    NYXNotificationObserver observer;
    // The blocks write to local variables by reference, so the counters are declared before the
    // observer and outlive it.
    observer.observeNotificationName_withBlock(kReachabilityChangedNotification, [&](const ns::Notification&) { ++changes; });
    observer.observeNotificationName_withBlock(kReachabilityTypeChangedNotification,
                                               [&](const ns::Notification& note) {
                                                   ++typeChanges;
                                                   typeSender = note.object();
                                               });
    auto shared = std::make_shared<NYXReachability>(u"127.0.0.1", listener.port());
    auto& reachability = *shared;
    // Before the first probe there is no answer yet, and that counts as not available.
    EXPECT_FALSE(reachability.isInternetAvailable());

    reachability.start();
    // The assertion stops the test here on a timeout, since every later count builds on this first
    // change.
    ASSERT_TRUE(runUntil([&] { return changes == 1; }, 30));
    EXPECT_TRUE(reachability.isInternetAvailable());
    EXPECT_FALSE(reachability.isCellularAvailable());
    // The first answer changes both reachability and network type, so each notification is posted
    // once.
    EXPECT_EQ(typeChanges, 1);
    EXPECT_EQ(typeSender, ns::Id(std::static_pointer_cast<ns::Object>(shared)));

    reachability.start();  // no second notifier
    reachability.probe();  // same answer: nothing to report
    // The condition is never true, so the loop runs for the whole time given. A surplus
    // notification gets its chance to arrive before the count is checked.
    runUntil([] { return false; }, 1);
    EXPECT_EQ(changes, 1);

    // The listener must be closed before the probe, or the probe could still connect and report no
    // change.
    listener.close();
    reachability.probe();
    ASSERT_TRUE(runUntil([&] { return changes == 2; }, 30));
    EXPECT_FALSE(reachability.isInternetAvailable());
    EXPECT_FALSE(reachability.isWifiAvailable());
    EXPECT_FALSE(reachability.isCellularAvailable());
    EXPECT_EQ(typeChanges, 2);
    // Losing the connection logs exactly one line; the earlier success logged nothing. The size is
    // asserted first because the next line reads element 0.
    ASSERT_EQ(log().lines().size(), 1u);
    EXPECT_EQ(log().lines()[0], "Jemand hat das Internet kaputt gemacht!");
}

TEST_F(ReachabilityTests, ANetworkTypeChangeIsPostedWhileTheInternetStaysReachable) {
    int changes = 0, typeChanges = 0;
    NYXNotificationObserver observer;
    observer.observeNotificationName_withBlock(kReachabilityChangedNotification, [&](const ns::Notification&) { ++changes; });
    observer.observeNotificationName_withBlock(kReachabilityTypeChangedNotification, [&](const ns::Notification&) { ++typeChanges; });
    auto reachability = std::make_shared<NYXReachability>(u"host.invalid", 443);
    // Atomic, because the interface test may read it in the background while this test changes it.
    // The lambda shares ownership, so the value lives as long as the lambda does.
    auto up = std::make_shared<std::atomic<ns::NetworkInterfaceKind>>(ns::NetworkInterfaceKind::Wireless);
    reachability->setConnectionTest([](const std::string&, int) { return true; });
    // Answers yes for one kind at a time, so moving from Wireless to Cellular turns one off and
    // the other on in a single step, while the connection test goes on succeeding.
    reachability->setInterfaceTest([up](ns::NetworkInterfaceKind kind) { return kind == up->load(); });

    reachability->start();
    ASSERT_TRUE(runUntil([&] { return typeChanges == 1; }, 30));
    EXPECT_TRUE(reachability->isWifiAvailable());
    EXPECT_FALSE(reachability->isCellularAvailable());

    *up = ns::NetworkInterfaceKind::Cellular;  // from Wi-Fi to the cellular network
    reachability->probe();
    ASSERT_TRUE(runUntil([&] { return typeChanges == 2; }, 30));
    EXPECT_TRUE(reachability->isInternetAvailable());
    EXPECT_FALSE(reachability->isWifiAvailable());
    EXPECT_TRUE(reachability->isCellularAvailable());
    EXPECT_EQ(changes, 1);  // reachable all along

    reachability->probe();  // nothing changed: nothing posted
    runUntil([] { return false; }, 0.5);
    EXPECT_EQ(typeChanges, 2);
}

TEST_F(ReachabilityTests, ASlowerEarlierProbeDoesNotOverwriteALaterAnswer) {
    int changes = 0;
    NYXNotificationObserver observer;
    observer.observeNotificationName_withBlock(kReachabilityChangedNotification, [&](const ns::Notification&) { ++changes; });
    auto reachability = std::make_shared<NYXReachability>(u"host.invalid", 443);
    // Holds the first probe back until set_value(). If an assertion ends the test early,
    // destroying the promise also wakes the waiting probe, so it can't hang.
    auto release = std::make_shared<std::promise<void>>();
    // A shared_future can be copied into the lambda; a plain future can only be moved.
    auto released = release->get_future().share();
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The first probe fails, but only after the second has found the internet.
    reachability->setConnectionTest([calls, released](const std::string&, int) {
        // fetch_add returns the count before adding: the first call gets 0 and goes on to wait,
        // the second gets 1 and succeeds at once.
        if (calls->fetch_add(1) > 0) return true;
        released.wait();
        return false;
    });
    reachability->setInterfaceTest([](ns::NetworkInterfaceKind) { return false; });

    reachability->probe();
    // Waited for in real time: the run loop waits for background work, and this one is held.
    for (int i = 0; i < 3000 && calls->load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The second probe may start only when the first is inside the connection test. Otherwise the
    // second could draw the 0 and be the one that waits.
    ASSERT_EQ(calls->load(), 1);
    reachability->probe();
    ASSERT_TRUE(runUntil([&] { return changes == 1; }, 30));
    EXPECT_TRUE(reachability->isInternetAvailable());

    // Now the older probe returns its failure, after the newer success. Had it been accepted, the
    // internet would read as unavailable, `changes` would be 2 and the loss would be logged.
    release->set_value();
    runUntil([] { return false; }, 0.5);
    EXPECT_TRUE(reachability->isInternetAvailable());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(log().lines().empty());
}

TEST_F(ReachabilityTests, HostAndPortAreReadFromTheirTextForm) {
    using HostAndPort = NYXReachability::HostAndPort;
    struct Case {
        const char* text;
        std::optional<HostAndPort> read;
    };
    // Brackets are taken off an IPv6 host: "[::1]:8080" reads as "::1" and 8080. The pair 65535
    // and 65536 marks the upper edge of the port range, and nullopt means that the text is
    // refused.
    const Case cases[] = {
        {"example.com:443", HostAndPort{"example.com", 443}},
        {"127.0.0.1:9", HostAndPort{"127.0.0.1", 9}},
        {"[::1]:8080", HostAndPort{"::1", 8080}},
        {"[2001:db8::1]:65535", HostAndPort{"2001:db8::1", 65535}},
        {"example.com", std::nullopt},        // no port
        {"example.com:", std::nullopt},
        {":443", std::nullopt},               // no host
        {"[]:443", std::nullopt},
        {"::1:443", std::nullopt},            // IPv6 without brackets: where does the port begin?
        {"example.com:0", std::nullopt},      // outside 1 to 65535
        {"example.com:65536", std::nullopt},
        {"example.com:44x", std::nullopt},
        {"example.com:-1", std::nullopt},
        {"exa mple.com:443", std::nullopt},
        {"example.com/path:443", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NYXReachability::hostAndPortFromString(ns::String(c.text)), c.read);
    }
}

TEST_F(ReachabilityTests, TheSharedInstanceStartsAfreshAfterTheFixturesReset) {
    // The reference is used again after the reset, so the test relies on the instance being reset
    // in place and not replaced by another object.
    auto& shared = NYXReachability::getInstance();
    EXPECT_EQ(shared.pHostAndPort(), NYXReachability::defaultHostAndPort());
    // The replaced tests and the host are set before start(), so the first probe already uses them
    // and the answer doesn't depend on the machine's network.
    shared.setConnectionTest([](const std::string&, int) { return true; });
    shared.setInterfaceTest([](ns::NetworkInterfaceKind) { return false; });
    shared.setHost_port("127.0.0.1", 9);
    shared.start();
    ASSERT_TRUE(runUntil([&] { return shared.isInternetAvailable(); }, 30));

    // The reset has to stop the running notifier, drop the answer and bring back the default host
    // and port; the three checks below take these in turn.
    ns::SharedInstances::resetAll();
    EXPECT_FALSE(shared.isRunning());
    EXPECT_FALSE(shared.isInternetAvailable());
    EXPECT_EQ(shared.pHostAndPort(), NYXReachability::defaultHostAndPort());
}

}  // namespace
