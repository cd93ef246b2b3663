// Registry of entity classes and of value transformers.
#include "Platform/Data/EntityRegistry.hpp"

#include "Platform/Data/ManagedObject.hpp"
#include "Platform/Data/ValueTransformer.hpp"

#include <map>
#include <mutex>

namespace cd {

namespace {

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<ns::String, EntityFactory>& factories() {
    static std::map<ns::String, EntityFactory> map;
    return map;
}
std::map<ns::String, std::shared_ptr<const ValueTransformer>>& transformers() {
    static std::map<ns::String, std::shared_ptr<const ValueTransformer>> map;
    return map;
}

}  // namespace

bool registerEntityFactory(const ns::String& className, EntityFactory factory) {
    std::lock_guard lock(registryMutex());
    factories()[className] = std::move(factory);
    return true;
}

std::shared_ptr<ManagedObject> makeManagedObject(const ns::String& className) {
    EntityFactory factory;
    {
        std::lock_guard lock(registryMutex());
        auto found = factories().find(className);
        if (found != factories().end()) factory = found->second;
    }
    return factory ? factory() : std::make_shared<ManagedObject>();
}

void setValueTransformer_forName(std::shared_ptr<const ValueTransformer> transformer, const ns::String& name) {
    std::lock_guard lock(registryMutex());
    if (transformer) transformers()[name] = std::move(transformer);
    else transformers().erase(name);
}

std::shared_ptr<const ValueTransformer> valueTransformerForName(const ns::String& name) {
    std::lock_guard lock(registryMutex());
    auto found = transformers().find(name);
    return found == transformers().end() ? nullptr : found->second;
}

}  // namespace cd
