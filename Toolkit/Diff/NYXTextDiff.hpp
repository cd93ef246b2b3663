// Character-level difference of two texts in UTF-16 units: an ordered list of
// runs that says what to delete from the old text and what to insert to get
// the new one. Equal and deleted runs in order spell the old text, equal and
// inserted runs the new one; no run ever splits a surrogate pair.
//
// The page comparison reads changes from it and measures how far apart two
// documents are; long texts go through a line-level pass first, and every diff
// ends within its time budget with a correct, if coarser, list.
//
// Example:
//   auto runs = NYXTextDiff::diff(u"kitten", u"sitting");   // {Delete "k"}, {Insert "s"}, {Equal "itt"}, …
//   NYXTextDiff::semanticCleanup(*runs);
//   NYXTextDiff::distance(runs);                              // 3
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NYXTextDiff {

// The values are those the callers store and log.
enum class Operation { Delete = 1, Insert = 2, Equal = 3 };

struct Run {
    Operation operation;
    std::u16string text;
    friend bool operator==(const Run&, const Run&) = default;
};

using Runs = std::vector<Run>;

struct Options {
    // Time allowed for one diff; past it the remaining stretch is given as one
    // deletion and one insertion. Zero or negative: no limit.
    std::chrono::duration<double> timeBudget = std::chrono::seconds(1);
    // Where the deadline is read; tests give a fixed clock or none at all for
    // deterministic lists.
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
    // When what differs between the common prefix and suffix is longer than
    // this on both sides, lines are compared first and only changed blocks of
    // lines unit by unit; the list may then be a little longer than the
    // shortest, as a person reading line by line would see it.
    std::size_t linePassThreshold = 100;
};

// Nil when either text is nil; no runs for two empty texts; one equal run for
// identical non-empty texts.
std::optional<Runs> diff(const std::optional<std::u16string_view>& oldText,
                         const std::optional<std::u16string_view>& newText, const Options& options = {});

// Merges trivial equal stretches into the changes around them, so that the
// list reads as a person would describe the change. Rewrites in place; the
// list still spells both texts.
void semanticCleanup(Runs& runs);

// Sum over the stretches between equal runs of the larger of the inserted and
// the deleted unit counts; 0 for no list.
std::size_t distance(const std::optional<Runs>& runs);

}  // namespace NYXTextDiff
