/*
 * Builds predicates from a format, an attribute key and a value, then evaluates them on metadata
 * items made from small dictionaries. Building can be refused, so each result is checked before
 * use. Evaluating just answers yes or no, and an item whose attribute is missing or not text does
 * not match.
 */
#include "Platform/Services/MetadataPredicate.hpp"

#include "Platform/Services/MetadataItem.hpp"

#include <gtest/gtest.h>

namespace svc {
namespace {

TEST(MetadataPredicate, MatchesNamesByFormat) {
    // A star may stand for nothing, so "*" matches an empty name, while "?" takes exactly one
    // character: for "ntes.txt" it takes the first "t", and the next "t" then meets "e" in the
    // pattern. "a*b*c" fails on "aXXcYYb" because no "c" follows the "b". With == the star is an
    // ordinary character.
    struct Case {
        const char* format;
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"%K LIKE %@", "*", "anything.txt", true},
        {"%K LIKE %@", "*", "", true},
        {"%K LIKE %@", "*.txt", "notes.txt", true},
        {"%K LIKE %@", "*.txt", "notes.txt.bak", false},
        {"%K LIKE %@", "*.txt", "NOTES.TXT", false},
        {"%K LIKE[c] %@", "*.txt", "NOTES.TXT", true},
        {"%K LIKE %@", "n?tes*", "notes.txt", true},
        {"%K LIKE %@", "n?tes*", "ntes.txt", false},
        {"%K LIKE %@", "a*b*c", "aXXbYYc", true},
        {"%K LIKE %@", "a*b*c", "aXXcYYb", false},
        {"%K LIKE[cd] %@", "CAFE*", "cafe.txt", true},
        {"%K == %@", "notes.txt", "notes.txt", true},
        {"%K == %@", "notes.txt", "Notes.txt", false},
        {"%K ==[c] %@", "notes.txt", "Notes.txt", true},
        {"%K == %@", "*", "notes.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.pattern + " / " + c.name);
        // The key fills %K and the pattern fills %@, so the pattern is passed as a value and is
        // not part of the format text.
        auto predicate = MetadataPredicate::predicateWithFormat(c.format, NSMetadataItemFSNameKey, ns::Id(c.pattern));
        ASSERT_TRUE(predicate.has_value());
        MetadataItem item(ns::Dictionary{{NSMetadataItemFSNameKey, ns::Id(c.name)}});
        EXPECT_EQ(predicate->evaluateWithObject(item), c.matches);
    }
}

TEST(MetadataPredicate, OtherFormatsAndValuesAreRefusedAndMissingAttributesNeverMatch) {
    EXPECT_FALSE(MetadataPredicate::predicateWithFormat("%K CONTAINS %@", NSMetadataItemFSNameKey, ns::Id("a")).has_value());
    // The format is a supported one here; the number as its value is what gets refused.
    EXPECT_FALSE(MetadataPredicate::predicateWithFormat("%K LIKE %@", NSMetadataItemFSNameKey, ns::Id(3)).has_value());
    auto predicate = MetadataPredicate::predicateWithFormat("%K LIKE[c] %@", NSMetadataItemFSNameKey, ns::Id("*"));
    ASSERT_TRUE(predicate.has_value());
    // "*" matches even an empty name, so a false here shows that a missing attribute is not
    // treated as empty text. Likewise the number 7 below is not turned into "7".
    EXPECT_FALSE(predicate->evaluateWithObject(MetadataItem(ns::Dictionary{})));
    EXPECT_FALSE(predicate->evaluateWithObject(MetadataItem(ns::Dictionary{{NSMetadataItemFSNameKey, ns::Id(7)}})));
    // The key is printed bare, the pattern in quotes, and the [c] option is kept.
    EXPECT_EQ(predicate->predicateFormat(), ns::String("NSMetadataItemFSNameKey LIKE[c] \"*\""));
}

}  // namespace
}  // namespace svc
