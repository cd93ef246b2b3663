// Sort descriptors: a key path, a direction and a comparison, applied in
// order (the second breaks ties of the first). Sorting is stable.
//
// Example:
//   ns::sortedArrayUsingDescriptors(items, {ns::SortDescriptor("pIndex", false)});
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Predicates/KeyValueCoding.hpp"

#include <vector>

namespace ns {

class SortDescriptor {
public:
    // The comparisons a descriptor may name; strings use them, other values
    // compare by value (numbers, dates) whatever is named.
    enum class Comparison { Compare, CaseInsensitiveCompare, LocalizedStandardCompare };

    SortDescriptor(String key, bool ascending, Comparison comparison = Comparison::Compare)
        : key_(std::move(key)), ascending_(ascending), comparison_(comparison) {}
    static SortDescriptor sortDescriptorWithKey_ascending(const String& key, bool ascending) { return {key, ascending}; }
    // "compare:", "caseInsensitiveCompare:" or "localizedStandardCompare:"; anything else compares plainly.
    static SortDescriptor sortDescriptorWithKey_ascending_selector(const String& key, bool ascending, const String& selector);

    const String& key() const { return key_; }
    bool ascending() const { return ascending_; }
    Comparison comparison() const { return comparison_; }
    SortDescriptor reversedSortDescriptor() const { return {key_, !ascending_, comparison_}; }

    // Nil sorts before every value; values of kinds without an order compare the same.
    ComparisonResult compareObject_toObject(const Id& a, const Id& b, const KeyValueReader& reader = {}) const;
    // The same comparison of two values already read at the key path.
    ComparisonResult compareValue_toValue(const Id& a, const Id& b) const;

private:
    String key_;
    bool ascending_;
    Comparison comparison_;
};

// Two numbers of any kinds (bool, signed, unsigned, double) by value; an
// unsigned value above the signed range stays above every signed one.
ComparisonResult compareNumbers(const Id& a, const Id& b);

// Stable sort by the descriptors in turn.
Array sortedArrayUsingDescriptors(const Array& array, const std::vector<SortDescriptor>& descriptors,
                                  const KeyValueReader& reader = {});
// Compares two values by the descriptors in turn.
ComparisonResult compareUsingDescriptors(const Id& a, const Id& b, const std::vector<SortDescriptor>& descriptors,
                                         const KeyValueReader& reader = {});

}  // namespace ns
