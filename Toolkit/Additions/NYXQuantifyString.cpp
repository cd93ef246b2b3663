// Counted strings.
#include "Toolkit/Additions/NYXQuantifyString.hpp"

#include "Platform/Foundation/Values/Format.hpp"

bool NYXQuantifyString::isEqual(const ns::Object& other) const {
    // An object of another class casts to null and is unequal. Two objects that both lack a string
    // are equal.
    auto* counted = dynamic_cast<const NYXQuantifyString*>(&other);
    return counted && counted->pString == pString;
}

// Leaves the counter out, as isEqual does, so equal objects hash alike.
ns::UInteger NYXQuantifyString::hash() const { return pString ? pString->hash() : 0; }

ns::String NYXQuantifyString::description() const {
    return ns::stringWithFormat("%@ (%@)", pString, ns::Id(pCounter));
}
