// Reading values by key and key path from any value: dictionaries answer
// their entries, objects their key-value access, everything else nil.
// Predicates and sort descriptors read through a KeyValueReader so that a
// caller (the object store) can read without side effects such as loading.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <functional>

namespace ns {

// Reads one key of one value. The default reader is ns::valueForKey.
using KeyValueReader = std::function<Id(const Id& object, const String& key)>;

// "SELF" answers the value itself; a dictionary answers its entry (nil when
// absent); an object answers valueForKey (which may raise for unknown keys);
// nil and plain values answer nil.
Id valueForKey(const Id& object, const String& key);

// Follows "a.b.c" one key at a time; nil anywhere along the path gives nil.
Id valueForKeyPath(const Id& object, const String& keyPath, const KeyValueReader& reader = {});

}  // namespace ns
