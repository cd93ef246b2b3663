// Fuzzy word comparison on a scale of 0 to 100: shared character n-grams with
// a bonus for n-grams at the same position, after optional sound-alike
// folding by English, German, French or Spanish rules.
//
// Example:
//   NYXFuzzy fuzzy;
//   fuzzy.fastFuzzyComparePrepare_languageFolding(u"Philosophie", ns::String(u"de"));
//   fuzzy.fastFuzzyCompare(u"Filosofi");   // 99: same sound, capitalised differently
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <vector>

class NYXFuzzy {
public:
    // Prepares the reference word; nil language means the empty string.
    void fastFuzzyComparePrepare_languageFolding(const ns::String& word, const std::optional<ns::String>& language);
    // The similarity of a candidate to the prepared word; 0 when nothing is prepared.
    double fastFuzzyCompare(const ns::String& word) const;
    // One-shot similarity; both are lower-cased when a language is given or `lower` is set.
    static double fuzzyCompare_withString_lowerOption_languageFolding(const ns::String& a, const ns::String& b,
                                                                      bool lower,
                                                                      const std::optional<ns::String>& language);

    static ns::String fuzzyFoldingDE(const ns::String& s);
    static ns::String fuzzyFoldingEN(const ns::String& s);
    static ns::String fuzzyFoldingFR(const ns::String& s);
    static ns::String fuzzyFoldingES(const ns::String& s);
    // Applies (search, replacement) pairs in order, each to the whole current string.
    static void fuzzyFoldingReplace_in_withOptions(const std::vector<ns::String>& pairs, ns::MutableString& s,
                                                   ns::StringCompareOptions options);

    const std::optional<ns::String>& pFastFuzzyString() const { return pFastFuzzyString_; }
    const std::optional<ns::String>& pFastFuzzyStringCompare() const { return pFastFuzzyStringCompare_; }
    const std::optional<ns::String>& pFastFuzzyStringFolded() const { return pFastFuzzyStringFolded_; }
    const std::optional<ns::String>& pFastFuzzyLanguage() const { return pFastFuzzyLanguage_; }

private:
    std::optional<ns::String> pFastFuzzyString_;
    std::optional<ns::String> pFastFuzzyStringCompare_;
    std::optional<ns::String> pFastFuzzyStringFolded_;
    std::optional<ns::String> pFastFuzzyLanguage_;
};
