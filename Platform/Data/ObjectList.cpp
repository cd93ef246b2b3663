#include "Platform/Data/ObjectList.hpp"

#include "Platform/Data/ManagedObject.hpp"

#include <algorithm>

namespace cd {

bool ObjectList::add(const std::shared_ptr<ManagedObject>& object) {
    if (!object || !places_.try_emplace(object.get(), slots_.size()).second) return false;
    slots_.push_back(object);
    return true;
}

bool ObjectList::remove(const ManagedObject* object) {
    auto found = places_.find(object);
    if (found == places_.end()) return false;
    slots_[found->second].reset();
    places_.erase(found);
    ++holes_;
    // A list emptied one by one is closed up at once.
    if (places_.empty()) clear();
    return true;
}

void ObjectList::clear() {
    slots_.clear();
    places_.clear();
    holes_ = 0;
}

const std::vector<std::shared_ptr<ManagedObject>>& ObjectList::objects() const {
    if (holes_ == 0) return slots_;
    slots_.erase(std::remove(slots_.begin(), slots_.end(), nullptr), slots_.end());
    for (size_t i = 0; i < slots_.size(); ++i) places_[slots_[i].get()] = i;
    holes_ = 0;
    return slots_;
}

ns::Array ObjectList::asArray() const {
    ns::Array out;
    out.reserve(size());
    for (const auto& o : objects()) out.push_back(ns::Id(o));
    return out;
}

}  // namespace cd
