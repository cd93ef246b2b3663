// Cost of attribute edits on a large styled text: 100 000 edits (add, remove
// and set attributes over short ranges) on a text of one million characters,
// with the time of each tenth printed so that growth with the number of runs
// shows. Then character insertions at 1,000, 10,000 and 100,000 runs beside
// attribute edits of one character on the same text, and first on a text of
// one run: what an insertion costs there is moving the characters themselves,
// which no keeping of runs can save.
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    constexpr ns::Integer kLength = 1 << 20;
    constexpr int kEdits = 100000;
    constexpr int kSlices = 10;

    std::u16string units;
    units.reserve(kLength);
    const std::u16string words = u"lorem ipsum dolor sit amet, consectetur adipiscing elit\n";
    while (static_cast<ns::Integer>(units.size()) < kLength) units += words;
    units.resize(kLength);
    ns::MutableAttributedString text(ns::String(units), {{ns::FontAttributeName, "base"}});

    std::mt19937 random(42);
    std::uniform_int_distribution<ns::Integer> location(0, kLength - 201);
    std::uniform_int_distribution<ns::Integer> length(1, 200);
    std::uniform_int_distribution<int> kind(0, 3);
    const ns::Dictionary setTo{{ns::FontAttributeName, "bold"}, {ns::UnderlineStyleAttributeName, 1}};

    std::printf("attribute edits on %ld characters\n", static_cast<long>(kLength));
    std::printf("%10s %12s %12s %10s\n", "edits", "slice s", "us/edit", "runs");
    auto total = std::chrono::steady_clock::now();
    for (int slice = 0; slice < kSlices; ++slice) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kEdits / kSlices; ++i) {
            ns::Range range = ns::MakeRange(location(random), length(random));
            switch (kind(random)) {
            case 0: text.addAttribute_value_range(ns::UnderlineStyleAttributeName, 1, range); break;
            case 1: text.addAttribute_value_range(ns::SuperscriptAttributeName, (i % 2) ? 1 : -1, range); break;
            case 2: text.removeAttribute_range(ns::UnderlineStyleAttributeName, range); break;
            default: text.setAttributes_range(setTo, range); break;
            }
        }
        double seconds = secondsSince(start);
        std::printf("%10d %12.3f %12.2f %10ld\n", (slice + 1) * kEdits / kSlices, seconds,
                    seconds * 1e6 / (kEdits / kSlices), static_cast<long>(text.runs().count()));
    }
    std::printf("total %.3f s for %d attribute edits\n", secondsSince(total), kEdits);

    // Typing moves every later run unless the runs are kept relative; the
    // cost per insertion must stay flat as the runs grow in number.
    constexpr int kInsertions = 10000;
    std::printf("\ninsertions against attribute edits, by number of runs\n");
    std::printf("%10s %14s %14s %8s\n", "runs", "us/insertion", "us/attr edit", "ratio");
    for (ns::Integer runCount : {1, 1000, 10000, 100000}) {
        ns::MutableAttributedString styled(ns::String(units), {{ns::FontAttributeName, "base"}});
        const ns::Integer stride = kLength / runCount;
        for (ns::Integer at = 0; at + stride <= kLength; at += 2 * stride) {
            styled.addAttribute_value_range(ns::UnderlineStyleAttributeName, 1, ns::MakeRange(at, stride));
        }
        const long runsBefore = static_cast<long>(styled.runs().count());
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kInsertions; ++i) styled.replaceCharactersInRange_withString(ns::MakeRange(location(random), 0), "xy");
        const double insertion = secondsSince(start) * 1e6 / kInsertions;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kInsertions; ++i) {
            styled.addAttribute_value_range(ns::SuperscriptAttributeName, 1, ns::MakeRange(location(random), 1));
        }
        const double edit = secondsSince(start) * 1e6 / kInsertions;
        std::printf("%10ld %14.2f %14.2f %8.1f\n", runsBefore, insertion, edit, insertion / edit);
    }
    return 0;
}
