/*
 * Checks how attributed strings are edited, read, enumerated, compared and archived. Many tests
 * build a short text with makeText, edit it and compare describedRuns, which writes characters and
 * attributes as one string, so a wrong boundary, a missed join or a lost attribute shows in a
 * single comparison. EnumerationTest gives its cases the same three runs, and RecordingText turns
 * each call of the editing hook into a short text that can be compared in order. The archive tests
 * make a round trip and then decode forged runs that must be refused.
 */
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ns::AttributedString;
using ns::Dictionary;
using ns::MakeRange;
using ns::MutableAttributedString;
using ns::Range;

// "Hel{u=1}lo{}": each run's characters followed by its attributes.
std::string describedRuns(const AttributedString& text) {
    // Runs are written as they are enumerated, without joining, so equal neighbours left apart
    // give two pairs of braces. The expected texts also rely on the dictionary listing "k" before
    // "u".
    std::string out;
    text.enumerateAttributesInRange_options_usingBlock(
        MakeRange(0, text.length()), static_cast<ns::AttributedStringEnumerationOptions>(0),
        [&](const Dictionary& attributes, Range range, bool&) {
            out += text.string().substringWithRange(range).UTF8String() + "{";
            // Starts afresh for each run, so commas stand only between the attributes of one run.
            bool first = true;
            for (const auto& [key, value] : attributes) {
                if (!first) out += ",";
                out += key.UTF8String() + "=" + value.description().UTF8String();
                first = false;
            }
            out += "}";
        });
    return out;
}

// Left out, the attributes are an empty dictionary, and the text is described with "{}".
MutableAttributedString makeText(const char* string, const Dictionary& attributes = {}) {
    return MutableAttributedString(ns::String(string), attributes);
}

TEST(AttributedString, EditsKeepRunsCoalesced) {
    auto text = makeText("abcdef", {{"k", 1}});
    text.addAttribute_value_range("u", 1, MakeRange(1, 2));
    text.addAttribute_value_range("u", 1, MakeRange(3, 2));  // touches the run before: joins it
    EXPECT_EQ(describedRuns(text), "a{k=1}bcde{k=1,u=1}f{k=1}");
    // The range also covers "a" and "f", which have no "u". They must pass unchanged, and with the
    // attribute gone from "bcde" all three runs are equal and become one.
    text.removeAttribute_range("u", MakeRange(0, 6));
    EXPECT_EQ(describedRuns(text), "abcdef{k=1}");
    EXPECT_EQ(text.runs().count(), 1);

    // Splits the text into "ab", "cd" and "ef" with k at 1, 2 and 1.
    text.setAttributes_range({{"k", 2}}, MakeRange(2, 2));
    text.deleteCharactersInRange(MakeRange(2, 2));  // the differing run goes: its neighbours meet and join
    EXPECT_EQ(describedRuns(text), "abef{k=1}");
    EXPECT_EQ(text.runs().count(), 1);

    // Replaces "be" in "abef". The new text brings its own dictionary, so it joins "a" and "f"
    // because the values are equal, not because the object is the same.
    text.replaceCharactersInRange_withAttributedString(MakeRange(1, 2), AttributedString("XY", {{"k", 1}}));
    EXPECT_EQ(describedRuns(text), "aXYf{k=1}");
    EXPECT_EQ(text.runs().count(), 1);
}

TEST(AttributedString, NumbersOfEqualValueCoalesceAcrossKinds) {
    auto text = makeText("ab");
    text.addAttribute_value_range("u", 1, MakeRange(0, 1));
    // An integer 1 and a floating 1.0 compare equal as values, so the second run must join the
    // first.
    text.addAttribute_value_range("u", 1.0, MakeRange(1, 1));
    EXPECT_EQ(text.runs().count(), 1);
}

// One replacement by "XY": the range it replaces and the runs expected afterwards, in the form
// describedRuns writes.
struct InsertionCase {
    const char* name;
    ns::Integer location;
    ns::Integer length;
    const char* expected;
};

// The text is "ab" bold then "cd" italic.
const InsertionCase kInsertionCases[] = {
    {"AtStartTakesFirstCharacter", 0, 0, "XYab{b=1}cd{i=1}"},
    {"InMiddleTakesCharacterBefore", 2, 0, "abXY{b=1}cd{i=1}"},
    {"AtEndTakesLastCharacter", 4, 0, "ab{b=1}cdXY{i=1}"},
    {"ReplacementTakesFirstReplacedCharacter", 1, 2, "aXY{b=1}d{i=1}"},
    {"WholeTextReplacedTakesFirstCharacter", 0, 4, "XY{b=1}"},
};

TEST(AttributedString, InsertedCharactersInheritNeighbourAttributes) {
    for (const auto& row : kInsertionCases) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so no row sees the edit of another.
        auto text = makeText("abcd", {{"b", 1}});
        // Setting drops "b" from "cd", so the two halves share no attribute and the expected text
        // shows which side the new characters took theirs from. For the range {1, 2}, "b" is the
        // first character replaced, so "XY" turns bold and only "d" stays italic.
        text.setAttributes_range({{"i", 1}}, MakeRange(2, 2));
        text.replaceCharactersInRange_withString(MakeRange(row.location, row.length), "XY");
        EXPECT_EQ(describedRuns(text), row.expected);
    }
}

TEST(AttributedString, InsertionIntoEmptyTextHasNoAttributes) {
    MutableAttributedString text;
    // There is no character before or after to take attributes from, so the new ones get the empty
    // dictionary.
    text.replaceCharactersInRange_withString(MakeRange(0, 0), "new");
    EXPECT_EQ(describedRuns(text), "new{}");
}

TEST(AttributedString, AttributedInsertKeepsItsOwnRuns) {
    auto text = makeText("ad", {{"k", 1}});
    MutableAttributedString inserted = makeText("bc", {{"k", 2}});
    // Gives the inserted text two runs, "b" with k=2 and "c" with k=2 and u=1. Neither equals the
    // k=1 around it, so both must arrive unjoined.
    inserted.addAttribute_value_range("u", 1, MakeRange(1, 1));
    text.insertAttributedString_atIndex(inserted, 1);
    EXPECT_EQ(describedRuns(text), "a{k=1}b{k=2}c{k=2,u=1}d{k=1}");
    // The attributes of "e" equal those of the last run, so it joins "d".
    text.appendAttributedString(AttributedString("e", {{"k", 1}}));
    EXPECT_EQ(describedRuns(text), "a{k=1}b{k=2}c{k=2,u=1}de{k=1}");
    text.appendAttributedString(text);  // appending itself reads the text before the change
    EXPECT_EQ(text.string(), ns::String("abcdeabcde"));
}

// The first two runs have the same "k" and differ only in "u". Walking whole runs must keep them
// apart, while walking "k" alone may join them, and the cases below rest on that difference.
class EnumerationTest : public testing::Test {
protected:
    // Runs: "aa"{k=1} "bb"{k=1,u=1} "cc"{k=2}
    void SetUp() override {
        text_ = makeText("aabbcc", {{"k", 1}});
        text_.addAttribute_value_range("u", 1, MakeRange(2, 2));
        text_.addAttribute_value_range("k", 2, MakeRange(4, 2));
    }
    // Collects the ranges in the order the block receives them. The default of -1 matches no
    // count, so the walk goes to the end; otherwise stop is set after the range that reaches the
    // count has been recorded.
    std::vector<Range> ranges(ns::AttributedStringEnumerationOptions options, Range within, int stopAfter = -1) {
        std::vector<Range> seen;
        text_.enumerateAttributesInRange_options_usingBlock(within, options, [&](const Dictionary&, Range r, bool& stop) {
            seen.push_back(r);
            if (static_cast<int>(seen.size()) == stopAfter) stop = true;
        });
        return seen;
    }
    MutableAttributedString text_;
};

TEST_F(EnumerationTest, RunsForwardReverseAndClipped) {
    const auto none = static_cast<ns::AttributedStringEnumerationOptions>(0);
    EXPECT_EQ(ranges(none, MakeRange(0, 6)), (std::vector<Range>{{0, 2}, {2, 2}, {4, 2}}));
    EXPECT_EQ(ranges(ns::AttributedStringEnumerationReverse, MakeRange(0, 6)), (std::vector<Range>{{4, 2}, {2, 2}, {0, 2}}));
    // {1, 4} covers positions 1 to 4, so it cuts the first run to {1, 1} and the last to {4, 1}.
    // The ranges stay in positions of the whole text.
    EXPECT_EQ(ranges(none, MakeRange(1, 4)), (std::vector<Range>{{1, 1}, {2, 2}, {4, 1}}));
    EXPECT_EQ(ranges(ns::AttributedStringEnumerationReverse, MakeRange(1, 4)), (std::vector<Range>{{4, 1}, {2, 2}, {1, 1}}));
    // An empty range must not call the block at all, even inside a run.
    EXPECT_TRUE(ranges(none, MakeRange(3, 0)).empty());
}

TEST_F(EnumerationTest, StopEndsTheWalk) {
    EXPECT_EQ(ranges(static_cast<ns::AttributedStringEnumerationOptions>(0), MakeRange(0, 6), 1),
              (std::vector<Range>{{0, 2}}));
    // The count follows the walk, so stopping after two in reverse leaves the last two runs, the
    // last one first.
    EXPECT_EQ(ranges(ns::AttributedStringEnumerationReverse, MakeRange(0, 6), 2), (std::vector<Range>{{4, 2}, {2, 2}}));
}

TEST_F(EnumerationTest, OneAttributeMergesEqualValuesUnlessNotRequired) {
    struct Row {
        const char* name;
        ns::AttributedStringEnumerationOptions options;
        std::vector<std::pair<ns::Integer, Range>> expected;  // value of "k", range
    };
    // With "k" alone, the runs {0, 2} and {2, 2} both hold 1 and are given as {0, 4}, in either
    // direction. The third row asks not to join, and the same two come separately with equal
    // values.
    const Row rows[] = {
        {"Forward", static_cast<ns::AttributedStringEnumerationOptions>(0), {{1, {0, 4}}, {2, {4, 2}}}},
        {"Reverse", ns::AttributedStringEnumerationReverse, {{2, {4, 2}}, {1, {0, 4}}}},
        {"PerRun", ns::AttributedStringEnumerationLongestEffectiveRangeNotRequired, {{1, {0, 2}}, {1, {2, 2}}, {2, {4, 2}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::pair<ns::Integer, Range>> seen;
        text_.enumerateAttribute_inRange_options_usingBlock("k", MakeRange(0, 6), row.options,
                                                            [&](const ns::Id& value, Range r, bool&) {
                                                                seen.emplace_back(value.integerValue(), r);
                                                            });
        EXPECT_EQ(seen, row.expected);
    }
}

TEST_F(EnumerationTest, BlockMayChangeAttributesOfItsRange) {
    text_.enumerateAttributesInRange_options_usingBlock(MakeRange(0, 6), static_cast<ns::AttributedStringEnumerationOptions>(0),
                                                        [&](const Dictionary&, Range r, bool&) {
                                                            // Changes the very runs being walked. The walk must
                                                            // still give each remaining run its right range and
                                                            // the block its right attributes. The three runs
                                                            // stay apart afterwards because only "bb" has "u".
                                                            text_.addAttribute_value_range("k", 9, r);
                                                        });
    EXPECT_EQ(describedRuns(text_), "aa{k=9}bb{k=9,u=1}cc{k=9}");
}

TEST_F(EnumerationTest, EffectiveRangeIsTheRunLongestRangeSpansEqualValues) {
    Range effective;
    EXPECT_EQ(text_.attribute_atIndex_effectiveRange("k", 1, &effective), ns::Id(1));
    // The plain effective range ends with the run at 2, although "k" keeps the value 1 up to 4.
    EXPECT_EQ(effective, MakeRange(0, 2));

    Range longest;
    text_.attribute_atIndex_longestEffectiveRange_inRange("k", 1, &longest, MakeRange(0, 6));
    // The longest range crosses the run boundary at 2, because the value of "k" is the same on
    // both sides.
    EXPECT_EQ(longest, MakeRange(0, 4));
    text_.attribute_atIndex_longestEffectiveRange_inRange("k", 3, &longest, MakeRange(1, 2));
    // The value spans {0, 4}, but the answer may not leave the range asked about, so it is cut at
    // both ends.
    EXPECT_EQ(longest, MakeRange(1, 2));

    // An absent attribute is nil over the runs that lack it.
    EXPECT_TRUE(text_.attribute_atIndex_longestEffectiveRange_inRange("u", 5, &longest, MakeRange(0, 6)).isNil());
    // Position 5 has no "u". The stretch without it reaches back to 4, where "bb" ends, and the
    // answer must not take in "aa", which lacks "u" too but lies beyond.
    EXPECT_EQ(longest, MakeRange(4, 2));

    auto attributes = text_.attributesAtIndex_effectiveRange(3, &effective);
    EXPECT_EQ(effective, MakeRange(2, 2));
    EXPECT_EQ(attributes.objectForKey("u"), ns::Id(1));
}

TEST(AttributedString, SubstringAndEquality) {
    auto text = makeText("hello world", {{"k", 1}});
    text.addAttribute_value_range("u", 1, MakeRange(6, 5));
    // Takes positions 4 to 7, "o wo". The attribute "u" starts at 6 in the source and so at 2 in
    // the piece, which must count its positions from its own start.
    AttributedString sub = text.attributedSubstringFromRange(MakeRange(4, 4));
    EXPECT_EQ(describedRuns(sub), "o {k=1}wo{k=1,u=1}");

    MutableAttributedString same = makeText("o wo", {{"k", 1}});
    same.addAttribute_value_range("u", 1, MakeRange(2, 2));
    EXPECT_TRUE(sub.isEqualToAttributedString(same));
    // Equality through the object wrapper goes by contents, so a plain and a mutable string of the
    // same text and runs are equal.
    EXPECT_TRUE(ns::Id(std::make_shared<AttributedString>(sub)) == ns::Id(std::make_shared<MutableAttributedString>(same)));

    // Widens "u" by one character. The characters still match, so only the runs can make the two
    // differ.
    same.addAttribute_value_range("u", 1, MakeRange(1, 1));
    EXPECT_FALSE(sub.isEqualToAttributedString(same));
    EXPECT_FALSE(sub.isEqualToAttributedString(AttributedString("o wo", {{"k", 1}})));
}

TEST(AttributedString, OutOfRangeArgumentsRaiseRangeException) {
    auto text = makeText("abc", {{"k", 1}});
    // True only for an exception named as a range exception. Another name or no exception gives
    // false, and other exception types pass through and fail the test.
    auto raisesRange = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const ns::Exception& e) {
            return e.name() == ns::NSRangeException;
        }
        return false;
    };
    Range r;
    // Index 3 equals the length: it is a valid place to insert but names no character.
    EXPECT_TRUE(raisesRange([&] { text.attributesAtIndex_effectiveRange(3, &r); }));
    EXPECT_TRUE(raisesRange([&] { text.attribute_atIndex_effectiveRange("k", -1, &r); }));
    EXPECT_TRUE(raisesRange([&] { text.addAttribute_value_range("u", 1, MakeRange(2, 2)); }));
    // An empty range may start at the end, 3, but not beyond it.
    EXPECT_TRUE(raisesRange([&] { text.replaceCharactersInRange_withString(MakeRange(4, 0), "x"); }));
    EXPECT_TRUE(raisesRange([&] { text.deleteCharactersInRange(MakeRange(1, 3)); }));
    EXPECT_TRUE(raisesRange([&] { text.attributedSubstringFromRange(MakeRange(0, 4)); }));
    EXPECT_TRUE(raisesRange([&] {
        // A reverse walk starts from the end of the range, so this one must be refused before any
        // run is looked up.
        text.enumerateAttributesInRange_options_usingBlock(MakeRange(2, 5), ns::AttributedStringEnumerationReverse,
                                                           [](const Dictionary&, Range, bool&) {});
    }));
    EXPECT_EQ(describedRuns(text), "abc{k=1}");  // nothing changed by the refused calls
}

// Records what the editing hook reports, as the text storage will use it.
class RecordingText : public MutableAttributedString {
public:
    using MutableAttributedString::MutableAttributedString;
    // One entry per call of the hook, in the order of the edits.
    std::vector<std::string> edits;

protected:
    // Writes mask, location, length and change of length: "2@0+1d-2" is a character edit whose new
    // text is {0, 1} and which made the text 2 shorter.
    void edited_range_changeInLength(ns::UInteger mask, Range range, ns::Integer delta) override {
        edits.push_back(std::to_string(mask) + "@" + std::to_string(range.location) + "+" + std::to_string(range.length) +
                        "d" + std::to_string(delta));
    }
};

TEST(AttributedString, EditsReportWhatChanged) {
    RecordingText text(ns::String("abcdef"));
    // The batch neither delays nor merges reports here: the hook is called after each edit, and
    // the batch only raises the level, which must be back at 0 at the end.
    text.beginEditing();
    text.addAttribute_value_range("u", 1, MakeRange(1, 2));
    text.replaceCharactersInRange_withString(MakeRange(0, 3), "X");
    text.replaceCharactersInRange_withAttributedString(MakeRange(1, 0), AttributedString("YZ"));
    text.deleteCharactersInRange(MakeRange(0, 1));
    text.endEditing();
    EXPECT_EQ(text.editingLevel(), 0);
    // The text goes from "abcdef" to "Xdef", "XYZdef" and "YZdef". Ranges are those of the new
    // text, so the deletion reports an empty range at 0. Inserting an attributed string gives 3,
    // characters and attributes together.
    EXPECT_EQ(text.edits, (std::vector<std::string>{"1@1+2d0", "2@0+1d-2", "3@1+2d2", "2@0+0d-1"}));
}

}  // namespace

namespace {

// Writes what an archived attributed string holds, with runs of our choosing.
class ForgedAttributedString final : public ns::Object, public ns::Coding {
public:
    // Pairs of a run length and an index into the table of attributes, laid flat.
    ns::Array runs;
    void encodeWithCoder(ns::KeyedArchiver& coder) const override {
        coder.encodeObject_forKey(ns::Id("abc"), "NSString");
        ns::AttributedString real("abc", {{"k", 1}});
        // The real string supplies a table with one dictionary, so index 0 in the forged runs is
        // valid and a row using it can be wrong only in its lengths or types.
        real.encodeWithCoder(coder);  // the table of the real string
        coder.encodeObject_forKey(ns::Id("abc"), "NSString");
        coder.encodeObject_forKey(ns::Id(runs), "NSRuns");
    }
    // Takes the name of the real class, so that decoding builds an attributed string from these
    // values.
    ns::String className() const override { return u"NSAttributedString"; }
};

TEST(AttributedStringArchive, PlainValuesSurviveArchiving) {
    auto text = std::make_shared<MutableAttributedString>(makeText("hello world", {{"k", 1}}));
    text->addAttribute_value_range("name", "bold", MakeRange(0, 5));
    // Makes three runs with a string, an integer and a floating value among them: "hello", the
    // space, and "world" with "k" at 2.5.
    text->addAttribute_value_range("k", 2.5, MakeRange(6, 5));
    ns::ErrorPtr error;
    auto data = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(text, true, &error);
    ASSERT_TRUE(data) << (error ? error->description().UTF8String() : "");
    auto back = ns::KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<AttributedString>(
        AttributedString::archiveClasses(), *data, &error);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqualToAttributedString(*text));
    // The caller asks for the base class, yet the archive keeps the class that was written, so the
    // mutable kind comes back.
    EXPECT_EQ(back->className(), ns::String("NSMutableAttributedString"));
}

TEST(AttributedStringArchive, RunsThatDoNotFitTheStringDecodeToNilWithError) {
    // The string "abc" has 3 characters. Lengths of 2 and 4 miss that, and {0, 0, 3, 0} adds up to
    // 3 but is refused for its empty run. Index 7 is not in the table, a lone 3 has no index, and
    // "3" is text where a number is needed.
    const std::vector<std::pair<const char*, ns::Array>> rows = {
        {"TooShort", {2, 0}},
        {"TooLong", {4, 0}},
        {"EmptyRun", {0, 0, 3, 0}},
        {"UnknownAttributes", {3, 7}},
        {"OddCount", {3}},
        {"NotNumbers", {"3", 0}},
    };
    for (const auto& [name, runs] : rows) {
        SCOPED_TRACE(name);
        auto forged = std::make_shared<ForgedAttributedString>();
        forged->runs = runs;
        ns::ErrorPtr error;
        auto data = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(forged, true, &error);
        // Archiving must succeed, so that the failure below can only come from decoding.
        ASSERT_TRUE(data);
        auto back = ns::KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<AttributedString>(
            AttributedString::archiveClasses(), *data, &error);
        EXPECT_FALSE(back);
        ASSERT_TRUE(error);
        // Each row must give the same error code: a caller learns that the data is corrupt, not
        // which rule it broke.
        EXPECT_EQ(error->code(), ns::NSCoderReadCorruptError);
    }
}

}  // namespace

namespace {

TEST(AttributedString, AStringSetInOneRunEditsAsItsAttributedStringDoes) {
    const Dictionary underline{{ns::UnderlineStyleAttributeName, ns::Id(1)}};
    struct Row {
        const char* name;
        const char* before;
        const char16_t* after;
        // The last row's text is 4 UTF-16 units long, since its final character takes a surrogate
        // pair. Lengths and ranges count units, so replacing "old" must report length 4 and a
        // change of 1.
        Dictionary attributes;
    };
    const Row rows[] = {
        {"into an empty text", "", u"new words", underline},
        {"over a styled text", "old words", u"new", underline},
        {"the empty text over a text", "old", u"", underline},
        {"without attributes", "old", u"a\u00e9\U0001F600", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both texts start equal and get the same preparation, so a later difference comes from
        // the way the new text was set.
        RecordingText whole(ns::String(row.before), Dictionary{});
        RecordingText inPlace(ns::String(row.before), Dictionary{});
        // Styling {1, 1} needs a second character, and the row that starts empty would raise a
        // range exception. In the other rows it splits the old text, so the new text must replace
        // several runs.
        if (whole.length() > 1) {
            whole.addAttribute_value_range(ns::FontAttributeName, ns::Id(2), MakeRange(1, 1));
            inPlace.addAttribute_value_range(ns::FontAttributeName, ns::Id(2), MakeRange(1, 1));
        }
        whole.setAttributedString(AttributedString(ns::String(row.after), row.attributes));
        inPlace.setString_attributes(ns::String(row.after), row.attributes);
        EXPECT_EQ(inPlace.string(), whole.string());
        EXPECT_EQ(describedRuns(inPlace), describedRuns(whole));
        // The reports must agree too, not just the result: for "old words" becoming "new" both
        // give the styling edit and then "3@0+3d-6".
        EXPECT_EQ(inPlace.edits, whole.edits);
    }
}

}  // namespace
