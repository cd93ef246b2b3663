// Registry of entity classes.
#include "Platform/Data/EntityRegistry.hpp"

#include "Platform/Data/ManagedObject.hpp"

#include <map>
#include <mutex>

namespace cd {

namespace {

// Maps class names to factories behind one mutex. Both are function-local statics, so
// registrations that run while other source files initialise their globals find them built on
// first use.
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<ns::String, EntityFactory>& factories() {
    static std::map<ns::String, EntityFactory> map;
    return map;
}
}  // namespace

bool registerEntityFactory(const ns::String& className, EntityFactory factory) {
    std::lock_guard lock(registryMutex());
    factories()[className] = std::move(factory);
    return true;
}

std::shared_ptr<ManagedObject> makeManagedObject(const ns::String& className) {
    // Copied under the lock but called after its release, so a constructor that uses the registry
    // itself does not deadlock.
    EntityFactory factory;
    {
        std::lock_guard lock(registryMutex());
        auto found = factories().find(className);
        if (found != factories().end()) factory = found->second;
    }
    return factory ? factory() : std::make_shared<ManagedObject>();
}

}  // namespace cd
