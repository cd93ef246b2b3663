// How fast a 10 MB text is searched ignoring case and diacritics, and how fast
// its words are enumerated.
#include "Platform/Foundation/String.hpp"

#include <chrono>
#include <cstdio>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ns::String makeText(size_t units) {
    const std::u16string paragraph =
        u"Über die Brücke gingen wir früh am Morgen, während die Sonne aufging. Le café était déjà ouvert, "
        u"et l'été semblait long. El niño comió piña con azúcar. The quick brown fox jumps over the lazy dog.\n";
    std::u16string text;
    text.reserve(units + paragraph.size());
    while (text.size() < units) text += paragraph;
    return ns::String(std::move(text));
}

}  // namespace

int main() {
    const ns::String text = makeText(10 * 1000 * 1000);
    std::printf("text: %lld UTF-16 units\n", static_cast<long long>(text.length()));

    const auto options = ns::CaseInsensitiveSearch | ns::DiacriticInsensitiveSearch;
    // A needle that is not in the text: the whole text is scanned.
    auto start = std::chrono::steady_clock::now();
    ns::Range missing = text.rangeOfString_options(u"ÉTÉ CAFÉ NIÑA", options);
    double missSeconds = secondsSince(start);
    // A needle near the end, searched backwards from the end.
    start = std::chrono::steady_clock::now();
    ns::Range last = text.rangeOfString_options(u"LAZY DOG", options | ns::BackwardsSearch);
    double backwardsSeconds = secondsSince(start);
    std::printf("folded search, not found: %.3f s (%.1f MB/s)%s\n", missSeconds,
                static_cast<double>(text.length()) * 2 / 1e6 / missSeconds, missing.isNotFound() ? "" : " (unexpected hit)");
    std::printf("folded search, backwards hit at %lld: %.3f s\n", static_cast<long long>(last.location), backwardsSeconds);

    start = std::chrono::steady_clock::now();
    long long words = 0;
    text.enumerateSubstringsInRange_options_usingBlock(
        {0, text.length()}, ns::StringEnumerationByWords | ns::StringEnumerationSubstringNotRequired,
        [&](const std::optional<ns::String>&, ns::Range, ns::Range, bool*) { ++words; });
    double wordSeconds = secondsSince(start);
    std::printf("word enumeration: %lld words in %.3f s (%.0f words/s)\n", words, wordSeconds,
                static_cast<double>(words) / wordSeconds);
    return 0;
}
