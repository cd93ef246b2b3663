// What the search row searches for: the field's text taken literally, as
// whole words, or after "grep:" as a user's regular expression, compiled
// with bounds so that no pattern can hold the main thread, and the hits of
// such an expression in a text.
//
// Example:
//   auto compiled = VLNAccessorySearchPattern::compile(u"grep:b.g", {.caseSensitive = false});
//   auto hits = VLNAccessorySearchPattern::hits(*compiled.expression, text, false);  // every "big", "BAG", …
#pragma once

#include "Platform/Foundation/Text/RegularExpression.hpp"

#include <memory>
#include <optional>
#include <vector>

struct VLNAccessorySearchOptions {
    bool caseSensitive = false;
    bool entireWord = false;
};

enum class VLNAccessorySearchFailure {
    None,
    InvalidPattern,  // the pattern does not compile; `offset` names the place
    TooSlow,         // a search ran into the time or stack bound
};

namespace VLNAccessorySearchPattern {

// A user's pattern may take about a second of match work at one start
// position (5000 of the engine's time steps, measured at about 0.2 ms each),
// the whole search that and a step more per 256 units of the text (so a
// pattern linear in the text searches any file), and its backtracking stack
// 8 MB, before the search gives up.
inline constexpr int32_t cTimeLimitSteps = 5000;
inline constexpr int32_t cStackLimitBytes = 8 << 20;

// True when the field's text is a regular expression: it starts with
// "grep:" in any case and has more than the prefix.
bool isGrep(const ns::String& fieldText);

// The expression's pattern for the field's text (see isGrep; else the text
// escaped, and with whole words wrapped in word boundaries).
ns::String patternFor(const ns::String& fieldText, bool entireWord);
ns::RegularExpressionOptions optionsFor(const VLNAccessorySearchOptions& options);

struct Compiled {
    std::shared_ptr<ns::RegularExpression> expression;  // nil on failure
    VLNAccessorySearchFailure failure = VLNAccessorySearchFailure::None;
    ns::Integer offset = 0;  // of an invalid pattern, in UTF-16 units of the field's text
};
Compiled compile(const ns::String& fieldText, const VLNAccessorySearchOptions& options);

struct Hits {
    std::vector<ns::Range> ranges;
    VLNAccessorySearchFailure failure = VLNAccessorySearchFailure::None;
};
// Every hit in the whole text, in order. With whole words the hits are found
// one after the other, each search starting where the previous hit ended (an
// empty hit moves on by one unit); otherwise in one pass. A search cut short
// by the bounds gives no hits and TooSlow.
Hits hits(const ns::RegularExpression& expression, const ns::String& text, bool entireWord);

// The message a failure is reported with: "invalid pattern at offset N" or
// "pattern too slow".
ns::String describe(VLNAccessorySearchFailure failure, ns::Integer offset);

}  // namespace VLNAccessorySearchPattern
