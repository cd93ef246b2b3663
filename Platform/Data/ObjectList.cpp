#include "Platform/Data/ObjectList.hpp"

#include "Platform/Data/ManagedObject.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace cd {

namespace {
constexpr size_t cSmallestTable = 16;
// A cleared table larger than this is given back instead of wiped: a list
// that once held many objects and now holds a few must not pay for the wipe
// at every turn.
constexpr size_t cLargestKeptTable = 4096;
}  // namespace

size_t ObjectList::home(const ManagedObject* object) const {
    // Objects are at least 16-byte aligned; the multiply spreads the other
    // bits into the top ones, which pick the entry.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object) >> 4);
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(places_.size())));
}

size_t ObjectList::find(const ManagedObject* object) const {
    if (places_.empty() || !object) return cNowhere;
    const size_t mask = places_.size() - 1;
    for (size_t entry = home(object);; entry = (entry + 1) & mask) {
        if (places_[entry].object == object) return entry;
        if (!places_[entry].object) return cNowhere;
    }
}

void ObjectList::insertPlace(const ManagedObject* object, size_t slot) {
    const size_t mask = places_.size() - 1;
    size_t entry = home(object);
    while (places_[entry].object) entry = (entry + 1) & mask;
    places_[entry] = {object, slot};
}

void ObjectList::erasePlace(size_t entry) {
    const size_t mask = places_.size() - 1;
    size_t gap = entry;
    for (size_t next = (gap + 1) & mask; places_[next].object; next = (next + 1) & mask) {
        const size_t wanted = home(places_[next].object);
        // The entry may fill the gap when its home is not between the gap and itself.
        if (((next - wanted) & mask) >= ((next - gap) & mask)) {
            places_[gap] = places_[next];
            gap = next;
        }
    }
    places_[gap] = {};
}

void ObjectList::growTable() {
    std::vector<Place> old(std::max(cSmallestTable, places_.size() * 2));
    old.swap(places_);
    for (const Place& place : old)
        if (place.object) insertPlace(place.object, place.slot);
}

bool ObjectList::add(const std::shared_ptr<ManagedObject>& object) {
    if (!object || contains(object.get())) return false;
    if ((count_ + 1) * 2 > places_.size()) growTable();
    insertPlace(object.get(), slots_.size());
    slots_.push_back(object);
    ++count_;
    return true;
}

bool ObjectList::remove(const ManagedObject* object) {
    const size_t entry = find(object);
    if (entry == cNowhere) return false;
    slots_[places_[entry].slot].reset();
    erasePlace(entry);
    --count_;
    ++holes_;
    // A list emptied one by one is closed up at once.
    if (count_ == 0) clear();
    return true;
}

void ObjectList::clear() {
    slots_.clear();
    if (places_.size() > cLargestKeptTable)
        std::vector<Place>().swap(places_);
    else
        std::fill(places_.begin(), places_.end(), Place{});
    count_ = 0;
    holes_ = 0;
}

const std::vector<std::shared_ptr<ManagedObject>>& ObjectList::objects() const {
    if (holes_ == 0) return slots_;
    slots_.erase(std::remove(slots_.begin(), slots_.end(), nullptr), slots_.end());
    for (size_t i = 0; i < slots_.size(); ++i) places_[find(slots_[i].get())].slot = i;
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
