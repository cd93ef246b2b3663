// The plain form of run lists, which the diff hands out and the clean-up
// restores after it has moved boundaries.
#include "Toolkit/Diff/RunNormalisation.hpp"

#include <utility>
#include <vector>

namespace NYXTextDiff {

namespace {

// Rebuilds run lists without changing what either side spells. One function gathers everything
// between two equal runs into a single deletion and insertion; the other runs it first, then
// alternates it with a pass that views the list as stretches and moves halves of surrogate pairs
// out of the equal texts. That order matters, because the pass expects plain runs and leaves empty
// ones behind. Texts are moved rather than copied where possible, so the incoming runs are spent
// and the list is filled anew.
void appendText(std::u16string& into, std::u16string&& text) {
    if (into.empty()) into = std::move(text);
    else into += text;
}

// Plain runs as stretches: an equal text, then what is deleted and inserted
// after it (the first equal text and the last change may be empty).
struct Stretch {
    std::u16string equal, deleted, inserted;
};

std::vector<Stretch> stretchesOf(Runs& runs) {
    std::vector<Stretch> stretches(1);
    for (Run& run : runs) {
        if (run.operation == Operation::Equal) {
            // Only an equal run at the very start of the list fills the initial stretch; a list
            // that starts with a change leaves that equal text empty.
            if (!stretches.back().deleted.empty() || !stretches.back().inserted.empty() || !stretches.back().equal.empty())
                stretches.emplace_back();
            stretches.back().equal = std::move(run.text);
        } else {
            appendText(run.operation == Operation::Delete ? stretches.back().deleted : stretches.back().inserted,
                       std::move(run.text));
        }
    }
    return stretches;
}

// One pass over plain runs; true when it moved a unit.
bool moveSplitHalvesIntoChanges(Runs& runs) {
    std::vector<Stretch> stretches = stretchesOf(runs);
    bool moved = false;
    for (std::size_t index = 0; index < stretches.size(); ++index) {
        Stretch& stretch = stretches[index];
        if (stretch.deleted.empty() && stretch.inserted.empty()) continue;
        std::u16string* following = index + 1 < stretches.size() ? &stretches[index + 1].equal : nullptr;
        // The unit next to the equal text in one side's spelling: without a change on that side,
        // the following equal text adjoins directly. Zero is no surrogate, so a text end never
        // counts as a split.
        auto firstAfter = [&](const std::u16string& change) -> char16_t {
            if (!change.empty()) return change.front();
            return following && !following->empty() ? following->front() : u'\0';
        };
        auto lastBefore = [&](const std::u16string& change) -> char16_t {
            if (!change.empty()) return change.back();
            return stretch.equal.empty() ? u'\0' : stretch.equal.back();
        };
        if (!stretch.equal.empty() && (splitsPair(stretch.equal.back(), firstAfter(stretch.deleted)) ||
                                       splitsPair(stretch.equal.back(), firstAfter(stretch.inserted)))) {
            const char16_t lead = stretch.equal.back();
            stretch.equal.pop_back();
            // An equal unit is spelled by both texts, so it has to enter both changes even when
            // only one side was split.
            stretch.deleted.insert(stretch.deleted.begin(), lead);
            stretch.inserted.insert(stretch.inserted.begin(), lead);
            moved = true;
        }
        // This reads the changes after the lead has moved, so one pass can rescue both halves:
        // equal D83D, insert "x", equal DE00 becomes delete D83D DE00, insert D83D "x" DE00.
        if (following && !following->empty() && (splitsPair(lastBefore(stretch.deleted), following->front()) ||
                                                  splitsPair(lastBefore(stretch.inserted), following->front()))) {
            const char16_t trail = following->front();
            following->erase(0, 1);
            stretch.deleted.push_back(trail);
            stretch.inserted.push_back(trail);
            moved = true;
        }
    }
    runs.clear();
    for (Stretch& stretch : stretches) {
        runs.push_back({Operation::Equal, std::move(stretch.equal)});
        runs.push_back({Operation::Delete, std::move(stretch.deleted)});
        runs.push_back({Operation::Insert, std::move(stretch.inserted)});
    }
    return moved;
}

}  // namespace

void normaliseRuns(Runs& runs) {
    Runs plain;
    plain.reserve(runs.size());
    std::u16string deleted, inserted;
    auto closeStretch = [&] {
        if (!deleted.empty()) plain.push_back({Operation::Delete, std::move(deleted)});
        if (!inserted.empty()) plain.push_back({Operation::Insert, std::move(inserted)});
        // A moved-from string has an unspecified value, so both are emptied before the next
        // stretch gathers text.
        deleted.clear();
        inserted.clear();
    };
    for (Run& run : runs) {
        if (run.text.empty()) continue;
        if (run.operation == Operation::Delete) appendText(deleted, std::move(run.text));
        else if (run.operation == Operation::Insert) appendText(inserted, std::move(run.text));
        else {
            closeStretch();
            // An equal run at the back means no change came between, so "ab", an empty deletion
            // and "c" become one "abc".
            if (!plain.empty() && plain.back().operation == Operation::Equal) plain.back().text += run.text;
            else plain.push_back({Operation::Equal, std::move(run.text)});
        }
    }
    closeStretch();
    runs = std::move(plain);
}

void keepSurrogatePairsWhole(Runs& runs) {
    normaliseRuns(runs);
    // Every pass that moves a unit shortens the equal runs, so this ends.
    bool moved = true;
    while (moved) {
        moved = moveSplitHalvesIntoChanges(runs);
        // Needed even after a pass that moved nothing, since each pass writes back three runs per
        // stretch, empty or not.
        normaliseRuns(runs);
    }
}

}  // namespace NYXTextDiff
