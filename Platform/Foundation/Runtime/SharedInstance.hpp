// Singletons ("sharedManager", "getInstance") with a reset for tests: the
// instance is made on first use and dropped by reset(); the test fixture calls
// SharedInstances::resetAll() so every test starts without leftovers.
//
// Example:
//   std::shared_ptr<VLNThemeManager> VLNThemeManager::sharedManager() {
//       return ns::SharedInstance<VLNThemeManager>::get();
//   }
#pragma once

#include "Platform/Foundation/Values/Block.hpp"

#include <memory>
#include <mutex>

namespace ns {

class SharedInstances {
public:
    // Runs at every resetAll(), in registration order. Permanent objects (the
    // run loop, the default notification centre) clear themselves here.
    static void addResetHook(Block<void()> hook);
    static void resetAll();
};

template <class T>
class SharedInstance {
public:
    // The instance, made with `T()` on first use (or after a reset). Thread-safe.
    static std::shared_ptr<T> get() {
        std::lock_guard lock(mutex_);
        if (!instance_) {
            registerOnce();
            instance_ = std::make_shared<T>();
        }
        return instance_;
    }
    // Tests install a fake instance; null drops the current one.
    static void set(std::shared_ptr<T> instance) {
        std::shared_ptr<T> previous;
        std::lock_guard lock(mutex_);
        registerOnce();
        previous = std::move(instance_);
        instance_ = std::move(instance);
    }
    static void reset() { set(nullptr); }

private:
    static void registerOnce() {
        if (registered_) return;
        registered_ = true;
        SharedInstances::addResetHook([] { reset(); });
    }
    // Holders of an old instance keep it; the next get() makes a new one.
    static inline std::recursive_mutex mutex_;
    static inline std::shared_ptr<T> instance_;
    static inline bool registered_ = false;
};

}  // namespace ns
