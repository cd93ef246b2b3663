// Generated pairs: random texts of several kinds and random edits of them.
// Every list spells both texts, keeps pairs whole and stays plain; without a
// budget and below the line pass it is as short as the reference's.
#include "Toolkit/Diff/NYXTextDiff.hpp"
#include "Toolkit/Diff/NYXTextDiffChecks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The alphabets the texts are drawn from; each is a list of code points as UTF-16.
const std::vector<std::u16string> kAlphabets[] = {
    {u"a", u"b", u"c", u" ", u"\n"},                                      // small, many repeats
    {u"\n", u"\n", u"\n", u"x"},                                          // mostly line feeds
    {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"."},               // no line feeds
    {u"a"},                                                               // one character repeated
    {u"\U0001F600", u"\U0001F601", u"\U0001FA00", u"a", u"\n", u"\u00E9"}, // pairs sharing halves
};

// Every draw comes from one engine with a given seed, so a run can be repeated. Adding or
// reordering a draw changes all pairs after it. The distribution's algorithm is left to the
// standard library, so another library may give other pairs.
class PairGenerator {
public:
    explicit PairGenerator(unsigned seed) : pRandom(seed) {}

    // The maximum is inclusive and counts code points, not units: 60 points can be up to 120
    // units. A length of 0 gives the empty text.
    std::u16string text(const std::vector<std::u16string>& alphabet, std::size_t maximum) {
        std::u16string out;
        const std::size_t length = pick(maximum);
        for (std::size_t i = 0; i < length; ++i) out += alphabet[pick(alphabet.size() - 1)];
        return out;
    }

    // Deletes, inserts and replaces a few stretches, by code point.
    std::u16string edited(const std::u16string& original, const std::vector<std::u16string>& alphabet) {
        // Editing a list of whole code points means that no edit can cut a surrogate pair in two.
        std::vector<std::u16string> points;
        for (std::size_t i = 0; i < original.size(); ++i) {
            // Looking at the lead alone is enough because the alphabets hold whole code points, so
            // a trail follows each lead.
            const bool pair = original[i] >= 0xD800 && original[i] <= 0xDBFF && i + 1 < original.size();
            points.push_back(original.substr(i, pair ? 2 : 1));
            if (pair) ++i;
        }
        // Zero to four edits; with zero the two texts are equal, which covers that case too.
        for (std::size_t edits = pick(4); edits > 0; --edits) {
            // May equal the size, the position after the last point: an insertion then appends,
            // and the span below becomes 0.
            const std::size_t at = pick(points.size());
            // Cut to what is left: with 10 points, position 8 and a drawn 4, the span is 2.
            const std::size_t span = std::min(pick(4), points.size() - at);
            switch (pick(2)) {
            case 0: points.erase(points.begin() + at, points.begin() + at + span); break;
            // Each point goes in at the same position, so they end up in reverse order of drawing.
            case 1: for (std::size_t k = pick(4); k > 0; --k) points.insert(points.begin() + at, alphabet[pick(alphabet.size() - 1)]); break;
            default: for (std::size_t k = at; k < at + span; ++k) points[k] = alphabet[pick(alphabet.size() - 1)]; break;
            }
        }
        std::u16string out;
        for (const auto& point : points) out += point;
        return out;
    }

    // Both ends are included, hence the size() - 1 for an index. The list must not be empty, or
    // that subtraction would wrap around.
    std::size_t pick(std::size_t maximum) { return std::uniform_int_distribution<std::size_t>(0, maximum)(pRandom); }

private:
    std::mt19937 pRandom;
};

// The reference counts single units and may keep half a pair, while the diff must not. For U+1F600
// against U+1F601 the reference finds 2 edited units, but replacing whole points takes 4, so such
// texts are left out of the length check.
bool hasSurrogates(const std::u16string& text) {
    return std::any_of(text.begin(), text.end(), [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; });
}

// The fewest deleted plus inserted units, by the plain O(ND) greedy search
// with the whole diagonal array.
std::size_t referenceEditCount(const std::u16string& a, const std::u16string& b) {
    // Signed, because diagonals k = x - y run below zero.
    const auto n = static_cast<long>(a.size()), m = static_cast<long>(b.size());
    // Shifts diagonal -(n+m) to index 1, leaving a spare slot at each end for the neighbours. The
    // zero in slot k = 1 starts the search at x = 0.
    const long offset = n + m + 1;
    std::vector<long> reach(static_cast<std::size_t>(2 * offset + 1), 0);
    for (long d = 0; d <= n + m; ++d) {
        // With d edits only diagonals of d's parity can be reached. The neighbours therefore still
        // hold the round before, and one array is enough.
        for (long k = -d; k <= d; k += 2) {
            // Coming from k+1 inserts a unit of b and keeps x; coming from k-1 deletes a unit of a
            // and moves x on. For "ab" to "b", d = 1 and k = 1 give x = 1, the equal "b" moves on
            // to the end, and the result is 1.
            long x = (k == -d || (k != d && reach[k - 1 + offset] < reach[k + 1 + offset])) ? reach[k + 1 + offset]
                                                                                         : reach[k - 1 + offset] + 1;
            long y = x - k;
            while (x < n && y < m && a[x] == b[y]) ++x, ++y;
            reach[k + offset] = x;
            if (x >= n && y >= m) return static_cast<std::size_t>(d);
        }
    }
    return static_cast<std::size_t>(n + m);
}

// Unprintable units appear as decimal numbers, a line feed as <10>, so the trace stays on one line
// and each half of a pair can be told apart.
std::string describe(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F) out += static_cast<char>(unit);
        else out += "<" + std::to_string(unit) + ">";
    }
    return out;
}

}  // namespace

TEST(TextDiffProperties, GeneratedPairsAreSpelledWholeAndShortest) {
    NYXTextDiff::Options exact;
    exact.timeBudget = std::chrono::seconds(0);
    // No text reaches this size, so the line pass stays out and the result can be held to the
    // shortest length.
    exact.linePassThreshold = std::numeric_limits<std::size_t>::max();
    NYXTextDiff::Options byLines = exact;
    byLines.linePassThreshold = 8;

    PairGenerator generator(20261215);
    for (int round = 0; round < 3000; ++round) {
        const auto& alphabet = kAlphabets[round % std::size(kAlphabets)];
        const std::u16string oldText = generator.text(alphabet, 60);
        // Every seventh round takes two unrelated texts. As 7 and the 5 alphabets share no factor,
        // each alphabet meets both kinds.
        const std::u16string newText = round % 7 == 6 ? generator.text(alphabet, 60) : generator.edited(oldText, alphabet);
        SCOPED_TRACE(describe(oldText) + " -> " + describe(newText));

        for (const auto* options : {&exact, &byLines}) {
            auto runs = NYXTextDiff::diff(oldText, newText, *options);
            ASSERT_TRUE(runs);
            ASSERT_EQ(NYXTextDiffChecks::oldSpelling(*runs), oldText);
            ASSERT_EQ(NYXTextDiffChecks::newSpelling(*runs), newText);
            ASSERT_FALSE(NYXTextDiffChecks::splitsSurrogatePair(*runs));
            ASSERT_FALSE(NYXTextDiffChecks::hasEmptyOrUnmergedRuns(*runs));
            // The address tells which options are in use. Matching whole lines first can miss the
            // shortest list, so byLines is not held to it.
            if (options == &exact && !hasSurrogates(oldText) && !hasSurrogates(newText)) {
                ASSERT_EQ(NYXTextDiffChecks::editedUnits(*runs), referenceEditCount(oldText, newText));
            }

            // Works on the list in place, so the length check has to come before it. Afterwards
            // only spelling, whole pairs and plain form are required.
            NYXTextDiff::semanticCleanup(*runs);
            ASSERT_EQ(NYXTextDiffChecks::oldSpelling(*runs), oldText);
            ASSERT_EQ(NYXTextDiffChecks::newSpelling(*runs), newText);
            ASSERT_FALSE(NYXTextDiffChecks::splitsSurrogatePair(*runs));
            ASSERT_FALSE(NYXTextDiffChecks::hasEmptyOrUnmergedRuns(*runs));
        }
    }
}
