// How fast a 10 MB text is searched ignoring case and diacritics, and how fast
// its words are enumerated.
#include "Platform/Foundation/Values/String.hpp"
#include "bench/BenchmarkSupport.hpp"

#include <chrono>
#include <cstdio>

int main() {
    const ns::String text = bench::sampleText(10 * 1000 * 1000);
    std::printf("text: %lld UTF-16 units\n", static_cast<long long>(text.length()));

    const auto options = ns::CaseInsensitiveSearch | ns::DiacriticInsensitiveSearch;
    // A needle that is not in the text: the whole text is scanned.
    auto start = std::chrono::steady_clock::now();
    ns::Range missing = text.rangeOfString_options(u"ÉTÉ CAFÉ NIÑA", options);
    double missSeconds = bench::secondsSince(start);
    // A needle near the end, searched backwards from the end.
    start = std::chrono::steady_clock::now();
    ns::Range last = text.rangeOfString_options(u"LAZY DOG", options | ns::BackwardsSearch);
    double backwardsSeconds = bench::secondsSince(start);
    std::printf("folded search, not found: %.3f s (%.1f MB/s)%s\n", missSeconds,
                static_cast<double>(text.length()) * 2 / 1e6 / missSeconds, missing.isNotFound() ? "" : " (unexpected hit)");
    std::printf("folded search, backwards hit at %lld: %.3f s\n", static_cast<long long>(last.location), backwardsSeconds);

    start = std::chrono::steady_clock::now();
    long long words = 0;
    text.enumerateSubstringsInRange_options_usingBlock(
        {0, text.length()}, ns::StringEnumerationByWords | ns::StringEnumerationSubstringNotRequired,
        [&](const std::optional<ns::String>&, ns::Range, ns::Range, bool*) { ++words; });
    double wordSeconds = bench::secondsSince(start);
    std::printf("word enumeration: %lld words in %.3f s (%.0f words/s)\n", words, wordSeconds,
                static_cast<double>(words) / wordSeconds);
    return 0;
}
