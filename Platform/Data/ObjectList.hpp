// An ordered list of managed objects without repeats, for the context's
// change lists and to-many relationships being edited: adding, finding and
// removing an object cost the same however long the list is, so a bulk
// insert or delete of n objects costs n steps, not n². A removed object
// leaves a hole that is closed, all at once, when the list is next read.
//
// Example:
//   cd::ObjectList pending;
//   pending.add(a); pending.add(b); pending.add(a);  // a, b
//   pending.remove(a.get());                          // b
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace cd {

class ManagedObject;

class ObjectList {
public:
    ObjectList() = default;

    // NO when the object is already in the list (it keeps its place).
    bool add(const std::shared_ptr<ManagedObject>& object);
    // NO when the object is not in the list.
    bool remove(const ManagedObject* object);
    bool contains(const ManagedObject* object) const { return places_.contains(object); }
    size_t size() const { return places_.size(); }
    bool empty() const { return places_.empty(); }
    void clear();

    // The objects in the order they were added.
    const std::vector<std::shared_ptr<ManagedObject>>& objects() const;
    auto begin() const { return objects().begin(); }
    auto end() const { return objects().end(); }
    // The objects as an array of the platform's values, in order.
    ns::Array asArray() const;

private:
    // Null where an object was removed; closed up by objects().
    mutable std::vector<std::shared_ptr<ManagedObject>> slots_;
    mutable std::unordered_map<const ManagedObject*, size_t> places_;
    mutable size_t holes_ = 0;
};

}  // namespace cd
