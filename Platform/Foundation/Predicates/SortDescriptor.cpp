// Comparison of values by key path for sorting.
#include "Platform/Foundation/Predicates/SortDescriptor.hpp"

#include <algorithm>
#include <cmath>

namespace ns {

namespace {

ComparisonResult sign(int value) { return value < 0 ? OrderedAscending : (value > 0 ? OrderedDescending : OrderedSame); }

// Both values must be of the same family (strings, numbers or dates) to be ordered by content, and
// the comparison argument matters for strings alone.
ComparisonResult compareValues(const Id& a, const Id& b, SortDescriptor::Comparison comparison) {
    // A present value counts 1 and nil 0: nil against a value gives 0 - 1 = -1, ascending, and two
    // nils give 0.
    if (a.isNil() || b.isNil()) return sign(static_cast<int>(!a.isNil()) - static_cast<int>(!b.isNil()));
    if (a.string() && b.string()) {
        switch (comparison) {
        case SortDescriptor::Comparison::Compare: return a.string()->compare(*b.string());
        case SortDescriptor::Comparison::CaseInsensitiveCompare: return a.string()->caseInsensitiveCompare(*b.string());
        case SortDescriptor::Comparison::LocalizedStandardCompare: return a.string()->localizedStandardCompare(*b.string());
        }
    }
    if (a.isNumber() && b.isNumber()) return compareNumbers(a, b);
    if (a.date() && b.date()) return sign((*a.date() > *b.date()) - (*a.date() < *b.date()));
    return OrderedSame;
}

}  // namespace

ComparisonResult compareNumbers(const Id& a, const Id& b) {
    // Bool, signed and unsigned values all take the exact integer path; one double is enough to
    // leave it.
    auto integral = [](const Id& v) { return v.kind() != Id::Kind::Double; };
    if (integral(a) && integral(b)) {
        // The kind is tested first so that a UInt64 above the signed range is not judged by a
        // signed reading.
        bool aNegative = a.kind() == Id::Kind::Int64 && a.integerValue() < 0;
        bool bNegative = b.kind() == Id::Kind::Int64 && b.integerValue() < 0;
        // Settling mixed signs here matters: as unsigned numbers, -1 and 18446744073709551615
        // would look equal.
        if (aNegative != bNegative) return aNegative ? OrderedAscending : OrderedDescending;
        if (aNegative) return sign((a.integerValue() > b.integerValue()) - (a.integerValue() < b.integerValue()));
        // Neither value is negative now, so both fit the unsigned type without change.
        UInteger x = a.unsignedIntegerValue(), y = b.unsignedIntegerValue();
        return sign((x > y) - (x < y));
    }
    double x = a.doubleValue(), y = b.doubleValue();
    return sign((x > y) - (x < y));
}

SortDescriptor SortDescriptor::sortDescriptorWithKey_ascending_selector(const String& key, bool ascending,
                                                                        const String& selector) {
    // `compare:` needs no test of its own because it is this default.
    Comparison comparison = Comparison::Compare;
    if (selector == String(u"localizedStandardCompare:")) comparison = Comparison::LocalizedStandardCompare;
    else if (selector == String(u"caseInsensitiveCompare:")) comparison = Comparison::CaseInsensitiveCompare;
    return {key, ascending, comparison};
}

ComparisonResult SortDescriptor::compareObject_toObject(const Id& a, const Id& b, const KeyValueReader& reader) const {
    return compareValue_toValue(valueForKeyPath(a, key_, reader), valueForKeyPath(b, key_, reader));
}

ComparisonResult SortDescriptor::compareValue_toValue(const Id& a, const Id& b) const {
    ComparisonResult result = compareValues(a, b, comparison_);
    // Negation swaps ascending and descending and leaves equality alone, relying on the enum being
    // symmetric around zero. It also reverses the nil rule, so a descending sort puts nil last.
    return ascending_ ? result : static_cast<ComparisonResult>(-result);
}

ComparisonResult compareUsingDescriptors(const Id& a, const Id& b, const std::vector<SortDescriptor>& descriptors,
                                         const KeyValueReader& reader) {
    for (const auto& descriptor : descriptors) {
        ComparisonResult result = descriptor.compareObject_toObject(a, b, reader);
        // The first descriptor that tells the two apart decides, and later key paths are not read.
        // With no descriptors everything compares the same.
        if (result != OrderedSame) return result;
    }
    return OrderedSame;
}

Array sortedArrayUsingDescriptors(const Array& array, const std::vector<SortDescriptor>& descriptors,
                                  const KeyValueReader& reader) {
    Array sorted = array;
    // Key paths are read again at each comparison, so the reader must keep giving the same values
    // while the sort runs.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Id& a, const Id& b) {
        // Only ascending counts as "less": equal elements must give false both ways, which is what
        // lets stable_sort keep their original order.
        return compareUsingDescriptors(a, b, descriptors, reader) == OrderedAscending;
    });
    return sorted;
}

}  // namespace ns
