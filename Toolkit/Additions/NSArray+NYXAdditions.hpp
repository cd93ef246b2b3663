// Array additions: copies and appends without duplicates, a random element,
// and lists of counted strings (NYXQuantifyString) that order words by
// frequency. Arrays may hold other objects beside the counted strings.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

namespace NSArray_NYXAdditions {

// A copy without every element equal to the object.
ns::Array arrayByRemovingObject(const ns::Array& self, const ns::Id& object);
// Nil for an empty array.
ns::Id randomObject(const ns::Array& self);

}  // namespace NSArray_NYXAdditions

namespace NSMutableArray_NYXAdditions {

// Adds the object only when no equal element is present; answers whether it did.
bool addObjectNoCopy(ns::Array& self, const ns::Id& object);
void addObjectsNoCopy(ns::Array& self, const ns::Array& objects);
// Inserts the objects in their order at index, index + 1, ...
void insertObjects_atIndex(ns::Array& self, const ns::Array& objects, ns::Integer index);

void quantifyString(ns::Array& self, const ns::String& string);
// Adds the value to the counter of the string's entry, or appends a new entry.
void quantifyString_withValue(ns::Array& self, const ns::String& string, ns::Integer value);
// Stable sort by counter, highest first (lowest first when `ascending`).
void sortQuantifiedStrings(ns::Array& self, bool ascending);
// Counted strings become their strings; other elements stay.
void unquantify(ns::Array& self);
// Drops counted strings below the minimum and unquantifies the others.
void unquantifyWithMinimum(ns::Array& self, ns::Integer minimum);

}  // namespace NSMutableArray_NYXAdditions
