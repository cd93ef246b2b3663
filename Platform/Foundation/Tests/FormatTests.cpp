/*
 * Checks stringWithFormat by comparing its output with literal expected strings. The cases cover
 * how objects print through %@, how integer conversions narrow their arguments, and how printf
 * flags, positions and malformed conversions behave. The two table tests format their strings
 * while the table is built, and the loop at the end only compares.
 */
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <gtest/gtest.h>

using ns::String;
using ns::stringWithFormat;

// Inside containers a string with a space is quoted and a single word is not, and a nested array
// is indented further. The dictionary is given as b, a and expected as a, b. Empty ids, null
// pointers and empty optionals all print as (null).
TEST(Format, ObjectDescriptionsAsThePlatformPrintsThem) {
    ns::Array array{ns::Id(1), ns::Id("two words"), ns::Id("plain"), ns::Id(ns::Array{ns::Id(true)})};
    struct Case {
        String actual;
        const char* expected;
    } cases[] = {
        {stringWithFormat("%@", ns::StringFromRange({3, 4})), "{3, 4}"},
        {stringWithFormat("%@", ns::Range{3, 4}), "{3, 4}"},
        {stringWithFormat("%@ %@", ns::Id(42), ns::Id(2.5)), "42 2.5"},
        {stringWithFormat("%@/%@", ns::Id(true), ns::Id(false)), "1/0"},
        {stringWithFormat("%@", true), "1"},
        {stringWithFormat("%@ %@", ns::Id(), nullptr), "(null) (null)"},
        {stringWithFormat("%@", std::optional<String>()), "(null)"},
        {stringWithFormat("%@", array), "(\n    1,\n    \"two words\",\n    plain,\n        (\n        1\n    )\n)"},
        {stringWithFormat("%@", ns::Dictionary{{"b", ns::Id(2)}, {"a", ns::Id("x y")}}),
         "{\n    a = \"x y\";\n    b = 2;\n}"},
        {stringWithFormat("%@", ns::Error::errorWithDomain_code_message("DXDockraErrorDomain", 4, "Gone")),
         "Error Domain=DXDockraErrorDomain Code=4 \"Gone\" UserInfo={NSLocalizedDescription=Gone}"},
        {stringWithFormat("%@", ns::Error::errorWithDomain_code_userInfo("X", -1)), "Error Domain=X Code=-1 \"(null)\""},
        {stringWithFormat("%@", ns::Data::fromString("Hello")), "{length = 5, bytes = 0x48656c6c6f}"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual.UTF8String(), c.expected);
}

// The conversion, not the argument's type, decides how many bits are read. %d keeps the low 32 of
// 0x100000005, giving 5, and reads 4294967295, whose low 32 bits are all ones, as -1. %hhd keeps
// the low 8 bits, so 257 gives 1, while %ld and %lu keep the full 64.
TEST(Format, PercentDReadsA32BitInt) {
    const std::int64_t big = 0x100000005LL;  // 2^32 + 5
    EXPECT_EQ(stringWithFormat("%d", big), String("5"));
    EXPECT_EQ(stringWithFormat("%d", std::int64_t{4294967295LL}), String("-1"));
    EXPECT_EQ(stringWithFormat("%ld", big), String("4294967301"));
    EXPECT_EQ(stringWithFormat("%u", std::uint64_t{4294967297ULL}), String("1"));
    EXPECT_EQ(stringWithFormat("%lu", std::uint64_t{4294967297ULL}), String("4294967297"));
    EXPECT_EQ(stringWithFormat("%hhd", 257), String("1"));
}

// A star takes its width or precision from the arguments, so 4 and 7 give "   7". 2.25 is exact in
// binary and a tie, which rounds to the even digit, 2.2. A missing argument prints (null), and a
// lone or unknown conversion is copied through unchanged.
TEST(Format, PrintfConversionsPositionsAndLiterals) {
    struct Case {
        String actual;
        const char* expected;
    } cases[] = {
        {stringWithFormat("%.2f|%5.1f|%-4d|%04d", 3.14159, 2.25, 7, 42), "3.14|  2.2|7   |0042"},
        {stringWithFormat("%x %X %o %#x", 255, 255, 8, 255), "ff FF 10 0xff"},
        {stringWithFormat("%s and %s", "bytes", String("käse")), "bytes and käse"},
        {stringWithFormat("%2$@ before %1$@", "one", "two"), "two before one"},
        {stringWithFormat("%*d|%.*f", 4, 7, 1, 2.26), "   7|2.3"},
        {stringWithFormat("100%% %C", char16_t(0x00E9)), "100% é"},
        {stringWithFormat("%e", 12345.0), "1.234500e+04"},
        {stringWithFormat("%g", 0.0001), "0.0001"},
        {stringWithFormat("%@ missing"), "(null) missing"},
        {stringWithFormat("trailing %"), "trailing %"},
        {stringWithFormat("%k stays"), "%k stays"},
        {stringWithFormat("%@", String("😀")), "😀"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual.UTF8String(), c.expected);
}
