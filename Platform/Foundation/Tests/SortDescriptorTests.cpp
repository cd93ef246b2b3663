/*
 * Checks how sort descriptors order arrays of dictionaries. item builds the elements,
 * sortedArrayUsingDescriptors sorts them, and names turns the result into plain strings that a
 * test can compare. The cases cover several keys in turn, ties, absent values, the string
 * comparisons chosen by selector, and numbers of different kinds.
 */
#include "Platform/Foundation/Predicates/SortDescriptor.hpp"

#include <gtest/gtest.h>

namespace {

ns::Id item(ns::Id name, ns::Id index) {
    ns::Dictionary d;
    d.setObject_forKey(name, "name");
    d.setObject_forKey(index, "index");
    return ns::Id(d);
}

std::vector<std::string> names(const ns::Array& items) {
    std::vector<std::string> out;
    for (const auto& i : items) {
        auto n = ns::valueForKey(i, "name");
        out.push_back(n.isNil() ? "nil" : n.string()->UTF8String());
    }
    return out;
}

TEST(SortDescriptor, SortsByKeysInTurnAndKeepsEqualsInOrder) {
    // b and a tie at 2, c and e at 1, which makes stability visible. d has nil as its index and
    // sorts below the numbers: first when ascending, last when descending. Descending order still
    // keeps ties as they came, b before a.
    ns::Array items{item("b", 2), item("a", 2), item("c", 1), item("d", ns::Id()), item("e", 1)};
    struct Case { const char* label; std::vector<ns::SortDescriptor> descriptors; std::vector<std::string> expected; };
    const Case cases[] = {
        {"index ascending, stable", {ns::SortDescriptor("index", true)}, {"d", "c", "e", "b", "a"}},
        {"index descending", {ns::SortDescriptor("index", false)}, {"b", "a", "c", "e", "d"}},
        {"index then name", {ns::SortDescriptor("index", true), ns::SortDescriptor("name", false)}, {"d", "e", "c", "b", "a"}},
        {"none keeps order", {}, {"b", "a", "c", "d", "e"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(names(ns::sortedArrayUsingDescriptors(items, c.descriptors)), c.expected);
    }
}

TEST(SortDescriptor, ComparisonsOfStringsDiffer) {
    ns::Array items{item("file10", 0), item("File2", 0), item("file1", 0)};
    // The plain comparison goes by character code, where "F" comes before "f".
    EXPECT_EQ(names(ns::sortedArrayUsingDescriptors(items, {ns::SortDescriptor("name", true)})),
              (std::vector<std::string>{"File2", "file1", "file10"}));
    auto natural = ns::SortDescriptor::sortDescriptorWithKey_ascending_selector("name", true, "localizedStandardCompare:");
    EXPECT_EQ(natural.comparison(), ns::SortDescriptor::Comparison::LocalizedStandardCompare);
    auto caseless = ns::SortDescriptor::sortDescriptorWithKey_ascending_selector("name", true, "caseInsensitiveCompare:");
    // Without case the digits decide one by one, so "file10" stays before "File2", as 1 is less
    // than 2.
    EXPECT_EQ(names(ns::sortedArrayUsingDescriptors(items, {caseless})),
              (std::vector<std::string>{"file1", "file10", "File2"}));
}

TEST(SortDescriptor, NumbersOfMixedKindsAndDatesCompareByValue) {
    // 2^63 is one more than a signed 64-bit integer can hold. Read as signed it would be negative
    // and sort below -3.
    ns::Array items{item("big", ns::UInteger{1} << 63), item("minus", -3), item("half", 0.5),
                    item("date", ns::Date::dateWithTimeIntervalSinceReferenceDate(1))};
    ns::SortDescriptor byIndex("index", true);
    EXPECT_EQ(byIndex.compareObject_toObject(items[1], items[0]), ns::OrderedAscending);
    EXPECT_EQ(byIndex.compareObject_toObject(items[2], items[1]), ns::OrderedDescending);
    EXPECT_EQ(byIndex.reversedSortDescriptor().compareObject_toObject(items[1], items[0]), ns::OrderedDescending);
    EXPECT_EQ(byIndex.compareObject_toObject(items[3], items[0]), ns::OrderedSame);  // no order between a date and a number
}

}  // namespace
