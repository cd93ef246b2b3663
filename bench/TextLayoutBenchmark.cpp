// Cost of laying out a long text: the full layout of 60 000 characters in a
// phone-wide container (as a take-breath relayout does), then typing one
// character at a time in the middle with the line of the caret asked after
// each keystroke, as the editor does.
// Usage: TextLayoutBenchmark [LENGTH]   (default 60000 characters)
#include "Platform/Text/Font.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/TextContainer.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const ns::Integer kLength = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 60000;
    constexpr int kKeystrokes = 1000;

    std::u16string units;
    const std::u16string paragraph =
        u"Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore.\n";
    while (static_cast<ns::Integer>(units.size()) < kLength) units += paragraph;
    units.resize(kLength);
    auto storage = std::make_shared<ui::TextStorage>(
        ns::String(units), ns::Dictionary{{ns::FontAttributeName, ns::Id(ui::Font::systemFontOfSize(17))}});
    auto manager = std::make_shared<ui::LayoutManager>();
    auto container = std::make_shared<ui::TextContainer>(ns::Size{375, ui::TextContainer::cUnboundedHeight});
    manager->addTextContainer(container);
    storage->addLayoutManager(manager);

    auto start = std::chrono::steady_clock::now();
    manager->ensureLayoutForTextContainer(*container);
    std::printf("full layout of %ld characters: %.3f s, used height %.0f pt\n", static_cast<long>(kLength),
                secondsSince(start), manager->usedRectForTextContainer(*container).height());

    start = std::chrono::steady_clock::now();
    ns::Integer caret = kLength / 2;
    for (int i = 0; i < kKeystrokes; ++i) {
        storage->replaceCharactersInRange_withString(ns::MakeRange(caret, 0), i % 6 == 5 ? u" " : u"x");
        ++caret;
        manager->lineFragmentRectForGlyphAtIndex_effectiveRange(caret - 1, nullptr);
    }
    const double seconds = secondsSince(start);
    std::printf("%d keystrokes in the middle: %.3f s, %.1f us each\n", kKeystrokes, seconds, seconds * 1e6 / kKeystrokes);
    return 0;
}
