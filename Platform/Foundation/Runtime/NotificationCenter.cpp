/*
 * Registrations sit in one mutex-guarded list, and posting copies the matching ones out before
 * calling a handler, so handlers run without the lock and may themselves post, add or remove. An
 * entry holds its target or token weakly: removal sets an atomic flag that a delivery in progress
 * checks, and a dead owner is noticed at the next post. Entries taken off the list stay in local
 * vectors until the lock is dropped, so that destroying a handler, with whatever it captured,
 * cannot call back into a locked centre.
 */
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"

#include <algorithm>
#include <atomic>

namespace ns {

namespace {
// Carries no data: the registration only watches whether the token is still alive, and its address
// serves as the identity for removal.
class ObserverToken final : public Object {
public:
    String className() const override { return u"__NSObserver"; }
};

// A sender filter: objects match by identity, other values by equality.
// The filter does not keep an object sender alive.
struct SenderFilter {
    bool any = true;
    const Object* identity = nullptr;
    std::weak_ptr<Object> object;
    Id value;

    explicit SenderFilter(const Id& sender) {
        if (sender.isNil()) return;
        any = false;
        if (auto o = sender.object()) {
            identity = o.get();
            object = o;
        } else {
            value = sender;
        }
    }
    bool matches(const Id& sender) const {
        if (any) return true;
        if (identity) {
            auto o = sender.object();
            // The expired() test guards against address reuse: a new object may be allocated where
            // the old sender was, and would otherwise match by its pointer.
            return o && o.get() == identity && !object.expired();
        }
        return value.isEqual(sender);
    }
    // Compares two filters rather than a filter with a sender, so removing for sender A leaves a
    // registration for every sender in place.
    bool sameAs(const SenderFilter& other) const {
        return any == other.any && identity == other.identity && value.isEqual(other.value);
    }
};
}  // namespace

struct NotificationCenter::Entry {
    const Object* identity;        // the target, or the token
    std::weak_ptr<Object> owner;   // liveness of the target or the token
    String selector;
    std::optional<String> name;
    SenderFilter sender;
    NotificationBlock handler;
    std::atomic<bool> removed{false};

    Entry(const ObjectPtr& o, String s, std::optional<String> n, const Id& object, NotificationBlock h)
        : identity(o.get()), owner(o), selector(std::move(s)), name(std::move(n)), sender(object), handler(std::move(h)) {}
};

NotificationCenter& NotificationCenter::defaultCenter() {
    // Permanent, so a reference handed to a worker stays good; tests clear it instead.
    static NotificationCenter* center = [] {
        auto* c = new NotificationCenter();
        SharedInstances::addResetHook([c] { c->removeAllObservers(); });
        return c;
    }();
    return *center;
}

void NotificationCenter::addEntry(const ObjectPtr& observer, const String& selector, const std::optional<String>& name,
                                  const Id& object, NotificationBlock handler) {
    auto entry = std::make_shared<Entry>(observer, selector, name, object, std::move(handler));
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

ObjectPtr NotificationCenter::addObserverForName_object_usingBlock(const std::optional<String>& name, const Id& object,
                                                                   NotificationBlock block) {
    auto token = std::make_shared<ObserverToken>();
    addEntry(token, u"block", name, object, std::move(block));
    return token;
}

void NotificationCenter::removeObserver(const Object* observerOrToken) {
    removeObserver_name_object(observerOrToken, std::nullopt, Id());
}

void NotificationCenter::removeObserver_name_object(const Object* observer, const std::optional<String>& name,
                                                    const Id& object) {
    SenderFilter sender(object);
    std::vector<std::shared_ptr<Entry>> removed;
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& entry) {
        // The name must be the registered one: removing name X keeps an entry registered for every
        // name, while giving no name drops both.
        bool match = entry->identity == observer && (!name || entry->name == name) && (sender.any || entry->sender.sameAs(sender));
        if (match) {
            entry->removed.store(true);  // a delivery in progress skips it from now on
            removed.push_back(entry);
        }
        return match;
    });
}

void NotificationCenter::removeAllObservers() {
    std::vector<std::shared_ptr<Entry>> removed;
    std::lock_guard lock(mutex_);
    for (auto& entry : entries_) entry->removed.store(true);
    removed.swap(entries_);
}

void NotificationCenter::postNotification(const Notification& notification) {
    std::vector<std::shared_ptr<Entry>> matching;
    std::vector<std::shared_ptr<Entry>> gone;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const std::shared_ptr<Entry>& entry) {
            if (!entry->owner.expired()) return false;
            entry->removed.store(true);
            gone.push_back(entry);
            return true;
        });
        for (auto& entry : entries_)
            if ((!entry->name || *entry->name == notification.name()) && entry->sender.matches(notification.object()))
                matching.push_back(entry);
    }
    for (auto& entry : matching) {
        // The flag is read just before each call: if the first of two matching handlers removes
        // the second, the second is not called, though it is in the copy. An observer added by a
        // handler is not in the copy and first hears the next post.
        if (entry->removed.load()) continue;
        auto owner = entry->owner.lock();  // keeps the observer (or token) alive through its call
        if (!owner) continue;
        if (entry->handler) entry->handler(notification);
    }
}

}  // namespace ns
