// Turns what a user typed into the search field into a full-text match
// expression. Every word is searched for as text: it is quoted as a string
// (inner quotes doubled), so operators, column filters, brackets and stars
// typed by the user never reach the query parser; the last word also
// matches as a prefix, as search-as-you-type expects.
//
// Example:
//   svc::SearchQuery::matchExpression(u"tea OR \"cake")   // "tea" "OR" """cake"*
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <string>

namespace svc {

class SearchQuery {
public:
    // Longest query accepted, in UTF-8 bytes.
    static constexpr std::size_t cMaximumQueryBytes = 4096;

    enum class Problem { None, Empty, TooLong };

    // The match expression (UTF-8); nil with the problem when the query holds
    // no word or is longer than cMaximumQueryBytes. NUL and other control
    // characters separate words; unpaired surrogates become U+FFFD.
    static std::optional<std::string> matchExpression(const ns::String& query, Problem* problem = nullptr);
};

}  // namespace svc
