// The run tree against the plainest model of styled text: one attribute
// dictionary per character. Random edits of every kind must leave both with
// the same runs, coalesced, whatever shape the tree took.
#include "Platform/Foundation/StyledText/AttributeRuns.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using ns::AttributeRuns;
using ns::Dictionary;
using ns::MakeRange;
using ns::Range;

using Model = std::vector<AttributeRuns::Attributes>;

// Number 0 is the empty dictionary and any other n is {"k": n}. Each call with n above 0 makes a
// new dictionary, so two runs of the same number are equal by value but not the same object.
AttributeRuns::Attributes attributesNumbered(int n) {
    return n == 0 ? AttributeRuns::emptyAttributes() : std::make_shared<const Dictionary>(Dictionary{{"k", n}});
}

// The runs the model implies: maximal stretches of equal attributes.
std::vector<std::pair<Range, int>> modelRuns(const Model& model) {
    // Each dictionary is reduced to its number, with 0 for an empty one. A model of 0, 0, 2 gives
    // {0, 2} with 0 and {2, 1} with 2.
    std::vector<std::pair<Range, int>> out;
    for (std::size_t i = 0; i < model.size(); ++i) {
        const int value = model[i]->count() ? static_cast<int>(model[i]->objectForKey("k").integerValue()) : 0;
        if (!out.empty() && out.back().second == value) {
            ++out.back().first.length;
        } else {
            out.push_back({MakeRange(static_cast<ns::Integer>(i), 1), value});
        }
    }
    return out;
}

// Lists the runs just as the tree reports them, without joining any, so two equal neighbours left
// apart in the tree show up as a mismatch with modelRuns.
std::vector<std::pair<Range, int>> actualRuns(const AttributeRuns& runs) {
    std::vector<std::pair<Range, int>> out;
    runs.forEachRun(MakeRange(0, runs.length()), [&](const AttributeRuns::Run& run) {
        out.push_back({run.range, run.attributes->count() ? static_cast<int>(run.attributes->objectForKey("k").integerValue()) : 0});
        return true;
    });
    return out;
}

AttributeRuns runsOf(const Model& model) {
    // The null dictionary must act as the empty one here and in the tests below: actualRuns reads
    // through the pointer of each run it is given.
    AttributeRuns runs(static_cast<ns::Integer>(model.size()), nullptr);
    // Setting one character at a time makes the tree split and join its way to the final runs, a
    // different route from the edits it is compared with.
    for (std::size_t i = 0; i < model.size(); ++i) runs.setAttributes(MakeRange(static_cast<ns::Integer>(i), 1), model[i]);
    return runs;
}

TEST(AttributeRuns, RandomEditsMatchOneDictionaryPerCharacter) {
    // A fixed seed repeats the same edits on every run with the same library, and the traced step
    // tells which edit failed.
    std::mt19937 random(7);
    // The upper bound is included: below(3) gives 0 to 3.
    auto below = [&](ns::Integer n) { return std::uniform_int_distribution<ns::Integer>(0, n)(random); };
    Model model(50, AttributeRuns::emptyAttributes());
    AttributeRuns runs(50, nullptr);
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        const ns::Integer length = static_cast<ns::Integer>(model.size());
        const ns::Integer location = below(length);
        // The location may equal the length, which leaves only an empty range at the end.
        // Elsewhere the range is at most 12 long and never passes the end.
        const Range range = MakeRange(location, below(std::min<ns::Integer>(length - location, 12)));
        const int value = static_cast<int>(below(3));
        // Draws of 2 and 3 both reach the default case, so about half the steps replace characters
        // and the rest split between setting and transforming.
        switch (below(3)) {
        case 0:
            runs.setAttributes(range, attributesNumbered(value));
            for (ns::Integer i = range.location; i < range.max(); ++i) model[static_cast<std::size_t>(i)] = attributesNumbered(value);
            break;
        case 1:
            // Every run moves one value up, so neighbours can become equal.
            runs.transformAttributes(range, [](const Dictionary& old) {
                // Only 2 wraps to the empty dictionary; a 3 from the setting case climbs to 4 and
                // on. A 0 inside the range beside a 1 just outside it becomes 1, so the joining
                // must also reach across the edge of the range.
                const int was = old.count() ? static_cast<int>(old.objectForKey("k").integerValue()) : 0;
                return was == 2 ? Dictionary{} : Dictionary{{"k", was + 1}};
            });
            for (ns::Integer i = range.location; i < range.max(); ++i) {
                auto& at = model[static_cast<std::size_t>(i)];
                const int was = at->count() ? static_cast<int>(at->objectForKey("k").integerValue()) : 0;
                at = attributesNumbered(was == 2 ? 0 : was + 1);
            }
            break;
        default: {
            // Up to 6 characters go in, and none once the model holds more than 200, so a long
            // text can only shrink. With an empty range this is a pure insertion, with nothing
            // inserted a pure deletion, and with both empty it must change nothing.
            Model inserted(static_cast<std::size_t>(below(model.size() > 200 ? 0 : 6)));
            for (auto& at : inserted) at = attributesNumbered(static_cast<int>(below(2)));
            runs.replace(range, runsOf(inserted));
            model.erase(model.begin() + range.location, model.begin() + range.max());
            model.insert(model.begin() + range.location, inserted.begin(), inserted.end());
            break;
        }
        }
        // These comparisons stop the test at the first difference, since after it the model and
        // the runs would no longer describe the same text.
        ASSERT_EQ(runs.length(), static_cast<ns::Integer>(model.size()));
        const auto expected = modelRuns(model);
        ASSERT_EQ(actualRuns(runs), expected);
        ASSERT_EQ(runs.count(), static_cast<ns::Integer>(expected.size()));
        if (!model.empty()) {
            // The index must name an existing character, hence the size less one and the check for
            // an empty model.
            const ns::Integer index = below(static_cast<ns::Integer>(model.size()) - 1);
            const auto run = runs.runAtIndex(index);
            EXPECT_LE(run.range.location, index);
            EXPECT_GT(run.range.max(), index);
            // `location` and `length` are from before the edit. With length 50, location 30 makes
            // the slice start at 0 and location 10 makes it start at 10; the start is then held
            // within the new length, and the slice may be empty.
            const Range part = MakeRange(location > length / 2 ? 0 : location, 0);
            const Range slice = MakeRange(std::min(part.location, runs.length()), below(runs.length() - std::min(part.location, runs.length())));
            Model sliced(model.begin() + slice.location, model.begin() + slice.max());
            EXPECT_TRUE(runs.subruns(slice).isEqual(runsOf(sliced)));
        }
    }
    AttributeRuns copy = runs;
    EXPECT_TRUE(copy.isEqual(runs));
    copy.setAttributes(MakeRange(0, copy.length()), attributesNumbered(1));
    EXPECT_EQ(actualRuns(runs), modelRuns(model));  // the copy shares nothing that edits reach
}

// Runs appended in order give the runs of the model, coalesced (equal
// neighbours join, whether equal dictionaries or, for interned ones, the
// same dictionary; empty runs vanish), and the tree they make takes later
// edits like any other.
TEST(AttributeRuns, AppendedRunsMatchTheModelAndTakeEdits) {
    std::mt19937 random(11);
    auto below = [&](ns::Integer n) { return std::uniform_int_distribution<ns::Integer>(0, n)(random); };
    // Comparing by identity joins runs only when they hold the same object, so both numbers need
    // one dictionary each for the whole test.
    const AttributeRuns::Attributes interned[] = {attributesNumbered(0), attributesNumbered(1)};
    for (auto equality : {AttributeRuns::Appender::Equality::ByValue, AttributeRuns::Appender::Equality::ByIdentity}) {
        for (int sample = 0; sample < 60; ++sample) {
            SCOPED_TRACE(sample);
            Model model;
            AttributeRuns::Appender appender(equality);
            // The first five samples have at most 3 runs, possibly none, to reach the empty and
            // the smallest trees; later ones have up to 400.
            const ns::Integer count = below(sample < 5 ? 3 : 400);
            for (ns::Integer run = 0; run < count; ++run) {
                // A length of 0 adds nothing to the model, so the appender must drop that run and
                // still join the runs on either side of it.
                const ns::Integer length = below(4);
                const int value = static_cast<int>(below(1));
                if (equality == AttributeRuns::Appender::Equality::ByIdentity) {
                    appender.append(length, interned[value]);
                } else {
                    // A fresh dictionary each time: equal values are equal, not the same.
                    appender.append(length, value == 0 && below(1) == 0 ? nullptr : attributesNumbered(value));
                }
                // Null and the empty dictionary are both 0 in the model, so the appender must join
                // them when it compares by value.
                model.insert(model.end(), static_cast<std::size_t>(length), attributesNumbered(value));
            }
            EXPECT_EQ(appender.length(), static_cast<ns::Integer>(model.size()));
            AttributeRuns runs = appender.finish();
            // Finishing hands the runs over and leaves the appender empty.
            EXPECT_EQ(appender.length(), 0);
            ASSERT_EQ(runs.length(), static_cast<ns::Integer>(model.size()));
            ASSERT_EQ(actualRuns(runs), modelRuns(model));
            ASSERT_EQ(runs.count(), static_cast<ns::Integer>(modelRuns(model).size()));
            for (int edit = 0; edit < 20 && !model.empty(); ++edit) {
                // The location names an existing character even when the range drawn from it is
                // empty, so the lookup by index below is valid. Setting attributes keeps the
                // length, so the model cannot become empty between edits.
                const ns::Integer location = below(static_cast<ns::Integer>(model.size()) - 1);
                const Range range =
                    MakeRange(location, below(std::min<ns::Integer>(static_cast<ns::Integer>(model.size()) - location, 5)));
                const int value = static_cast<int>(below(1));
                runs.setAttributes(range, attributesNumbered(value));
                for (ns::Integer i = range.location; i < range.max(); ++i) model[static_cast<std::size_t>(i)] = attributesNumbered(value);
                ASSERT_EQ(actualRuns(runs), modelRuns(model));
                const auto run = runs.runAtIndex(location);
                EXPECT_LE(run.range.location, location);
                EXPECT_GT(run.range.max(), location);
            }
        }
    }
}

// Restyling works out each distinct dictionary once: the runs that shared a
// dictionary share its result, and sources that give equal results share
// one, so a text of many runs in two styles keeps two dictionaries however
// it is restyled, in place or as a new set of runs.
TEST(AttributeRuns, TransformedRunsShareOneResultPerDistinctDictionary) {
    const AttributeRuns::Attributes bold = std::make_shared<const Dictionary>(Dictionary{{"k", 1}, {"face", "bold"}});
    const AttributeRuns::Attributes italic = std::make_shared<const Dictionary>(Dictionary{{"k", 2}, {"face", "italic"}});
    auto alternating = [&] {
        AttributeRuns::Appender appender(AttributeRuns::Appender::Equality::ByIdentity);
        // Even positions are bold and odd ones italic, so no two neighbours are equal and all 1000
        // runs stay apart.
        for (int run = 0; run < 1000; ++run) appender.append(1, run % 2 ? italic : bold);
        return appender.finish();
    };
    // Counts dictionaries by address. Two equal dictionaries held separately count as two, which a
    // comparison by value would hide.
    auto distinct = [](const AttributeRuns& runs) {
        std::vector<const Dictionary*> seen;
        runs.forEachRun(MakeRange(0, runs.length()), [&](const AttributeRuns::Run& run) {
            if (std::find(seen.begin(), seen.end(), run.attributes.get()) == seen.end()) seen.push_back(run.attributes.get());
            return true;
        });
        return seen.size();
    };
    // Counts how often the block is asked: two distinct dictionaries must cost 2 calls, not 1000.
    int calls = 0;
    auto withSize = [&](const Dictionary& old) {
        ++calls;
        Dictionary updated = old;
        updated.setObject_forKey(12, "size");
        return updated;
    };

    AttributeRuns inPlace = alternating();
    inPlace.transformAttributes(MakeRange(0, 1000), withSize);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(inPlace.count(), 1000);
    EXPECT_EQ(distinct(inPlace), 2u);
    // Position 3 is odd, so it was italic, and it must keep its face beside the added size.
    EXPECT_EQ(inPlace.runAtIndex(3).attributes->objectForKey("size").integerValue(), 12);
    EXPECT_EQ(inPlace.runAtIndex(3).attributes->objectForKey("face").stringValue(), ns::String("italic"));

    calls = 0;
    const AttributeRuns source = alternating();
    const AttributeRuns made = source.transformed(withSize);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(made.count(), 1000);
    EXPECT_EQ(distinct(made), 2u);
    EXPECT_EQ(made.runAtIndex(0).attributes->objectForKey("face").stringValue(), ns::String("bold"));
    // Made from runs given up, the same runs, and those left empty.
    AttributeRuns givenUp = alternating();
    const AttributeRuns madeFromGivenUp = std::move(givenUp).transformed(withSize);
    EXPECT_TRUE(madeFromGivenUp.isEqual(made));
    EXPECT_EQ(distinct(madeFromGivenUp), 2u);
    // Read after the move on purpose: the given up runs must be left with length 0.
    EXPECT_EQ(givenUp.length(), 0);

    // Both styles made one: one shared dictionary, and the runs coalesce.
    auto plain = [](const Dictionary&) { return Dictionary{{"size", 12}}; };
    AttributeRuns flattened = alternating();
    flattened.transformAttributes(MakeRange(0, 1000), plain);
    EXPECT_EQ(flattened.count(), 1);
    EXPECT_EQ(source.transformed(plain).count(), 1);

    // Bold and italic made one, underlined text apart: the runs cannot
    // coalesce, yet the equal results are one dictionary.
    const AttributeRuns::Attributes underlined = std::make_shared<const Dictionary>(Dictionary{{"k", 3}, {"underline", 1}});
    AttributeRuns::Appender appender(AttributeRuns::Appender::Equality::ByIdentity);
    // The pattern bold, underlined, italic repeats 333 times.
    for (int run = 0; run < 999; ++run) appender.append(1, run % 3 == 0 ? bold : run % 3 == 1 ? underlined : italic);
    const AttributeRuns three = appender.finish();
    auto faceless = [](const Dictionary& old) {
        Dictionary updated = old;
        updated.erase("k");
        updated.erase("face");
        return updated;
    };
    // Without "k" and "face", bold and italic are both empty. The italic of each group then joins
    // the bold of the next, at 332 places, and 999 less 332 leaves 667 runs.
    EXPECT_EQ(three.transformed(faceless).count(), 667);
    EXPECT_EQ(distinct(three.transformed(faceless)), 2u);
}

}  // namespace
