/*
 * Checks the array helpers by running them on small mixed arrays and comparing a one-line text of
 * the result. The helpers change the array they are given, so the order of calls within a test
 * matters and later expectations build on earlier ones. Counted entries are made through the same
 * quantify call that the first test checks. Two further tests cover equality of counted strings
 * and the clamping and scaling functions.
 */
#include "Toolkit/Additions/NSArray+NYXAdditions.hpp"
#include "Toolkit/Additions/NYXMath.hpp"
#include "Toolkit/Additions/NYXQuantifyString.hpp"

#include <gtest/gtest.h>

namespace {

using NSMutableArray_NYXAdditions::addObjectNoCopy;
using NSMutableArray_NYXAdditions::addObjectsNoCopy;
using NSMutableArray_NYXAdditions::insertObjects_atIndex;
using NSMutableArray_NYXAdditions::quantifyString;
using NSMutableArray_NYXAdditions::quantifyString_withValue;
using NSMutableArray_NYXAdditions::sortQuantifiedStrings;
using NSMutableArray_NYXAdditions::unquantify;
using NSMutableArray_NYXAdditions::unquantifyWithMinimum;

// "a:3 b:1 x": counted strings as string:counter, other elements as their description.
std::string describeArray(const ns::Array& array) {
    std::string out;
    for (const auto& element : array) {
        if (!out.empty()) out += " ";
        if (auto counted = element.objectAs<NYXQuantifyString>()) {
            // Reads the optional string without a check, so a counted element must have one.
            out += counted->pString->UTF8String() + ":" + std::to_string(counted->pCounter);
        } else {
            out += element.description().UTF8String();
        }
    }
    return out;
}

ns::Array counted(std::initializer_list<std::pair<const char*, ns::Integer>> entries) {
    ns::Array array;
    // Goes through the quantify call, so a string listed twice would become one entry with the
    // summed counter.
    for (auto [string, counter] : entries) quantifyString_withValue(array, string, counter);
    return array;
}

TEST(ArrayAdditions, QuantifyAddsToTheEntryOfTheString) {
    ns::Array array{"plain"};
    quantifyString_withValue(array, "word", 2);
    // Finds the entry made above and raises it, 2 + 3 = 5. The uncounted "plain" is left as it is.
    quantifyString_withValue(array, "word", 3);
    quantifyString(array, "other");
    EXPECT_EQ(describeArray(array), "plain word:5 other:1");
}

TEST(ArrayAdditions, SortIsStableBothWays) {
    auto array = counted({{"a", 1}, {"b", 3}, {"c", 3}, {"d", 2}});
    sortQuantifiedStrings(array, false);
    EXPECT_EQ(describeArray(array), "b:3 c:3 d:2 a:1");
    // A plain reversal of the descending list would put c before b; the tie at 3 must keep b
    // first.
    sortQuantifiedStrings(array, true);
    EXPECT_EQ(describeArray(array), "a:1 d:2 b:3 c:3");
}

TEST(ArrayAdditions, UnquantifyKeepsOrderAndOtherElements) {
    auto array = counted({{"once", 1}, {"twice", 2}, {"also once", 1}, {"thrice", 3}});
    array.insert(array.begin() + 1, ns::Id(7));
    // Works on a copy, because the second call below needs the counters again.
    auto all = array;
    unquantify(all);
    EXPECT_EQ(describeArray(all), "once 7 twice also once thrice");
    // Drops the two entries with counter 1. The number 7 has no counter, so the minimum does not
    // apply to it.
    unquantifyWithMinimum(array, 2);
    EXPECT_EQ(describeArray(array), "7 twice thrice");
}

TEST(ArrayAdditions, CountedStringsAreEqualByString) {
    NYXQuantifyString a("word", 1), b("word", 9), c("other", 1);
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_FALSE(a.isEqual(c));
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(NYXQuantifyString().hash(), 0u);
    EXPECT_EQ(b.description(), ns::String("word (9)"));
}

TEST(ArrayAdditions, CopiesAndAppendsWithoutDuplicates) {
    ns::Array array{1, "two", 1, 3.0};
    // Numbers match by value: 1.0 removes both integer 1s. The source array keeps them, as the
    // later expectations show.
    EXPECT_EQ(describeArray(NSArray_NYXAdditions::arrayByRemovingObject(array, ns::Id(1.0))), "two 3");
    EXPECT_FALSE(addObjectNoCopy(array, ns::Id(3)));  // 3.0 is there
    EXPECT_TRUE(addObjectNoCopy(array, ns::Id("four")));
    // "two" is already there, and the second "five" meets the first one just added. The double 1
    // from the start stays, since existing elements are not filtered.
    addObjectsNoCopy(array, ns::Array{"two", "five", "five"});
    EXPECT_EQ(describeArray(array), "1 two 1 3 four five");
    insertObjects_atIndex(array, ns::Array{"x", "y"}, 1);
    EXPECT_EQ(describeArray(array), "1 x y two 1 3 four five");
    EXPECT_TRUE(NSArray_NYXAdditions::randomObject(ns::Array()).isNil());
    // The pick is random, so membership is what can be checked.
    EXPECT_TRUE(array.containsObject(NSArray_NYXAdditions::randomObject(array)));
}

TEST(ArrayAdditions, Clamps) {
    EXPECT_EQ(NYXMath::clampFloat_min_max(-1, 0, 10), 0);
    EXPECT_EQ(NYXMath::clampFloat_min_max(11, 0, 10), 10);
    EXPECT_EQ(NYXMath::clampFloat_min_max(5, 0, 10), 5);
    EXPECT_EQ(NYXMath::clampFloat_min(-3, 2), 2);
    EXPECT_EQ(NYXMath::multiplySize_byFloat({2, 3}, 1.5), (ns::Size{3, 4.5}));
}

}  // namespace
