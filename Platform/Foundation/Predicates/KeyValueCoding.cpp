// Key and key-path reading over heterogeneous values.
#include "Platform/Foundation/Predicates/KeyValueCoding.hpp"

namespace ns {

Id valueForKey(const Id& object, const String& key) {
    // Tested before the dictionary, so an entry stored under "SELF" cannot be reached this way.
    if (key == String(u"SELF")) return object;
    if (auto dictionary = object.dictionary()) return dictionary->objectForKey(key);
    if (auto target = object.object()) return target->valueForKey(key);
    return Id();
}

Id valueForKeyPath(const Id& object, const String& keyPath, const KeyValueReader& reader) {
    Id current = object;
    for (const String& key : keyPath.componentsSeparatedByString(u".")) {
        // Checked before each key, so the reader is never asked about nil.
        if (current.isNil()) return Id();
        // Stays on the current value without calling the reader, so "SELF.a" reads just "a".
        if (key == String(u"SELF")) continue;
        current = reader ? reader(current, key) : valueForKey(current, key);
    }
    return current;
}

}  // namespace ns
