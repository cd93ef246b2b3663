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

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The forms a candidate word is compared in: lower-cased without hyphens,
// and folded by its language's rules (nil when that leaves two characters or
// fewer).
struct NYXFuzzyForms {
    ns::String compare;
    std::optional<ns::String> folded;
};

// Ready forms of many words (a word database's index), asked before a word
// is folded: folding runs some thirty replacement passes over it.
class NYXFuzzyFormsSource {
public:
    virtual ~NYXFuzzyFormsSource() = default;
    // The folding family the forms were made with (`NYXFuzzy::foldingFamilyOf`).
    virtual const ns::String& foldingFamily() const = 0;
    // The forms of `word`, false when the source does not hold it.
    virtual bool formsOf(const ns::String& word, NYXFuzzyForms& into) const = 0;
};

class NYXFuzzy {
public:
    // Prepares the reference word; nil language means the empty string.
    void fastFuzzyComparePrepare_languageFolding(const ns::String& word, const std::optional<ns::String>& language);
    // The similarity of a candidate to the prepared word; 0 when nothing is prepared.
    double fastFuzzyCompare(const ns::String& word) const;
    // The same for a candidate whose forms are at hand (as `candidateFormsOf`
    // makes them; an empty `folded` for none), as a word database's index
    // keeps them: the forms are not looked up again.
    double fastFuzzyCompareWithForms(const ns::String& word, std::u16string_view compare,
                                     std::u16string_view folded) const;
    // The share of n-grams (0 to 100) of a candidate with these forms (as
    // `candidateFormsOf` makes them; an empty `folded` for none): no score of
    // `fastFuzzyCompare` is higher, so a candidate below a bar here is below
    // it there. Letters are compared by a hash, and a hash collision only
    // raises the figure.
    double fastFuzzyCompareBound(std::u16string_view compare, std::u16string_view folded) const;
    // One-shot similarity; both are lower-cased when a language is given or `lower` is set.
    static double fuzzyCompare_withString_lowerOption_languageFolding(const ns::String& a, const ns::String& b,
                                                                      bool lower,
                                                                      const std::optional<ns::String>& language);

    // The compared forms of a candidate word for a language.
    static NYXFuzzyForms candidateFormsOf(const ns::String& word, const ns::String& language);
    // The folding a language code chooses: "en", "de", "fr", "es", or "" for
    // case, diacritics and width only.
    static ns::String foldingFamilyOf(const ns::String& language);
    // Sources are asked, newest first, for the forms of the words compared in
    // their family; a source is held until it is removed.
    static void addFormsSource(const std::shared_ptr<const NYXFuzzyFormsSource>& source);
    static void removeFormsSource(const NYXFuzzyFormsSource* source);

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
    // The prepared word's n-grams (n of 1 to 3) in its compared and folded
    // forms, hashed once: the bound weighs thousands of rows against it.
    struct PreparedGrams {
        std::uint64_t set[2] = {0, 0};   // the bit of every n-gram
        std::vector<std::uint8_t> bits;  // each n-gram's bit, in order
    };
    std::array<PreparedGrams, 3> compareGrams_, foldedGrams_;
};
