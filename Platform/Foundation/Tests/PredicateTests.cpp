/*
 * Parses predicate format strings and evaluates them against dictionaries and objects. A table of
 * formats with expected results covers the syntax over one sample record; further tests cover
 * variadic arguments, broken formats, writing a predicate back as text, array filtering and a
 * custom key reader. Table rows and the record belong together: changing a value in the record
 * changes the answers of the rows that name its key.
 */
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Predicates/Predicate.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The record every row of the table is evaluated against.
ns::Dictionary sampleRecord() {
    // The nested pIndex is 7 while the outer one is -1, so a key path that reads the wrong level
    // gives a wrong answer. No pMissing key exists at either level; rows that use it test how an
    // absent value reads as nil.
    ns::Dictionary owner{{"pName", "Zoë"}, {"pIndex", 7}};
    return ns::Dictionary{
        {"pName", "Report 50% done_it's \"final\""},
        {"pTitle", "Crème Brûlée"},
        {"pIndex", -1},
        {"pSize", ns::UInteger{4000000000u}},
        {"pRatio", 0.5},
        {"pFlag", true},
        {"pDate", ns::Date::dateWithTimeIntervalSinceReferenceDate(100)},
        {"pOwner", ns::Id(owner)},
        {"pTags", ns::Id(ns::Array{"a", "b"})},
        {"pSQL", "x'; DROP TABLE t; --"},
    };
}

struct PredicateCase {
    const char* format;
    // Values for the format's specifiers from left to right, key paths for %K included; empty when
    // the format has none.
    ns::Array arguments;
    bool expected;
};

// Backslashes pass two readers before a regular expression sees them: '\\\\S' in the source is
// '\\S' in the format and \S in the pattern. The specifier decides how a number is read: the
// largest UInteger is -1 under %d but stays a huge positive number under %lu. With pSize at
// 4000000000, the row against -5 fails if either side is forced into the other's signedness at 32
// bits.
const PredicateCase kCases[] = {
    // comparisons and their spellings
    {"pIndex == -1", {}, true},
    {"pIndex = %d", {ns::UInteger{std::numeric_limits<ns::UInteger>::max()}}, true},  // unsigned below zero reads as -1
    {"pIndex = %lu", {ns::UInteger{std::numeric_limits<ns::UInteger>::max()}}, false},
    {"pIndex = %ld", {ns::Integer{-1}}, true},
    {"pIndex != 0 AND pIndex <> 1", {}, true},
    {"pIndex < 0 && pIndex <= -1 && pIndex =< -1", {}, true},
    {"pIndex > -2 AND pIndex >= -1 AND pIndex => -1", {}, true},
    {"pSize > %lu", {ns::UInteger{3999999999u}}, true},
    {"pSize > %@", {-5}, true},
    {"pRatio == %f", {0.5}, true},
    {"pFlag == YES", {}, true},
    {"pFlag == FALSE", {}, false},
    {"pDate > %@", {ns::Date::dateWithTimeIntervalSinceReferenceDate(99)}, true},
    {"pDate < %@", {ns::Date::dateWithTimeIntervalSinceReferenceDate(99)}, false},
    {"pName < 5", {}, false},  // no order between a string and a number
    // nil
    {"pMissing == nil", {}, true},
    {"pMissing = NULL AND pName != nil", {}, true},
    {"pMissing == %@", {ns::Id()}, true},
    {"pMissing > 0", {}, false},
    // strings taken literally, with quotes, "%", "_" and SQL text
    {"pName == %@", {"Report 50% done_it's \"final\""}, true},
    {"pName == 'Report 50% done_it\\'s \"final\"'", {}, true},
    {"pSQL == %@", {"x'; DROP TABLE t; --"}, true},
    {"pSQL == %s", {"x'; DROP TABLE t; --"}, true},
    {"pName LIKE %@", {"Report 50% done*"}, true},
    {"pName LIKE %@", {"Report 5_% done*"}, false},          // "_" is no wild card
    {"pName LIKE 'Report ??% *'", {}, true},
    {"pName LIKE[c] 'REPORT*'", {}, true},
    {"pName LIKE 'REPORT*'", {}, false},
    {"pName BEGINSWITH 'Report 50%'", {}, true},
    {"pName BEGINSWITH[c] 'report'", {}, true},
    {"pName BEGINSWITH 'report'", {}, false},
    {"pName ENDSWITH '\"final\"'", {}, true},
    {"pName CONTAINS 'done_it'", {}, true},
    {"pName CONTAINS '%d'", {}, false},
    {"pTitle CONTAINS[d] 'Brulee'", {}, true},
    {"pTitle CONTAINS[c] 'brulee'", {}, false},
    {"pTitle CONTAINS[cd] 'BRULEE'", {}, true},
    {"pTitle ==[cd] 'creme brulee'", {}, true},
    {"pTitle MATCHES 'Cr.me \\\\S+'", {}, true},
    {"pTitle MATCHES[c] 'crème.*'", {}, true},
    {"pTitle MATCHES 'Crème'", {}, false},                   // the whole string must match
    {"pTitle MATCHES '('", {}, false},                       // a broken expression matches nothing
    // IN and CONTAINS over collections
    {"pIndex IN {1, -1}", {}, true},
    {"pIndex IN %@", {ns::Array{1, 2}}, false},
    {"pName IN %@", {ns::Array{"x", "Report 50% done_it's \"final\""}}, true},
    {"'50%' IN pName", {}, true},
    {"pTags CONTAINS 'b'", {}, true},
    {"pTags CONTAINS 'c'", {}, false},
    // key paths and %K
    {"pOwner.pName ==[cd] 'zoe'", {}, true},
    {"pOwner.pIndex > 6", {}, true},
    {"pOwner.pMissing.pName == nil", {}, true},
    {"%K == %@", {"pOwner.pIndex", 7}, true},
    {"SELF.pIndex == -1", {}, true},
    // compounds
    {"pIndex == 0 OR pIndex == -1", {}, true},
    {"pIndex == 0 || pFlag == NO", {}, false},
    {"NOT pIndex == 0", {}, true},
    {"!(pIndex == -1)", {}, false},
    {"pName NOT CONTAINS 'xyz'", {}, true},
    {"(pIndex == 0 OR pIndex == -1) AND NOT (pFlag == NO)", {}, true},
    {"TRUEPREDICATE", {}, true},
    {"FALSEPREDICATE OR pIndex == -1", {}, true},
};

TEST(Predicate, EvaluatesEveryFormOfTheTable) {
    const ns::Id object(sampleRecord());
    for (const auto& row : kCases) {
        // Names the format in a failure message, since all rows share the same expectation line.
        SCOPED_TRACE(row.format);
        auto predicate = ns::Predicate::predicateWithFormat_argumentArray(row.format, row.arguments);
        EXPECT_EQ(predicate->evaluateWithObject(object), row.expected);
    }
}

TEST(Predicate, VariadicArgumentsReadLikeTheArgumentArray) {
    const ns::Id object(sampleRecord());
    // UInteger(-1) wraps to the largest value, and %d turns it back into -1, just as in the
    // table's array form.
    EXPECT_TRUE(ns::Predicate::predicateWithFormat("pIndex = %d AND pName BEGINSWITH %@", ns::UInteger(-1), "Report")
                    ->evaluateWithObject(object));
    EXPECT_FALSE(ns::Predicate::predicateWithFormat("pIndex = %d", std::uint64_t{0})->evaluateWithObject(object));
}

TEST(Predicate, UnreadableFormatsRaiseInvalidArgument) {
    // In order: no text, a missing right side, an unknown operator, a dangling AND, an open
    // parenthesis, an open quote, an unknown option letter, a specifier without an argument, and
    // text left over after a full comparison.
    const char* broken[] = {"", "pIndex ==", "pIndex === 1", "pIndex == 1 AND", "(pIndex == 1", "pName == 'open",
                            "pIndex LIKE[x] 1", "pIndex == %@", "pIndex == 1 pName"};
    for (const char* format : broken) {
        SCOPED_TRACE(format);
        try {
            ns::Predicate::predicateWithFormat_argumentArray(format, {});
            // Reached only if parsing succeeded. The failure is not fatal, so the remaining
            // formats are still tried.
            ADD_FAILURE() << "no exception";
        } catch (const ns::Exception& e) {
            EXPECT_EQ(e.name(), ns::NSInvalidArgumentException);
        }
    }
}

TEST(Predicate, FormatIsWrittenBackReadably) {
    auto predicate = ns::Predicate::predicateWithFormat("(pIndex > %d OR pName BEGINSWITH[cd] %@) AND pDoc != nil", 2,
                                                        "Say \"hi\"");
    // The arguments are now part of the text: 2 stands in place of %d, and the string is quoted
    // with its inner quotes escaped. The parentheses must stay, because AND binds tighter than OR.
    EXPECT_EQ(predicate->predicateFormat(),
              ns::String("(pIndex > 2 OR pName BEGINSWITH[cd] \"Say \\\"hi\\\"\") AND pDoc != nil"));
    // and the written form reads back to the same meaning
    auto again = ns::Predicate::predicateWithFormat_argumentArray(predicate->predicateFormat(), {});
    // Two predicates are compared through their text: parsing the written form without arguments
    // and writing it again must change nothing.
    EXPECT_EQ(again->predicateFormat(), predicate->predicateFormat());
}

// A plain object with key-value access, standing for model objects.
class Person final : public ns::Object {
public:
    Person(ns::String name, std::shared_ptr<Person> friendOf = nullptr) : name_(std::move(name)), friend_(std::move(friendOf)) {}
    // Predicates reach the fields through this override. A person without a friend yields an Id
    // made from a null pointer, which ends a path such as friend.friend.name without a match;
    // other keys go to the base class.
    ns::Id valueForKey(const ns::String& key) const override {
        if (key == ns::String("name")) return name_;
        if (key == ns::String("friend")) return ns::Id(friend_);
        return ns::Object::valueForKey(key);
    }

private:
    ns::String name_;
    std::shared_ptr<Person> friend_;
};

TEST(Predicate, FiltersArraysOfDictionariesAndObjects) {
    // Only the first entry has both keys; the other two lack one each, so either half of the AND
    // is seen to reject.
    ns::Array files{ns::Dictionary{{"fileName", "a.txt"}, {"filePath", "/a"}}, ns::Dictionary{{"fileName", "b.txt"}},
                    ns::Dictionary{{"filePath", "/c"}}};
    auto both = ns::Predicate::predicateWithFormat("fileName != nil && filePath != nil");
    EXPECT_EQ(ns::filteredArrayUsingPredicate(files, *both), (ns::Array{files[0]}));

    auto ann = std::make_shared<Person>("Ann");
    auto bob = std::make_shared<Person>("Bob", ann);
    auto cid = std::make_shared<Person>("Cid", bob);
    ns::Array people{ns::Id(ann), ns::Id(bob), ns::Id(cid)};
    // Cid leads to Bob, then to Ann, whose name matches. Starting from Bob or Ann, the chain runs
    // out of friends before a name is read.
    EXPECT_EQ(ns::filteredArrayUsingPredicate(people, *ns::Predicate::predicateWithFormat("friend.friend.name == 'Ann'")),
              (ns::Array{ns::Id(cid)}));
    EXPECT_EQ(ns::filteredArrayUsingPredicate(people, *ns::Predicate::predicateWithFormat("friend == %@", ann)),
              (ns::Array{ns::Id(bob)}));
    // SELF is the array element itself, so no key is read at all.
    EXPECT_EQ(ns::filteredArrayUsingPredicate(people, *ns::Predicate::predicateWithFormat("SELF == %@", ann)),
              (ns::Array{ns::Id(ann)}));
}

TEST(Predicate, ReadsThroughTheGivenReader) {
    // The reader sees every key the evaluation needs and nothing else.
    std::vector<std::string> keys;
    // Stands between the predicate and the record: it notes the key, then does the normal lookup
    // so that the result stays the same.
    ns::KeyValueReader reader = [&](const ns::Id& object, const ns::String& key) {
        keys.push_back(key.UTF8String());
        return ns::valueForKey(object, key);
    };
    auto predicate = ns::Predicate::predicateWithFormat("pOwner.pIndex == 7 AND pIndex == -1");
    EXPECT_TRUE(predicate->evaluateWithObject_reader(ns::Id(sampleRecord()), reader));
    // The path pOwner.pIndex costs two reads, one per step, and the right side of the AND adds the
    // third. The right side is read only because the left one is true; the constants 7 and -1
    // never pass through the reader.
    EXPECT_EQ(keys, (std::vector<std::string>{"pOwner", "pIndex", "pIndex"}));
}

}  // namespace
