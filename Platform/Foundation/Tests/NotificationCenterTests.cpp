/*
 * Checks which observers a post reaches and when a registration ends. Listeners store what they
 * hear as text, or a block counts its calls, and the tests compare that record after posting
 * through the default center. Delivery is synchronous, so the single-threaded tests read the
 * record straight after the post, with no waiting. Registrations end in three ways here: by an
 * explicit removal, by the death of a target, or by the release of a block observer's token.
 */
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

const ns::String kDidMove = u"DXDidMoveFileNotification";
const ns::String kDidDelete = u"DXDidDeleteFileNotification";

class Listener final : public ns::Object {
public:
    // One entry per delivery: the name, a blank, then the value under the old-file key. A post
    // without that value is recorded as "DXDidMoveFileNotification (null)".
    std::vector<std::string> heard;
    // Runs after the entry is stored, so a test can change the registrations while a post is still
    // under way. Skipped when empty.
    std::function<void()> onHear;
    void fileDidMove(const ns::Notification& n) {
        heard.push_back(n.name().UTF8String() + " " + n.userInfo().objectForKey("DXDidMoveFileNotificationKeyOldFile").description().UTF8String());
        if (onHear) onHear();
    }
};

class NotificationCenterTest : public ns::testing::PlatformTest {
protected:
    ns::NotificationCenter& center = ns::NotificationCenter::defaultCenter();
};

TEST_F(NotificationCenterTest, DeliversSynchronouslyByNameAndSender) {
    auto sender = std::make_shared<ns::Object>();
    auto otherSender = std::make_shared<ns::Object>();
    auto anyName = std::make_shared<Listener>();
    auto fromSender = std::make_shared<Listener>();
    auto byValue = std::make_shared<Listener>();
    // A nullopt name matches any name, and leaving out the sender matches any sender, so this
    // listener hears all four posts below.
    center.addObserver_selector_name_object(anyName, &Listener::fileDidMove, "fileDidMove:", std::nullopt);
    center.addObserver_selector_name_object(fromSender, &Listener::fileDidMove, "fileDidMove:", kDidMove, sender);
    // The sender filter is a value here. The last post builds its own String "key", so the two
    // match by equality and not by identity.
    center.addObserver_selector_name_object(byValue, &Listener::fileDidMove, "fileDidMove:", kDidMove, ns::Id("key"));

    center.postNotificationName_object_userInfo(kDidMove, sender, {{"DXDidMoveFileNotificationKeyOldFile", "a.txt"}});
    center.postNotificationName_object_userInfo(kDidMove, otherSender, {{"DXDidMoveFileNotificationKeyOldFile", "b.txt"}});
    center.postNotificationName_object(kDidDelete, sender);
    center.postNotificationName_object(kDidMove, ns::Id(ns::String("key")));

    EXPECT_EQ(anyName->heard.size(), 4u);
    EXPECT_EQ(fromSender->heard, std::vector<std::string>{"DXDidMoveFileNotification a.txt"});
    EXPECT_EQ(byValue->heard, std::vector<std::string>{"DXDidMoveFileNotification (null)"});
}

TEST_F(NotificationCenterTest, TargetObserversAreHeldWeaklyAndSkippedWhenGone) {
    auto listener = std::make_shared<Listener>();
    std::weak_ptr<Listener> watch = listener;
    center.addObserver_selector_name_object(listener, &Listener::fileDidMove, "fileDidMove:", kDidMove);
    // This drops the last strong reference; the expired watch then proves that the center kept
    // none of its own.
    listener.reset();
    EXPECT_TRUE(watch.expired());
    center.postNotificationName_object(kDidMove);  // must not call the dead observer
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalledAgain) {
    auto first = std::make_shared<Listener>();
    auto second = std::make_shared<Listener>();
    // The first observer removes the second while the notification is on its way.
    first->onHear = [&] { center.removeObserver(second.get()); };
    // The order counts: first must be called before second for the removal to come in time. A
    // center that copied its list at the start of a post and did not check it again would still
    // call second once.
    center.addObserver_selector_name_object(first, &Listener::fileDidMove, "fileDidMove:", kDidMove);
    center.addObserver_selector_name_object(second, &Listener::fileDidMove, "fileDidMove:", kDidMove);
    center.postNotificationName_object(kDidMove);
    center.postNotificationName_object(kDidMove);
    EXPECT_EQ(first->heard.size(), 2u);
    EXPECT_TRUE(second->heard.empty());
}

TEST_F(NotificationCenterTest, BlockObserverStopsWithItsToken) {
    struct Case {
        const char* name;
        bool removeToken;  // else: drop the token
    };
    for (const Case c : {Case{"removed", true}, Case{"released", false}}) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        // The token keeps the block registered. In the "released" pass nothing calls
        // removeObserver, so the reset alone must end the registration and leave the count at 1.
        ns::ObjectPtr token = center.addObserverForName_object_usingBlock(kDidDelete, nullptr, [&](const ns::Notification&) { ++calls; });
        center.postNotificationName_object(kDidDelete);
        if (c.removeToken) center.removeObserver(token);
        token.reset();
        center.postNotificationName_object(kDidDelete);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(NotificationCenterTest, RemoveObserverByNameKeepsTheOtherRegistrations) {
    auto listener = std::make_shared<Listener>();
    center.addObserver_selector_name_object(listener, &Listener::fileDidMove, "fileDidMove:", kDidMove);
    center.addObserver_selector_name_object(listener, &Listener::fileDidMove, "fileDidMove:", kDidDelete);
    center.removeObserver_name_object(listener.get(), kDidMove);
    center.postNotificationName_object(kDidMove);
    center.postNotificationName_object(kDidDelete);
    EXPECT_EQ(listener->heard, std::vector<std::string>{"DXDidDeleteFileNotification (null)"});
}

TEST_F(NotificationCenterTest, RegistrationAndPostingFromManyThreadsIsSafe) {
    // Atomic because a block runs on the posting thread, and one thread's post can reach another's
    // block. 4 threads with 50 rounds make 200 posts; overlapping registrations can only raise the
    // count.
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                auto token = center.addObserverForName_object_usingBlock(kDidMove, nullptr, [&](const ns::Notification&) { ++calls; });
                center.postNotificationName_object(kDidMove);
                center.removeObserver(token);
            }
        });
    }
    // The blocks refer to the counter on this stack frame, so the threads must end before it is
    // read or destroyed.
    for (auto& thread : threads) thread.join();
    // Each post reaches at least its own thread's observer.
    EXPECT_GE(calls.load(), 200);
}

}  // namespace
