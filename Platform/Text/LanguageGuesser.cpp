// Language guesses over CLD2; it reads UTF-8 and answers a language enum.
// The library is loaded on the first guess: most commands never make one.
#include "Platform/Text/LanguageGuesser.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <cld2/public/compact_lang_det.h>

#include <optional>
#include <string>

namespace ui {

namespace {

// The two functions a guess calls, by their C++ names (the library's own
// overloads of the summary take more arguments).
struct CLD2Functions {
    static constexpr const char* soname = "libcld2.so.0";
    CLD2::Language (*detectLanguageSummary)(const char*, int, bool, CLD2::Language*, int*, int*, bool*) = nullptr;
    const char* (*languageCode)(CLD2::Language) = nullptr;

    bool bind(const ns::SharedLibrary& library, std::string& error) {
        return library.bind(detectLanguageSummary, "_ZN4CLD221DetectLanguageSummaryEPKcibPNS_8LanguageEPiS4_Pb", error) &&
               library.bind(languageCode, "_ZN4CLD212LanguageCodeENS_8LanguageE", error);
    }
};

// Null when the library cannot be loaded (logged once): then there is no guess.
const CLD2Functions* cld2() {
    static const CLD2Functions* const once = [] {
        std::string error;
        const CLD2Functions* functions = ns::libraryFunctions<CLD2Functions>(error);
        if (!functions) ns::Log("no language guesses: %@", ns::String(error));
        return functions;
    }();
    return once;
}

}  // namespace

std::optional<ns::String> LanguageGuesser::dominantLanguageOfString(const ns::String& text) {
    const std::string utf8 = text.UTF8String();  // unpaired surrogates become U+FFFD: always valid UTF-8
    if (utf8.empty()) return std::nullopt;
    const CLD2Functions* functions = cld2();
    if (!functions) return std::nullopt;
    bool reliable = false;
    CLD2::Language top3[3];
    int percent3[3];
    int scoredBytes = 0;
    const CLD2::Language language = functions->detectLanguageSummary(utf8.data(), static_cast<int>(utf8.size()), true,
                                                                     top3, percent3, &scoredBytes, &reliable);
    // Without a single scored letter the detector falls back to English; that is no guess.
    if (language == CLD2::UNKNOWN_LANGUAGE || scoredBytes == 0) return std::nullopt;
    const char* code = functions->languageCode(language);
    if (!code || !*code) return std::nullopt;
    return ns::String(code);
}

}  // namespace ui
