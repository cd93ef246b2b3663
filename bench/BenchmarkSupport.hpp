// Helpers the benchmark programs share: a stopwatch and large sample texts.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <chrono>

namespace bench {

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A German, French, Spanish and English paragraph repeated to at least `units` UTF-16 units.
inline ns::String sampleText(size_t units) {
    const std::u16string paragraph =
        u"Über die Brücke gingen wir früh am Morgen, während die Sonne über den Hügeln aufging. Die Bäume "
        u"waren grün, die Straßen still. Le café était déjà ouvert, et l'été semblait long. El niño comió "
        u"piña con azúcar. The quick brown fox jumps over the lazy dog.\n";
    std::u16string text;
    text.reserve(units + paragraph.size());
    while (text.size() < units) text += paragraph;
    return ns::String(std::move(text));
}

}  // namespace bench
