// What every run list must satisfy, for the tests and the fuzz target of the
// diff and of what reads its runs: both spellings, no split surrogate pair, no
// empty runs and no neighbours of one operation.
#pragma once

#include "Toolkit/Diff/NYXTextDiff.hpp"

#include <string>
#include <utility>

namespace NYXTextDiffChecks {

using NYXTextDiff::Operation;
using NYXTextDiff::Runs;

// Runs for tables of expected lists.
inline NYXTextDiff::Run del(std::u16string text) { return {Operation::Delete, std::move(text)}; }
inline NYXTextDiff::Run ins(std::u16string text) { return {Operation::Insert, std::move(text)}; }
inline NYXTextDiff::Run eq(std::u16string text) { return {Operation::Equal, std::move(text)}; }

inline std::u16string spelling(const Runs& runs, Operation changed) {
    std::u16string text;
    for (const auto& run : runs)
        if (run.operation == Operation::Equal || run.operation == changed) text += run.text;
    return text;
}
inline std::u16string oldSpelling(const Runs& runs) { return spelling(runs, Operation::Delete); }
inline std::u16string newSpelling(const Runs& runs) { return spelling(runs, Operation::Insert); }

// True when a boundary between two runs of one side's spelling falls between
// a lead and a trail surrogate.
inline bool splitsSurrogatePair(const Runs& runs) {
    for (Operation changed : {Operation::Delete, Operation::Insert}) {
        const std::u16string* previous = nullptr;
        for (const auto& run : runs) {
            if (run.operation != Operation::Equal && run.operation != changed) continue;
            if (run.text.empty()) continue;
            if (previous && previous->back() >= 0xD800 && previous->back() <= 0xDBFF && run.text.front() >= 0xDC00 &&
                run.text.front() <= 0xDFFF)
                return true;
            previous = &run.text;
        }
    }
    return false;
}

// True when a run is empty or follows a run of its own operation.
inline bool hasEmptyOrUnmergedRuns(const Runs& runs) {
    for (std::size_t index = 0; index < runs.size(); ++index) {
        if (runs[index].text.empty()) return true;
        if (index > 0 && runs[index - 1].operation == runs[index].operation) return true;
    }
    return false;
}

// Units deleted plus units inserted.
inline std::size_t editedUnits(const Runs& runs) {
    std::size_t total = 0;
    for (const auto& run : runs)
        if (run.operation != Operation::Equal) total += run.text.size();
    return total;
}

}  // namespace NYXTextDiffChecks
