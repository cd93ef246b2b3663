/*
 * Pins down how the value types behave: equality between boxed values, byte buffers whose copies
 * must stay apart, printed descriptions, number conversions, object identity, the current time and
 * UUID text. Each test builds its own values and compares them with literal expectations. The one
 * piece of state shared between tests is the current clock, which the date test replaces and then
 * resets as its last step.
 */
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/UUID.hpp"

#include <gtest/gtest.h>

using ns::Id;
using ns::String;

namespace {

// Equal by text and not by identity, so the equality table can tell whether Id defers to the
// object's own isEqual: two separately allocated notes must match when their texts do.
class Note final : public ns::Object {
public:
    explicit Note(String text) : text_(std::move(text)) {}
    String className() const override { return "VLNNote"; }
    bool isEqual(const ns::Object& other) const override {
        // The pointer form of the cast gives null for an object of another class, so such a
        // comparison is false and does not throw.
        auto n = dynamic_cast<const Note*>(&other);
        return n && n->text_ == text_;
    }

private:
    String text_;
};

}  // namespace

TEST(Id, EqualityFollowsThePlatform) {
    // The row with 18446744073709551615 and -1 holds two integers with the same 64 bits, so it
    // fails if signedness is ignored.
    struct Case {
        Id a, b;
        bool equal;
    } cases[] = {
        {Id(true), Id(1), true},
        {Id(1), Id(1.0), true},
        {Id(std::uint64_t{18446744073709551615ULL}), Id(-1), false},
        {Id(2.5), Id(2), false},
        {Id("a"), Id(String(u"a")), true},
        {Id("1"), Id(1), false},
        {Id(), Id(nullptr), true},
        {Id(), Id(0), false},
        {Id(ns::Array{Id(1), Id("x")}), Id(ns::Array{Id(1.0), Id("x")}), true},
        {Id(ns::Dictionary{{"k", Id(1)}}), Id(ns::Dictionary{{"k", Id(1)}}), true},
        {Id(ns::Dictionary{{"k", Id(1)}}), Id(ns::Dictionary{{"k", Id(2)}}), false},
        {Id(std::make_shared<Note>("x")), Id(std::make_shared<Note>("x")), true},
        {Id(std::make_shared<Note>("x")), Id(std::make_shared<Note>("y")), false},
        {Id(ns::Data::fromString("ab")), Id(ns::Data::fromString("ab")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::stringWithFormat("%@ vs %@", c.a, c.b).UTF8String());
        EXPECT_EQ(c.a.isEqual(c.b), c.equal);
        // Equality has to be symmetric; a conversion applied to the left operand alone could pass
        // one direction and fail the other.
        EXPECT_EQ(c.b.isEqual(c.a), c.equal);
    }
}

TEST(Data, CopiesStayIndependentWhateverChanges) {
    // Copies share their bytes until one changes: each change must reach that copy alone.
    ns::Data original = ns::Data::fromString("abc");
    ns::Data appended = original;
    appended.appendBytes("d", 1);
    ns::Data doubled = original;
    // Source and destination are the same buffer, so the append must still read the old three
    // bytes while it grows.
    doubled.appendData(doubled);
    ns::Data edited = original;
    edited.mutableVector()[0] = 'x';
    ns::Data grown;
    // Copied while both are empty, to show that filling one does not fill the other.
    ns::Data stillEmpty = grown;
    grown.appendData(original);
    EXPECT_EQ(original.asStringView(), "abc");
    EXPECT_EQ(appended.asStringView(), "abcd");
    EXPECT_EQ(doubled.asStringView(), "abcabc");
    EXPECT_EQ(edited.asStringView(), "xbc");
    EXPECT_EQ(grown, original);
    EXPECT_TRUE(stillEmpty.isEmpty());
    EXPECT_EQ(stillEmpty, ns::Data::fromString(""));
    EXPECT_NE(edited, original);
}

TEST(Id, RoundTripsThroughCopiesAndDescriptions) {
    Id value(ns::Dictionary{{"list", Id(ns::Array{Id(1), Id(-2), Id(0.5), Id(true), Id("über")})},
                            {"empty", Id(ns::Array{})},
                            {"nested", Id(ns::Dictionary{{"k", Id("v")}})}});
    Id copy = value;
    EXPECT_EQ(copy, value);
    // Nested containers carry the platform's odd extra indentation.
    EXPECT_EQ(value.description().UTF8String(),
              "{\n    empty =     (\n    );\n    list =     (\n        1,\n        -2,\n        0.5,\n        1,\n"
              "        \"\\U00fcber\"\n    );\n    nested =     {\n        k = v;\n    };\n}");
}

TEST(Id, NumberReadingsConvert) {
    // The fraction is cut off, not rounded: 3.9 gives 3.
    EXPECT_EQ(Id(3.9).integerValue(), 3);
    EXPECT_EQ(Id("12").integerValue(), 12);
    EXPECT_TRUE(Id("YES").boolValue());
    EXPECT_FALSE(Id(ns::Array{}).boolValue());
    // -1 wraps modulo 2^64 to 2^64 - 1.
    EXPECT_EQ(Id(std::int64_t{-1}).unsignedIntegerValue(), 18446744073709551615ULL);
    EXPECT_EQ(Id(true).doubleValue(), 1.0);
}

TEST(Object, DescribesWithClassNameAndSerial) {
    auto a = std::make_shared<ns::Object>();
    auto b = std::make_shared<ns::Object>();
    EXPECT_NE(a->hash(), b->hash());
    EXPECT_EQ(a->className(), String("NSObject"));
    EXPECT_EQ(a->description(), ns::stringWithFormat("<NSObject: #%lu>", a->hash()));
    EXPECT_FALSE(a->isEqual(*b));
    EXPECT_THROW(a->valueForKey("missing"), ns::Exception);
}

TEST(Date, ReadsTheCurrentClock) {
    auto clock = std::make_shared<ns::VirtualClock>(ns::TimeIntervalSince1970);
    ns::Clock::setCurrent(clock);
    EXPECT_EQ(ns::Date::now().timeIntervalSinceReferenceDate(), 0.0);
    EXPECT_EQ(ns::Date::now().description(), String("2001-01-01 00:00:00 +0000"));
    // 90061.5 is 86400 + 3600 + 60 + 1.5 seconds, so day, hour and minute each move by one; the
    // description drops the half second.
    clock->advance(90061.5);
    EXPECT_EQ(ns::Date::now().description(), String("2001-01-02 01:01:01 +0000"));
    ns::Clock::setCurrent(nullptr);
}

TEST(UUID, UpperCaseAndParsedBack) {
    ns::UUID id;
    String text = id.UUIDString();
    EXPECT_EQ(text.length(), 36);
    // Index 14 follows two groups and their hyphens (8 + 1 + 4 + 1) and holds the version digit, 4
    // for a random UUID.
    EXPECT_EQ(text.characterAtIndex(14), u'4');
    EXPECT_EQ(text.UTF8String().find_first_of("abcdef"), std::string::npos);
    EXPECT_EQ(ns::UUID::fromString(text), id);
    EXPECT_EQ(ns::UUID::fromString("not-a-uuid"), std::nullopt);
}
