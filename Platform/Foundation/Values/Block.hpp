// Callbacks. A Block is nullable and copyable; completion fields are called at
// most once and cleared right before the call, so a callback that re-enters
// its owner finds the field already empty.
#pragma once

#include <functional>
#include <utility>

namespace ns {

template <class Signature>
using Block = std::function<Signature>;

// Moves the callback out of its field, clears the field, then calls it (if any).
template <class Signature, class... Args>
void callOnceAndClear(Block<Signature>& field, Args&&... args) {
    Block<Signature> callback = std::move(field);
    field = nullptr;
    if (callback) callback(std::forward<Args>(args)...);
}

}  // namespace ns
