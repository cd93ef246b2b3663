// An ordered list of managed objects without repeats, for the context's
// change lists and to-many relationships being edited: adding, finding and
// removing an object cost the same however long the list is, so a bulk
// insert or delete of n objects costs n steps, not n². A removed object
// leaves a hole that is closed, all at once, when the list is next read.
//
// Each object's place is kept in one flat table (open addressing) rather
// than in a node per object: a list of a hundred thousand objects then
// costs two allocations instead of a hundred thousand, and a step reads one
// table entry instead of following a chain of nodes through the heap.
//
// Example:
//   cd::ObjectList pending;
//   pending.add(a); pending.add(b); pending.add(a);  // a, b
//   pending.remove(a.get());                          // b
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <cstddef>
#include <memory>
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
    bool contains(const ManagedObject* object) const { return find(object) != cNowhere; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear();

    // The objects in the order they were added.
    const std::vector<std::shared_ptr<ManagedObject>>& objects() const;
    auto begin() const { return objects().begin(); }
    auto end() const { return objects().end(); }
    // The objects as an array of the platform's values, in order.
    ns::Array asArray() const;

private:
    // An object and its index in slots_; an empty entry has no object.
    struct Place {
        const ManagedObject* object = nullptr;
        size_t slot = 0;
    };
    static constexpr size_t cNowhere = static_cast<size_t>(-1);

    size_t home(const ManagedObject* object) const;
    // The table entry of the object, or cNowhere.
    size_t find(const ManagedObject* object) const;
    // Puts an object that is not in the table yet into it.
    void insertPlace(const ManagedObject* object, size_t slot);
    // Empties an entry and moves the entries after it that would no longer
    // be found back into the gap, so no tombstones are ever needed.
    void erasePlace(size_t entry);
    void growTable();

    // Null where an object was removed; closed up by objects().
    mutable std::vector<std::shared_ptr<ManagedObject>> slots_;
    // Linear probing over a power-of-two table at most half full.
    mutable std::vector<Place> places_;
    size_t count_ = 0;
    mutable size_t holes_ = 0;
};

}  // namespace cd
