// Locale-aware ordering of words: the platform's localized case-insensitive
// comparison, by the collation rules of a locale id ("de_DE"), and sort keys
// for ordering many names at once. A collator is made once and used from one
// thread at a time.
//
// Example:
//   ns::Collator collator(u"de_DE");
//   collator.localizedCaseInsensitiveCompare(u"apfel", u"Äpfel");  // OrderedAscending
//   ns::Collator names(u"", ns::CollatorStrength::Secondary, ns::CollatorDigits::AsNumbers);
//   names.sortKey(u"Chapter 2") < names.sortKey(u"Chapter 10");    // true
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <memory>
#include <string>

namespace ns {

// What counts in an order: base letters only (primary), or accents too
// (secondary); letter case never does.
enum class CollatorStrength { Primary, Secondary };
// Runs of digits as characters ("10" before "2") or as numbers.
enum class CollatorDigits { AsCharacters, AsNumbers };

class Collator {
public:
    // An unknown id (or "") falls back to the root collation.
    explicit Collator(const String& localeIdentifier, CollatorStrength strength = CollatorStrength::Secondary,
                      CollatorDigits digits = CollatorDigits::AsCharacters);
    ~Collator();
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;

    // By the collator's strength and digits (case is ignored; accents order
    // at the default strength).
    ComparisonResult localizedCaseInsensitiveCompare(const String& a, const String& b) const;
    // Bytes that order as the comparison does; without a collation at all,
    // the lower-cased UTF-8 of the string.
    std::string sortKey(const String& string) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ns
