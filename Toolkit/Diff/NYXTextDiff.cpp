// The entry points: nil and trivial cases, the choice between the unit and
// the line comparison, and the plain form of the result.
#include "Toolkit/Diff/NYXTextDiff.hpp"

#include "Toolkit/Diff/DiffDeadline.hpp"
#include "Toolkit/Diff/DiffEditScript.hpp"
#include "Toolkit/Diff/LinePrePass.hpp"
#include "Toolkit/Diff/MyersDiff.hpp"
#include "Toolkit/Diff/RunNormalisation.hpp"

#include <algorithm>

namespace NYXTextDiff {

std::optional<Runs> diff(const std::optional<std::u16string_view>& oldText,
                         const std::optional<std::u16string_view>& newText, const Options& options) {
    if (!oldText || !newText) return std::nullopt;
    const std::u16string_view a = *oldText, b = *newText;
    if (a == b) return a.empty() ? Runs{} : Runs{{Operation::Equal, std::u16string(a)}};

    DiffDeadline deadline(options);
    DiffEditScript script;
    // The line pass works on what lies between the common prefix and suffix,
    // so one change in a long single line still counts as short.
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const std::u16string_view oldMiddle = a.substr(prefix, a.size() - prefix - suffix);
    const std::u16string_view newMiddle = b.substr(prefix, b.size() - prefix - suffix);
    script.keep(prefix);
    if (oldMiddle.size() > options.linePassThreshold && newMiddle.size() > options.linePassThreshold)
        appendEditsByLines(oldMiddle, newMiddle, deadline, script);
    else
        appendShortestEdits<char16_t>(oldMiddle, newMiddle, deadline, script);
    script.keep(suffix);

    Runs runs = runsFromEditScript(a, b, script);
    keepSurrogatePairsWhole(runs);
    return runs;
}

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
