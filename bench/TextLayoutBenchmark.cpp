// Cost of laying out a long text: the full layout in a phone-wide container
// (as a take-breath relayout does), then typing one character at a time in
// the middle with the line of the caret and the used height asked after each
// keystroke, as the editor does, and toggling a bold word there. Texts of
// 64 KB and 1 MB, with the ratio of 1 MB to 64 KB per keystroke and per
// toggle (flat at or below 1.5); then 200 keystrokes into 8 MB with the peak
// memory against the text's size (the goal: within 10 times). With --word
// the text is one word without a break opportunity, of 1 to 8 MB, cut
// between graphemes over all its lines: the full layout should grow with
// its length, not with its square.
// Usage: TextLayoutBenchmark [LENGTH]   (one text of LENGTH characters only)
//        TextLayoutBenchmark --word
#include "Platform/Text/Font.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/TextContainer.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    double layout = 0;     // seconds for the whole text
    double keystroke = 0;  // seconds each
    double toggle = 0;     // seconds per toggle on or off
};

const std::u16string kProse =
    u"Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore.\n";

// `length` characters of `paragraph` repeated.
Figures measure(ns::Integer length, int keystrokes, int toggles, const std::u16string& paragraph = kProse) {
    const auto plain = ui::Font::systemFontOfSize(17);
    const auto bold = ui::Font::boldSystemFontOfSize(17);
    // The text is made for the storage and dropped, so that the peak memory
    // is the session's own.
    std::shared_ptr<ui::TextStorage> storage;
    {
        std::u16string units;
        while (static_cast<ns::Integer>(units.size()) < length) units += paragraph;
        units.resize(static_cast<size_t>(length));
        storage = std::make_shared<ui::TextStorage>(ns::String(std::move(units)), ns::Dictionary{{ns::FontAttributeName, ns::Id(plain)}});
    }
    auto manager = std::make_shared<ui::LayoutManager>();
    auto container = std::make_shared<ui::TextContainer>(ns::Size{375, ui::TextContainer::cUnboundedHeight});
    manager->addTextContainer(container);
    storage->addLayoutManager(manager);

    Figures figures;
    auto start = std::chrono::steady_clock::now();
    manager->ensureLayoutForTextContainer(*container);
    figures.layout = secondsSince(start);

    start = std::chrono::steady_clock::now();
    ns::Integer caret = length / 2;
    for (int i = 0; i < keystrokes; ++i) {
        // Inside one word the word stays one.
        const bool space = i % 6 == 5 && paragraph.size() > 1;
        storage->replaceCharactersInRange_withString(ns::MakeRange(caret, 0), space ? u" " : u"x");
        ++caret;
        manager->lineFragmentRectForGlyphAtIndex_effectiveRange(caret - 1, nullptr);
        manager->usedRectForTextContainer(*container);
    }
    figures.keystroke = secondsSince(start) / keystrokes;

    start = std::chrono::steady_clock::now();
    const ns::Range word = ns::MakeRange(caret + 10, 5);
    for (int i = 0; i < toggles; ++i) {
        storage->addAttribute_value_range(ns::FontAttributeName, ns::Id(i % 2 ? plain : bold), word);
        manager->lineFragmentRectForGlyphAtIndex_effectiveRange(word.location, nullptr);
        manager->usedRectForTextContainer(*container);
    }
    figures.toggle = secondsSince(start) / toggles;
    return figures;
}

void print(const char* name, const Figures& f) {
    std::printf("%-9s full layout %8.3f s   keystroke %8.1f us   toggle %8.1f us\n", name, f.layout, f.keystroke * 1e6,
                f.toggle * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--word") {
        for (ns::Integer megabytes : {1, 2, 4, 8}) {
            const std::string name = "word " + std::to_string(megabytes) + " MB";
            print(name.c_str(), measure(megabytes * 1024 * 1024, 5, 2, u"w"));
        }
        return 0;
    }
    if (argc > 1) {
        print("text", measure(std::max(1000L, std::atol(argv[1])), 1000, 100));
        return 0;
    }
    const Figures small = measure(64 * 1024, 1000, 100);
    print("64 KB", small);
    const Figures large = measure(1024 * 1024, 1000, 100);
    print("1 MB", large);
    std::printf("1 MB / 64 KB per keystroke: %.2f, per toggle: %.2f (flat at or below 1.5)\n", large.keystroke / small.keystroke,
                large.toggle / small.toggle);
    const ns::Integer huge = 8 * 1024 * 1024;
    print("8 MB", measure(huge, 200, 20));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peak = static_cast<double>(usage.ru_maxrss) * 1024;
    std::printf("peak memory %.0f MB for %ld characters: %.1f times the text (within 10)\n", peak / 1e6,
                static_cast<long>(huge), peak / static_cast<double>(huge));
    return 0;
}

