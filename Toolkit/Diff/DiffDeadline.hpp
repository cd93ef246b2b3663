// The time budget of one diff: read from the caller's clock, and once passed
// it stays passed, so that every later stretch takes the coarse path.
#pragma once

#include "Toolkit/Diff/NYXTextDiff.hpp"

namespace NYXTextDiff {

class DiffDeadline {
public:
    explicit DiffDeadline(const Options& options)
        : pClock(options.timeBudget.count() > 0 && options.clock ? &options.clock : nullptr) {
        if (pClock)
            pDeadline = (*pClock)() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(options.timeBudget);
    }

    // Without a budget the clock is never read, which keeps lists deterministic.
    bool hasPassed() {
        if (!pClock || pPassed) return pPassed;
        pPassed = (*pClock)() >= pDeadline;
        return pPassed;
    }

private:
    const std::function<std::chrono::steady_clock::time_point()>* pClock;
    std::chrono::steady_clock::time_point pDeadline{};
    bool pPassed = false;
};

}  // namespace NYXTextDiff
