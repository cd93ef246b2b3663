// Replacing every hit at once, in one pass over the text: the result is the
// same as replacing the hits one by one from the last to the first (with the
// blank trimming of an empty replacement and keep-capitalisation), but costs
// time in proportion to the text, so a hundred thousand hits replace as fast
// as one.
//
// Example ("a cat  sat", hit "cat", empty replacement):
//   auto plan = VLNAccessoryReplaceAll::plan(text, {{2, 3}}, u"", nullptr);
//   // plan.range == {2, 2}: the hit and the second blank go; the text reads "a sat"
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Text/Locale.hpp"

#include <vector>

namespace VLNAccessoryReplaceAll {

// The replacement with the letter case of the word it replaces: all lower,
// all upper or capitalised words pass their pattern on; other words leave
// the replacement as it is.
ns::String keepingCapitalization(const ns::String& word, const ns::String& replacement, const ns::Locale& locale);

// The forms keepingCapitalization gives the replacement, and which one a
// word takes: the case of a hit picks one of four, so the size of every
// replacement is known before any is made (a letter's upper or lower case
// may be longer than the letter: "ΐ" upper-cased is three characters).
enum class CaseForm { AsItIs, Lower, Upper, Capitalized };
CaseForm caseFormOfWord(const ns::String& word, const ns::String& replacement, const ns::Locale& locale);
ns::String replacementInForm(const ns::String& replacement, CaseForm form, const ns::Locale& locale);

// What replaces which part of the text: pieces of the old text (by range)
// and new strings, in order.
struct Piece {
    ns::Range source = ns::Range::none();  // a part of the old text, or none
    ns::String text;                       // else this text, styled like the old text at `styleAt`
    ns::Integer styleAt = 0;
};
struct Plan {
    ns::Range range = ns::Range::none();  // the part of the text that changes (none: nothing)
    std::vector<Piece> pieces;             // what takes its place
};

// `hits` in order and not overlapping. With an empty replacement, a deletion
// that leaves two blanks keeps one, and one that leaves a blank after a line
// break (at the text's start: a line break and a blank) drops the blank. A
// non-nil `keepCase` locale matches each replacement's case to its hit.
Plan plan(const ns::String& text, const std::vector<ns::Range>& hits, const ns::String& replacement,
          const ns::Locale* keepCase);

// The plan's pieces as text, styled from `old` (the text the plan was made for).
ns::AttributedString build(const Plan& plan, const ns::AttributedString& old);
ns::String buildString(const Plan& plan, const ns::String& old);

}  // namespace VLNAccessoryReplaceAll
