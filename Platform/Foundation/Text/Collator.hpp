// Locale-aware ordering of words: the platform's localized case-insensitive
// comparison, by the collation rules of a locale id ("de_DE"). A collator is
// made once and used from one thread at a time.
//
// Example:
//   ns::Collator collator(u"de_DE");
//   collator.localizedCaseInsensitiveCompare(u"apfel", u"Äpfel");  // OrderedAscending
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <memory>

namespace ns {

class Collator {
public:
    // An unknown id falls back to the root collation.
    explicit Collator(const String& localeIdentifier);
    ~Collator();
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;

    // Letter case is ignored; accents still order.
    ComparisonResult localizedCaseInsensitiveCompare(const String& a, const String& b) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ns
