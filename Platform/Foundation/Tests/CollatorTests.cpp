// Orders of words by locale: the strength decides whether accents count, the
// digits whether numbers in names order as numbers, and sort keys order as
// the comparison does.
#include "Platform/Foundation/Text/Collator.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Collator, StrengthAndDigitsDecideTheOrder) {
    struct Row {
        const char16_t* a;
        const char16_t* b;
        ns::CollatorStrength strength;
        ns::CollatorDigits digits;
        ns::ComparisonResult expected;
    };
    using S = ns::CollatorStrength;
    using D = ns::CollatorDigits;
    const Row rows[] = {
        {u"apfel", u"Apfel", S::Secondary, D::AsCharacters, ns::OrderedSame},
        {u"apfel", u"äpfel", S::Secondary, D::AsCharacters, ns::OrderedAscending},
        {u"apfel", u"Äpfel", S::Primary, D::AsCharacters, ns::OrderedSame},
        {u"Chapter 10", u"Chapter 2", S::Secondary, D::AsCharacters, ns::OrderedAscending},
        {u"Chapter 10", u"Chapter 2", S::Secondary, D::AsNumbers, ns::OrderedDescending},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ns::String(row.a).UTF8String() + " / " + ns::String(row.b).UTF8String());
        const ns::Collator collator(u"de_DE", row.strength, row.digits);
        EXPECT_EQ(collator.localizedCaseInsensitiveCompare(row.a, row.b), row.expected);
        const auto keyA = collator.sortKey(row.a);
        const auto keyB = collator.sortKey(row.b);
        const auto byKeys = keyA < keyB ? ns::OrderedAscending : keyB < keyA ? ns::OrderedDescending : ns::OrderedSame;
        EXPECT_EQ(byKeys, row.expected);
    }
}

// An unknown locale (and "", which the folder browser passes for POSIX)
// still orders by the root collation rather than by code point.
TEST(Collator, UnknownLocalesOrderByTheRootCollation) {
    for (const char16_t* locale : {u"", u"xx_NOWHERE"}) {
        const ns::Collator collator(locale);
        EXPECT_LT(collator.sortKey(u"b"), collator.sortKey(u"C"));
        EXPECT_EQ(collator.localizedCaseInsensitiveCompare(u"b", u"C"), ns::OrderedAscending);
    }
}

}  // namespace
