// A first, coarse form: common prefix and suffix, the middle as one deletion
// and one insertion. It keeps the contract while the full diff is written.
#include "Toolkit/Diff/NYXTextDiff.hpp"

#include <algorithm>

namespace NYXTextDiff {

namespace {

bool isLeadSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isTrailSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::optional<Runs> diff(const std::optional<std::u16string_view>& oldText,
                         const std::optional<std::u16string_view>& newText, const Options&) {
    if (!oldText || !newText) return std::nullopt;
    std::u16string_view a = *oldText, b = *newText;
    Runs runs;
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    if (prefix > 0 && prefix < std::max(a.size(), b.size()) && isLeadSurrogate(a[prefix - 1])) --prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
    if (suffix > 0 && isTrailSurrogate(a[a.size() - suffix])) --suffix;
    if (prefix) runs.push_back({Operation::Equal, std::u16string(a.substr(0, prefix))});
    if (a.size() > prefix + suffix) runs.push_back({Operation::Delete, std::u16string(a.substr(prefix, a.size() - prefix - suffix))});
    if (b.size() > prefix + suffix) runs.push_back({Operation::Insert, std::u16string(b.substr(prefix, b.size() - prefix - suffix))});
    if (suffix) runs.push_back({Operation::Equal, std::u16string(a.substr(a.size() - suffix))});
    return runs;
}

void semanticCleanup(Runs&) {}

std::size_t distance(const std::optional<Runs>& runs) {
    if (!runs) return 0;
    std::size_t total = 0, inserted = 0, deleted = 0;
    for (const Run& run : *runs) {
        if (run.operation == Operation::Insert) inserted += run.text.size();
        else if (run.operation == Operation::Delete) deleted += run.text.size();
        else {
            total += std::max(inserted, deleted);
            inserted = deleted = 0;
        }
    }
    return total + std::max(inserted, deleted);
}

}  // namespace NYXTextDiff
