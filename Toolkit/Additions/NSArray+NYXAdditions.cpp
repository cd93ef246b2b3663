// Array additions and counted-string lists.
#include "Toolkit/Additions/NSArray+NYXAdditions.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Toolkit/Additions/NYXQuantifyString.hpp"

#include <algorithm>
#include <random>

namespace NSArray_NYXAdditions {

// Copies and edits arrays by element equality, and keeps word counts inside ordinary arrays.
// Counting wraps a string in a NYXQuantifyString with its counter; sorting reads those counters,
// and unquantifying swaps the wrappers for their strings, after which the counts are gone. Sort
// therefore has to come before unquantify.
ns::Array arrayByRemovingObject(const ns::Array& self, const ns::Id& object) {
    ns::Array copy;
    for (const auto& element : self) {
        if (!(element == object)) copy.push_back(element);
    }
    return copy;
}

ns::Id randomObject(const ns::Array& self) {
    // The modulo below would divide by zero for an empty array.
    if (self.empty()) return {};
    // Seeded once, on the first call that gets here; later calls continue the same sequence.
    static std::mt19937_64 generator{std::random_device{}()};
    return self[generator() % self.size()];
}

}  // namespace NSArray_NYXAdditions

namespace NSMutableArray_NYXAdditions {

bool addObjectNoCopy(ns::Array& self, const ns::Id& object) {
    if (self.containsObject(object)) return false;
    self.push_back(object);
    return true;
}

void addObjectsNoCopy(ns::Array& self, const ns::Array& objects) {
    // Each object is checked against the array as grown so far, so repeats within the argument are
    // dropped too: [a] with [b, b] becomes [a, b].
    for (const auto& object : objects) addObjectNoCopy(self, object);
}

void insertObjects_atIndex(ns::Array& self, const ns::Array& objects, ns::Integer index) {
    // An index equal to the count is allowed and appends; with 3 elements, 3 is valid and 4
    // raises.
    if (index < 0 || index > self.count()) {
        ns::Exception::raise(ns::NSRangeException,
                             ns::stringWithFormat("-[NSMutableArray insertObjects:atIndex:]: index %ld beyond bounds [0 .. %ld]",
                                                  index, self.count()));
    }
    self.insert(self.begin() + index, objects.begin(), objects.end());
}

void quantifyString(ns::Array& self, const ns::String& string) { quantifyString_withValue(self, string, 1); }

void quantifyString_withValue(ns::Array& self, const ns::String& string, ns::Integer value) {
    for (const auto& element : self) {
        auto counted = element.objectAs<NYXQuantifyString>();
        // A plain string with the same text is no match, so a separate counted entry is appended
        // beside it.
        if (counted && counted->pString == string) {
            counted->pCounter += value;
            return;
        }
    }
    self.push_back(ns::Id(std::make_shared<NYXQuantifyString>(string, value)));
}

void sortQuantifiedStrings(ns::Array& self, bool ascending) {
    auto counter = [](const ns::Id& element) {
        auto counted = element.objectAs<NYXQuantifyString>();
        // Elements that are not counted strings rank as 0, so in descending order they follow the
        // positive counters.
        return counted ? counted->pCounter : 0;
    };
    std::stable_sort(self.begin(), self.end(), [&](const ns::Id& a, const ns::Id& b) {
        return ascending ? counter(a) < counter(b) : counter(a) > counter(b);
    });
}

void unquantify(ns::Array& self) {
    for (auto& element : self) {
        if (auto counted = element.objectAs<NYXQuantifyString>()) element = ns::Id(counted->pString);
    }
}

void unquantifyWithMinimum(ns::Array& self, ns::Integer minimum) {
    // Walking backwards keeps the indexes still to visit valid after an erase. With counters 5, 1,
    // 3 and minimum 2, the last becomes its string, the middle one is erased and the first becomes
    // its string.
    for (auto index = self.count() - 1; index >= 0; --index) {
        auto counted = self[static_cast<size_t>(index)].objectAs<NYXQuantifyString>();
        if (!counted) continue;
        if (counted->pCounter < minimum) {
            self.erase(self.begin() + index);
        } else {
            self[static_cast<size_t>(index)] = ns::Id(counted->pString);
        }
    }
}

}  // namespace NSMutableArray_NYXAdditions
