// Random pairs of texts for the diff: the runs must spell both texts, keep
// surrogate pairs whole and stay plain, before and after the clean-up.
//
// Input: the first byte picks the line pass (odd: from 8 units on); every
// further byte is one unit from a small alphabet that makes matches likely
// and holds paired and lone surrogates; byte 0xFF ends the old text.
#include "Toolkit/Diff/NYXTextDiff.hpp"
#include "Toolkit/Diff/NYXTextDiffChecks.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

constexpr char16_t kAlphabet[16] = {u'a',    u'b',    u'c',    u' ',    u'\n',   u'.',    u'a',    u'b',
                                    0xD83D, 0xDE00, 0xDE01, 0xD83E, 0x00E9, u'{',    u'x',    0xDE00};

void check(bool condition) {
    if (!condition) std::abort();
}

void checkRuns(const NYXTextDiff::Runs& runs, const std::u16string& oldText, const std::u16string& newText) {
    check(NYXTextDiffChecks::oldSpelling(runs) == oldText);
    check(NYXTextDiffChecks::newSpelling(runs) == newText);
    check(!NYXTextDiffChecks::splitsSurrogatePair(runs));
    check(!NYXTextDiffChecks::hasEmptyOrUnmergedRuns(runs));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    NYXTextDiff::Options options;
    options.timeBudget = std::chrono::seconds(0);  // deterministic, so a finding replays
    options.linePassThreshold = (data[0] & 1) ? 8 : std::numeric_limits<std::size_t>::max();
    std::u16string texts[2];
    int side = 0;
    for (std::size_t index = 1; index < size; ++index) {
        if (data[index] == 0xFF && side == 0) side = 1;
        else texts[side] += kAlphabet[data[index] & 15];
    }
    auto runs = NYXTextDiff::diff(texts[0], texts[1], options);
    check(runs.has_value());
    checkRuns(*runs, texts[0], texts[1]);
    // Each stretch counts at least its surplus of one side over the other.
    const std::size_t distance = NYXTextDiff::distance(runs);
    const std::size_t longer = std::max(texts[0].size(), texts[1].size());
    const std::size_t shorter = std::min(texts[0].size(), texts[1].size());
    check(distance >= longer - shorter && distance <= longer + shorter);
    NYXTextDiff::semanticCleanup(*runs);
    checkRuns(*runs, texts[0], texts[1]);
    return 0;
}
