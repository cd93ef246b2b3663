// Entity classes register themselves so that objects of their entity (by
// class name) are created with their C++ type, whether inserted or fetched.
//
// Example:
//   class VLNPage final : public cd::ManagedObject { … CD_ENTITY(VLNPage); };
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <functional>
#include <memory>

namespace cd {

class ManagedObject;

using EntityFactory = std::function<std::shared_ptr<ManagedObject>()>;

bool registerEntityFactory(const ns::String& className, EntityFactory factory);
template <class T> bool registerEntityClass(const char* className) {
    return registerEntityFactory(ns::String(className), [] { return std::make_shared<T>(); });
}
// An object of the registered class, or a plain ManagedObject.
std::shared_ptr<ManagedObject> makeManagedObject(const ns::String& className);

}  // namespace cd

#define CD_ENTITY(Class) static inline const bool cd_registered_ = ::cd::registerEntityClass<Class>(#Class)
