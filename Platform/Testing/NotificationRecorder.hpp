// Records, for as long as it lives, the notifications of the default centre
// with the given names (every name when none) from a sender (every sender
// when nil), in the order they were posted.
//
// Example:
//   ns::testing::NotificationRecorder notes({cDidSave}, ns::Id(document));
//   … EXPECT_EQ(notes.names(), std::vector<std::string>{"cDidSave"});
#pragma once

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"

#include <string>
#include <vector>

namespace ns::testing {

class NotificationRecorder {
public:
    explicit NotificationRecorder(const std::vector<String>& names = {}, const Id& object = {});
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    const std::vector<Notification>& notifications() const { return notifications_; }
    // The names of the recorded notifications, in order.
    std::vector<std::string> names() const;
    bool contains(const String& name) const;
    bool empty() const { return notifications_.empty(); }
    void clear() { notifications_.clear(); }

private:
    std::vector<Notification> notifications_;
    std::vector<ObjectPtr> tokens_;
};

}  // namespace ns::testing
