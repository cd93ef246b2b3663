// Hyphenation over libhyphen. Pattern files are loaded once per process and
// kept; words are lower-cased, converted to the file's character set, and the
// points libhyphen reports per character are mapped back to UTF-16 units.
#include "Platform/Text/Hyphenator.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"

#include <hyphen.h>
#include <unicode/utf16.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <strings.h>

namespace ui {

namespace {

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}
std::string& patternDirectory() {
    static std::string directory = "/usr/share/hyphen";
    return directory;
}
// File path → loaded patterns (nullptr when the file does not load). Never
// destroyed: hyphenators handed out may be used until the process ends.
// libhyphen's functions, taken from the library when the first pattern file
// loads: most commands never hyphenate.
struct HyphenLibrary {
    static constexpr const char* soname = "libhyphen.so.0";
    decltype(&::hnj_hyphen_load) hnj_hyphen_load = nullptr;
    decltype(&::hnj_hyphen_hyphenate3) hnj_hyphen_hyphenate3 = nullptr;

    bool bind(const ns::SharedLibrary& library, std::string& error) {
        return library.bind(hnj_hyphen_load, "hnj_hyphen_load", error) &&
               library.bind(hnj_hyphen_hyphenate3, "hnj_hyphen_hyphenate3", error);
    }
};

const HyphenLibrary& hyphen() { return ns::requiredLibraryFunctions<HyphenLibrary>(); }

std::map<std::string, _HyphenDict*>& loadedPatterns() {
    static auto* cache = new std::map<std::string, _HyphenDict*>;
    return *cache;
}

std::string patternFileFor(const ns::Locale& locale) {
    const std::string language = locale.languageCode().UTF8String();
    const std::string region = locale.countryCode().UTF8String();
    if (language.empty()) return {};
    std::vector<std::string> names;
    if (!region.empty()) names.push_back("hyph_" + language + "_" + region + ".dic");
    names.push_back("hyph_" + language + ".dic");
    std::string upper = language;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    names.push_back("hyph_" + language + "_" + upper + ".dic");
    for (const auto& name : names) {
        std::filesystem::path path = std::filesystem::path(patternDirectory()) / name;
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) continue;
        // Regional files are often links to one file; load that file once.
        auto canonical = std::filesystem::canonical(path, error);
        return error ? path.string() : canonical.string();
    }
    return {};
}

}  // namespace

// libhyphen leaks parts of pattern files with replacement rules (the German
// one) while loading them; under the leak sanitizer that is not our leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:hnj_malloc\n"; }

void Hyphenator::setPatternDirectory(const std::string& directory) {
    std::lock_guard lock(cacheMutex());
    patternDirectory() = directory;
}

std::shared_ptr<const Hyphenator> Hyphenator::hyphenatorForLocale(const ns::Locale& locale) {
    std::lock_guard lock(cacheMutex());
    const std::string path = patternFileFor(locale);
    if (path.empty()) return nullptr;
    auto& cache = loadedPatterns();
    auto hit = cache.find(path);
    if (hit == cache.end()) hit = cache.emplace(path, hyphen().hnj_hyphen_load(path.c_str())).first;
    if (!hit->second) return nullptr;
    return std::make_shared<const Hyphenator>(hit->second, locale);
}

bool Hyphenator::isHyphenationOfferedForLocale(const ns::Locale& locale) {
    // Loading a large pattern file takes seconds; asking needs only the file.
    std::lock_guard lock(cacheMutex());
    return !patternFileFor(locale).empty();
}

std::vector<ns::Integer> Hyphenator::hyphenationPointsOfWord(const ns::String& word) const {
    std::vector<ns::Integer> points;
    const ns::String lower = word.lowercaseStringWithLocale(&locale_);
    // Code point offsets of the original word, to map points back to units.
    std::vector<ns::Integer> unitOffsets;
    const auto& units = word.utf16();
    for (size_t i = 0; i < units.size();) {
        unitOffsets.push_back(static_cast<ns::Integer>(i));
        i += (U16_IS_LEAD(units[i]) && i + 1 < units.size() && U16_IS_TRAIL(units[i + 1])) ? 2 : 1;
    }
    size_t lowerCodePoints = 0;
    for (size_t i = 0; i < lower.utf16().size(); ++i) {
        if (!U16_IS_TRAIL(lower.utf16()[i])) ++lowerCodePoints;
    }
    if (unitOffsets.size() < 2 || lowerCodePoints != unitOffsets.size()) return points;

    // The patterns are spelled in the file's character set.
    std::string bytes;
    if (dict_->utf8) {
        bytes = lower.UTF8String();
    } else {
        auto encoding = ns::stringEncodingForName(dict_->cset);
        auto data = encoding ? lower.dataUsingEncoding(*encoding) : std::nullopt;
        if (!data) return points;
        bytes.assign(data->asStringView());
        if (bytes.size() != unitOffsets.size()) return points;
    }
    std::vector<char> hyphens(bytes.size() + 5, '0');
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    hyphen().hnj_hyphen_hyphenate3(dict_, bytes.c_str(), static_cast<int>(bytes.size()), hyphens.data(), nullptr, &rep,
                                   &pos, &cut, 2, 2, 2, 2);
    if (rep) {
        for (size_t i = 0; i < bytes.size(); ++i) free(rep[i]);
        free(rep);
    }
    free(pos);
    free(cut);
    // hyphens[i] odd: a break after character i.
    for (size_t i = 0; i + 1 < unitOffsets.size(); ++i) {
        if (hyphens[i] & 1) points.push_back(unitOffsets[i + 1]);
    }
    return points;
}

ns::Integer Hyphenator::hyphenationLocationBeforeIndex_inRange(const ns::String& text, ns::Integer index,
                                                               ns::Range limit) const {
    if (index <= limit.location || index > limit.max() || limit.max() > text.length()) return ns::NotFound;
    static const ns::CharacterSet letters = ns::CharacterSet::letterCharacterSet();
    const auto& u = text.utf16();
    auto isLetter = [&](ns::Integer at) { return letters.characterIsMember(u[static_cast<size_t>(at)]) ||
                                                 U16_IS_SURROGATE(u[static_cast<size_t>(at)]); };
    if (!isLetter(index - 1)) return ns::NotFound;
    ns::Integer start = index - 1;
    while (start > limit.location && isLetter(start - 1)) --start;
    ns::Integer end = index;
    while (end < limit.max() && isLetter(end)) ++end;
    const auto points = hyphenationPointsOfWord(text.substringWithRange({start, end - start}));
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        if (start + *it < index) return start + *it;
    }
    return ns::NotFound;
}

}  // namespace ui
