// The best guess of a text's dominant language, over the Compact Language
// Detector 2 from Debian.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>

namespace ui {

class LanguageGuesser {
public:
    // An ISO 639 code ("de", "en", "fr"; a few with a script, "zh-Hant"), or
    // nil when the text gives no clue (empty, digits, punctuation only).
    static std::optional<ns::String> dominantLanguageOfString(const ns::String& text);
};

}  // namespace ui
