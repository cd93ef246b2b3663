// Language guesses over CLD2; it reads UTF-8 and answers a language enum.
#include "Platform/Text/LanguageGuesser.hpp"

#include <cld2/public/compact_lang_det.h>

namespace ui {

std::optional<ns::String> LanguageGuesser::dominantLanguageOfString(const ns::String& text) {
    const std::string utf8 = text.UTF8String();  // unpaired surrogates become U+FFFD: always valid UTF-8
    if (utf8.empty()) return std::nullopt;
    bool reliable = false;
    CLD2::Language top3[3];
    int percent3[3];
    int scoredBytes = 0;
    const CLD2::Language language = CLD2::DetectLanguageSummary(utf8.data(), static_cast<int>(utf8.size()), true,
                                                                top3, percent3, &scoredBytes, &reliable);
    // Without a single scored letter the detector falls back to English; that is no guess.
    if (language == CLD2::UNKNOWN_LANGUAGE || scoredBytes == 0) return std::nullopt;
    const char* code = CLD2::LanguageCode(language);
    if (!code || !*code) return std::nullopt;
    return ns::String(code);
}

}  // namespace ui
