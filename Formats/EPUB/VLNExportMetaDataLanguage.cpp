// Language codes for the stored language of the book metadata. The record
// keeps a code; records of older versions keep a display name of the locale
// they were edited in, which is matched against the names of the candidate
// codes: the dictionary's languages, the user's preferred languages and every
// locale the locale data knows, bare language codes only.
#include "Formats/EPUB/VLNExportMetaData.hpp"
#include "Formats/EPUB/VLNLanguageSource.hpp"

#include "Platform/Foundation/Text/Locale.hpp"

#include <algorithm>
#include <set>
#include <vector>

std::vector<ns::String> VLNExportMetaData::candidateLanguageCodes() {
    std::vector<ns::String> candidates;
    if (auto source = VLNLanguageSource::registeredSource()) candidates = source->getListOfSupportedLanguages();
    std::vector<ns::String> others = ns::Locale::preferredLanguages();
    const std::vector<ns::String> available = ns::Locale::availableLocaleIdentifiers();
    others.insert(others.end(), available.begin(), available.end());
    std::stable_sort(others.begin(), others.end(), [](const ns::String& a, const ns::String& b) {
        return a.caseInsensitiveCompare(b) == ns::OrderedAscending;
    });
    candidates.insert(candidates.end(), others.begin(), others.end());

    std::vector<ns::String> bare;
    std::set<ns::String> seen;
    for (const ns::String& candidate : candidates) {
        if (!seen.insert(candidate).second) continue;
        if (candidate.containsString(u"_") || candidate.containsString(u"-")) continue;
        bare.push_back(candidate);
    }
    return bare;
}

ns::String VLNExportMetaData::getLanguageISOCode() const {
    const ns::String stored = getLanguage();
    if (stored.isEmpty()) return stored;
    const std::vector<ns::String> candidates = candidateLanguageCodes();
    if (std::find(candidates.begin(), candidates.end(), stored) != candidates.end()) return stored;
    const ns::Locale current = ns::Locale::currentLocale();
    for (const ns::String& candidate : candidates) {
        if (current.localizedStringForLanguageCode(candidate) == stored) return candidate;
    }
    return stored;
}

ns::String VLNExportMetaData::getLanguageDisplayName() const {
    const ns::String code = getLanguageISOCode();
    return ns::Locale::currentLocale().localizedStringForLanguageCode(code).value_or(getLanguage());
}
