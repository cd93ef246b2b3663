// The search row's regular expression run over a text a block of whole
// lines at a time, each block decoded to UTF-16 alone, instead of over the
// whole text at once: for an expression whose hits never hold a line feed
// nor look past one, the hits are those VLNAccessorySearchPattern::hits
// finds in the whole text, at the same places.
//
// Example:
//   if (VLNAccessoryLineSearch::staysWithinLines(u"[a-z]+ed\\b")) {
//       VLNAccessoryLineSearch::Hits search(*expression);
//       for (each block of whole lines, the last one `last`) search.add(block, last, onHit);
//       if (search.withinBounds()) … the hits are the whole text's …
//   }
#pragma once

#include "Platform/Foundation/Text/RegularExpression.hpp"

#include <functional>

namespace VLNAccessoryLineSearch {

// Whether every hit of the pattern (an expression's, compiled without
// options but for ignoring case) lies within a line and depends on nothing
// past the line feeds around it: literal characters but controls and line
// separators, ".", "\w", "\d", "\b", "\B", escaped punctuation, sets of
// such characters and ranges without a line feed, groups, "(?:", "|" and
// quantifiers. Anything else ("^", "$", "\s", a negated set, look-around,
// flags, back references…) gives false.
bool staysWithinLines(const ns::String& pattern);

// The hits of an expression that stays within lines, a block of whole lines
// at a time (not whole-word: the search is one pass).
class Hits {
public:
    explicit Hits(const ns::RegularExpression& expression) : expression_(expression) {}

    // `at` in the whole text, `inBlock` in the block.
    using OnHit = std::function<void(ns::Range at, ns::Range inBlock)>;
    // Searches the next block: lines each ending in a line feed, but for
    // the text's last block (`last`). False when the search of the block
    // ran into its bounds: the blocks cannot tell what the whole text's
    // search finds.
    bool add(const ns::String& block, bool last, const OnHit& onHit);

    // Whether the whole text's search would have stayed within its time
    // bounds where the blocks' searches did, and so found their hits.
    bool withinBounds() const;

private:
    const ns::RegularExpression& expression_;
    ns::Integer units_ = 0, blocks_ = 0, steps_ = 0, longestAttempt_ = 0;
};

}  // namespace VLNAccessoryLineSearch
