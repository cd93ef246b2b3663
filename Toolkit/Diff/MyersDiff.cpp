// The divide-and-conquer form of Myers' algorithm. Each level strips the
// common prefix and suffix, finds where the forward and reverse searches
// meet, and recurses on both sides of that point; the halves have at most
// half the edits each, so the recursion is only logarithmically deep.
#include "Toolkit/Diff/MyersDiff.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace NYXTextDiff {

namespace {

// Furthest reach per diagonal k in [-radius, radius]; -1 where none yet. It
// grows as the search widens, so memory follows the edits explored.
class Diagonals {
public:
    explicit Diagonals(std::ptrdiff_t limit) : pLimit(limit) {}

    void reach(std::ptrdiff_t radius) {
        if (radius <= pRadius) return;
        const std::ptrdiff_t grown = std::min(std::max(radius, 2 * pRadius + 16), std::max(radius, pLimit));
        std::vector<std::ptrdiff_t> values(static_cast<std::size_t>(2 * grown + 1), -1);
        if (pRadius >= 0) std::copy(pValues.begin(), pValues.end(), values.begin() + (grown - pRadius));
        pValues = std::move(values);
        pRadius = grown;
    }
    bool holds(std::ptrdiff_t k) const { return k >= -pRadius && k <= pRadius; }
    std::ptrdiff_t& operator[](std::ptrdiff_t k) { return pValues[static_cast<std::size_t>(k + pRadius)]; }

private:
    std::ptrdiff_t pLimit;
    std::ptrdiff_t pRadius = -1;
    std::vector<std::ptrdiff_t> pValues;
};

template <typename Unit>
class MyersDiff {
public:
    MyersDiff(DiffDeadline& deadline, DiffEditScript& script) : pDeadline(deadline), pScript(script) {}

    void compare(std::span<const Unit> a, std::span<const Unit> b) {
        std::size_t prefix = 0;
        while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
        pScript.keep(prefix);
        a = a.subspan(prefix);
        b = b.subspan(prefix);
        std::size_t suffix = 0;
        while (suffix < a.size() && suffix < b.size() && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
        a = a.first(a.size() - suffix);
        b = b.first(b.size() - suffix);

        if (a.empty() || b.empty()) {
            pScript.remove(a.size());
            pScript.insert(b.size());
        } else if (auto split = pDeadline.hasPassed() ? std::nullopt : middle(a, b)) {
            compare(a.first(split->first), b.first(split->second));
            compare(a.subspan(split->first), b.subspan(split->second));
        } else {
            pScript.remove(a.size());
            pScript.insert(b.size());
        }
        pScript.keep(suffix);
    }

private:
    // The point where the forward search from the start and the reverse
    // search from the end first overlap; none when the deadline passes first.
    // Both sequences are non-empty and differ in their first and last units.
    std::optional<std::pair<std::size_t, std::size_t>> middle(std::span<const Unit> a, std::span<const Unit> b) {
        const auto n = static_cast<std::ptrdiff_t>(a.size());
        const auto m = static_cast<std::ptrdiff_t>(b.size());
        const std::ptrdiff_t delta = n - m;
        // With an odd delta the searches meet on a forward step, else on a reverse one.
        const bool meetForward = (delta % 2) != 0;
        const std::ptrdiff_t maxEdits = (n + m + 1) / 2;
        Diagonals forward(maxEdits + 1), reverse(maxEdits + 1);
        forward.reach(1);
        reverse.reach(1);
        forward[1] = 0;
        reverse[1] = 0;
        // Diagonals that ran off the grid are skipped from then on.
        std::ptrdiff_t forwardStart = 0, forwardEnd = 0, reverseStart = 0, reverseEnd = 0;
        auto split = [&](std::ptrdiff_t x, std::ptrdiff_t y) -> std::optional<std::pair<std::size_t, std::size_t>> {
            if (x < 0 || y < 0 || x > n || y > m || (x == 0 && y == 0) || (x == n && y == m)) return std::nullopt;
            return std::pair{static_cast<std::size_t>(x), static_cast<std::size_t>(y)};
        };

        for (std::ptrdiff_t d = 0; d < maxEdits; ++d) {
            if (pDeadline.hasPassed()) return std::nullopt;
            forward.reach(d + 1);
            reverse.reach(d + 1);

            for (std::ptrdiff_t k = -d + forwardStart; k <= d - forwardEnd; k += 2) {
                std::ptrdiff_t x = (k == -d || (k != d && forward[k - 1] < forward[k + 1])) ? forward[k + 1]
                                                                                           : forward[k - 1] + 1;
                std::ptrdiff_t y = x - k;
                while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) ++x, ++y;
                forward[k] = x;
                if (x > n) forwardEnd += 2;
                else if (y > m) forwardStart += 2;
                else if (meetForward) {
                    const std::ptrdiff_t reverseK = delta - k;
                    if (reverse.holds(reverseK) && reverse[reverseK] != -1 && x >= n - reverse[reverseK])
                        return split(x, y);
                }
            }

            for (std::ptrdiff_t k = -d + reverseStart; k <= d - reverseEnd; k += 2) {
                std::ptrdiff_t x = (k == -d || (k != d && reverse[k - 1] < reverse[k + 1])) ? reverse[k + 1]
                                                                                           : reverse[k - 1] + 1;
                std::ptrdiff_t y = x - k;
                while (x < n && y < m &&
                       a[static_cast<std::size_t>(n - x - 1)] == b[static_cast<std::size_t>(m - y - 1)])
                    ++x, ++y;
                reverse[k] = x;
                if (x > n) reverseEnd += 2;
                else if (y > m) reverseStart += 2;
                else if (!meetForward) {
                    const std::ptrdiff_t forwardK = delta - k;
                    if (forward.holds(forwardK) && forward[forwardK] != -1) {
                        const std::ptrdiff_t forwardX = forward[forwardK];
                        if (forwardX >= n - x) return split(forwardX, forwardX - forwardK);
                    }
                }
            }
        }
        return std::nullopt;
    }

    DiffDeadline& pDeadline;
    DiffEditScript& pScript;
};

}  // namespace

template <typename Unit>
void appendShortestEdits(std::span<const Unit> oldUnits, std::span<const Unit> newUnits, DiffDeadline& deadline,
                         DiffEditScript& script) {
    MyersDiff<Unit>(deadline, script).compare(oldUnits, newUnits);
}

template void appendShortestEdits<char16_t>(std::span<const char16_t>, std::span<const char16_t>, DiffDeadline&,
                                            DiffEditScript&);
template void appendShortestEdits<std::uint32_t>(std::span<const std::uint32_t>, std::span<const std::uint32_t>,
                                                 DiffDeadline&, DiffEditScript&);

}  // namespace NYXTextDiff
