// The widget's searches in a document's text: the word at a position, the
// word nearest to a saved selection and the paragraphs around a word. All
// positions are UTF-16 offsets; words are those of the word segmentation
// after every hyphen-minus became a low line (so hyphenated compounds are one
// word), non-word segments skipped.
//
// Every search looks at a bounded window around its position, never to the
// end of the text per step, so a long run of blank lines or symbols costs
// time in proportion to its length, not to its square.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>

namespace VLNWidgetTextSearch {

// How far before a position the word search looks for a word.
constexpr ns::Integer cWordLookBehind = 100;

// The word containing p (a word [s, e) contains p when s <= p <= e), else
// the last word ending before p within the look-behind; nothing for an
// empty text or p outside [0, length].
std::optional<ns::Range> getWordRange(const ns::String& text, ns::Integer position);
// From the start of the word at loc to the end of the word at loc + len
// (that at loc alone when len is 0 or there is none at the end).
std::optional<ns::Range> getWordSpan(const ns::String& text, ns::Range range);
// The word span at the range, else the nearer of the first found moving
// forward and moving backward, distances counted in characters with a line
// feed counting three; ties go forward.
std::optional<ns::Range> getNearestWordRange(const ns::String& text, ns::Integer location, ns::Integer length);
// The paragraphs overlapping the word range, joined, without white space or
// line breaks at either end; nothing when the range is outside the text.
std::optional<ns::Range> getParagraphRange(const ns::String& text, ns::Range wordRange);

}  // namespace VLNWidgetTextSearch
