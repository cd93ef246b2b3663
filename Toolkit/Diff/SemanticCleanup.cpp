// The semantic clean-up: merging trivial equalities, then moving boundaries
// to natural places, then taking overlaps out of changes, each step keeping
// both spellings and code points whole.
#include "Toolkit/Diff/SemanticCleanup.hpp"

#include "Toolkit/Diff/RunNormalisation.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace NYXTextDiff {

namespace {

struct ChangeSize {
    std::size_t deleted = 0, inserted = 0;
    std::size_t larger() const { return std::max(deleted, inserted); }
};

// The longest k accepted by `acceptable` such that `text` ends with the
// first k units of `start` (prefix function over `start`, one pass over the
// end of `text`, then down the chain of shorter overlaps).
template <typename Acceptable>
std::size_t overlapOfEndWithStart(const std::u16string& text, const std::u16string& start, Acceptable acceptable) {
    const std::size_t limit = std::min(text.size(), start.size());
    // Four bytes per unit of the shorter side; changes past 4 G units keep their overlap.
    if (limit == 0 || limit > std::numeric_limits<std::uint32_t>::max()) return 0;
    std::vector<std::uint32_t> border(limit, 0);
    for (std::uint32_t i = 1, k = 0; i < limit; ++i) {
        while (k > 0 && start[i] != start[k]) k = border[k - 1];
        if (start[i] == start[k]) ++k;
        border[i] = k;
    }
    std::size_t matched = 0;
    for (std::size_t i = text.size() - limit; i < text.size(); ++i) {
        while (matched > 0 && (matched == limit || text[i] != start[matched])) matched = border[matched - 1];
        if (text[i] == start[matched]) ++matched;
    }
    while (matched > 0 && !acceptable(matched)) matched = border[matched - 1];
    return matched;
}

}  // namespace

void absorbTrivialEqualities(Runs& runs) {
    // Change stretches and the equal runs between them, reduced like a stack:
    // each absorbed equality makes the merged change larger, which may make
    // the equality before it trivial too.
    std::vector<ChangeSize> changes;
    std::vector<std::size_t> equalities;  // run index of the equality before changes[i + 1]
    std::vector<bool> absorbed(runs.size(), false);
    ChangeSize current;
    std::size_t pendingEquality = runs.size();
    auto trivial = [&](std::size_t equality, const ChangeSize& before, const ChangeSize& after) {
        const std::size_t length = runs[equality].text.size();
        return length <= before.larger() && length <= after.larger();
    };
    auto closeChange = [&] {
        if (current.deleted == 0 && current.inserted == 0) return;
        if (!changes.empty() && pendingEquality < runs.size()) equalities.push_back(pendingEquality);
        else if (!changes.empty()) {
            changes.back().deleted += current.deleted;
            changes.back().inserted += current.inserted;
            current = {};
            return;
        }
        changes.push_back(current);
        current = {};
        while (!equalities.empty() && trivial(equalities.back(), changes[changes.size() - 2], changes.back())) {
            const std::size_t length = runs[equalities.back()].text.size();
            ChangeSize merged = changes[changes.size() - 2];
            merged.deleted += length + changes.back().deleted;
            merged.inserted += length + changes.back().inserted;
            absorbed[equalities.back()] = true;
            equalities.pop_back();
            changes.pop_back();
            changes.back() = merged;
        }
    };
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const Run& run = runs[index];
        if (run.operation == Operation::Equal) {
            closeChange();
            pendingEquality = changes.empty() ? runs.size() : index;
        } else {
            (run.operation == Operation::Delete ? current.deleted : current.inserted) += run.text.size();
        }
    }
    closeChange();

    Runs rewritten;
    rewritten.reserve(runs.size());
    for (std::size_t index = 0; index < runs.size(); ++index) {
        if (!absorbed[index]) {
            rewritten.push_back(std::move(runs[index]));
            continue;
        }
        rewritten.push_back({Operation::Delete, runs[index].text});
        rewritten.push_back({Operation::Insert, std::move(runs[index].text)});
    }
    runs = std::move(rewritten);
    normaliseRuns(runs);
}

void extractOverlaps(Runs& runs) {
    Runs rewritten;
    rewritten.reserve(runs.size());
    for (std::size_t index = 0; index < runs.size(); ++index) {
        if (index + 1 >= runs.size() || runs[index].operation != Operation::Delete ||
            runs[index + 1].operation != Operation::Insert) {
            rewritten.push_back(std::move(runs[index]));
            continue;
        }
        std::u16string& deleted = runs[index].text;
        std::u16string& inserted = runs[index + 1].text;
        // A cut at `at` in `text` must not fall inside a pair.
        auto safe = [](const std::u16string& text, std::size_t at) {
            return at == 0 || at >= text.size() || !splitsPair(text[at - 1], text[at]);
        };
        const std::size_t forward = overlapOfEndWithStart(deleted, inserted, [&](std::size_t overlap) {
            return safe(deleted, deleted.size() - overlap) && safe(inserted, overlap);
        });
        const std::size_t backward = overlapOfEndWithStart(inserted, deleted, [&](std::size_t overlap) {
            return safe(inserted, inserted.size() - overlap) && safe(deleted, overlap);
        });
        auto worthIt = [&](std::size_t overlap) {
            return overlap > 0 && (2 * overlap >= deleted.size() || 2 * overlap >= inserted.size());
        };
        if (forward >= backward && worthIt(forward)) {
            rewritten.push_back({Operation::Delete, deleted.substr(0, deleted.size() - forward)});
            rewritten.push_back({Operation::Equal, inserted.substr(0, forward)});
            rewritten.push_back({Operation::Insert, inserted.substr(forward)});
        } else if (worthIt(backward)) {
            rewritten.push_back({Operation::Insert, inserted.substr(0, inserted.size() - backward)});
            rewritten.push_back({Operation::Equal, deleted.substr(0, backward)});
            rewritten.push_back({Operation::Delete, deleted.substr(backward)});
        } else {
            rewritten.push_back(std::move(runs[index]));
            rewritten.push_back(std::move(runs[index + 1]));
        }
        ++index;
    }
    runs = std::move(rewritten);
    normaliseRuns(runs);
}

void semanticCleanup(Runs& runs) {
    normaliseRuns(runs);
    absorbTrivialEqualities(runs);
    alignLoneChanges(runs);
    extractOverlaps(runs);
    keepSurrogatePairsWhole(runs);
}

}  // namespace NYXTextDiff
