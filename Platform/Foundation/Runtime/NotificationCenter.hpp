// Notifications: a name, the sender (object) and user info, delivered
// synchronously on the posting thread to every matching observer, in the
// order they registered.
//
// Observers are either a target with a selector (held weakly; skipped and
// forgotten once gone) or a block with a token. The centre holds a block
// observer only as long as its token lives, so an owner that keeps the token
// in a field stops the block by going away.
//
// Example:
//   center.addObserver_selector_name_object(self, &VLNTextPage::keyboardWillShow, "keyboardWillShow:",
//                                           ui::KeyboardWillShowNotification);
//   pToken = center.addObserverForName_object_usingBlock(cAppSettingChanged, nullptr, [](const ns::Notification& n) { … });
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Id.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ns {

class Notification {
public:
    Notification(String name, Id object = {}, Dictionary userInfo = {})
        : name_(std::move(name)), object_(std::move(object)), userInfo_(std::move(userInfo)) {}
    const String& name() const { return name_; }
    const Id& object() const { return object_; }
    const Dictionary& userInfo() const { return userInfo_; }

private:
    String name_;
    Id object_;
    Dictionary userInfo_;
};

using NotificationBlock = Block<void(const Notification&)>;

class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();
    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // A target observer: calls observer->*method(notification) for notifications
    // of `name` (every name when none) from `object` (every sender when nil).
    template <class T>
    void addObserver_selector_name_object(const std::shared_ptr<T>& observer, void (T::*method)(const Notification&),
                                          const String& selector, const std::optional<String>& name,
                                          const Id& object = {}) {
        std::weak_ptr<T> weak = observer;
        addEntry(observer, selector, name, object, [weak, method](const Notification& notification) {
            if (auto strong = weak.lock()) ((*strong).*method)(notification);
        });
    }
    // A block observer; it is called until the token is removed or released.
    [[nodiscard]] ObjectPtr addObserverForName_object_usingBlock(const std::optional<String>& name, const Id& object,
                                                                 NotificationBlock block);

    // Removes every registration of a target observer, or the block of a token.
    void removeObserver(const Object* observerOrToken);
    void removeObserver(const ObjectPtr& observerOrToken) { removeObserver(observerOrToken.get()); }
    // Removes the registrations for this name (all names when none) and sender (all when nil).
    void removeObserver_name_object(const Object* observer, const std::optional<String>& name, const Id& object = {});

    void postNotification(const Notification& notification);
    void postNotificationName_object_userInfo(const String& name, const Id& object = {}, const Dictionary& userInfo = {}) {
        postNotification(Notification(name, object, userInfo));
    }
    void postNotificationName_object(const String& name, const Id& object = {}) {
        postNotification(Notification(name, object));
    }

    // Forgets every observer (the default centre does so between tests).
    void removeAllObservers();

    struct Entry;

private:
    void addEntry(const ObjectPtr& observer, const String& selector, const std::optional<String>& name, const Id& object,
                  NotificationBlock handler);

    std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace ns
