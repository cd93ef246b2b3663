// The change page of two compared texts in the in-house markup, and the
// figures of a comparison: deletions highlighted blue and struck through,
// insertions green and underlined, each line of a change closed with "↵"
// and its markers and reopened on the next line, long unchanged stretches
// shortened at word boundaries on request, and the marker comment last.
//
// Every run's text is escaped as the markup writer escapes plain text before
// the markers go around it, so reading the page back gives the compared
// texts (plus the "↵" signs), whatever "*", "_", "#", "\" or braces they hold.
// Only one line break of a page whose last run ends in one goes: the page
// puts a single line feed before the marker comment, and the marker's
// removal takes two line feeds along when it finds two.
//
// Example:
//   auto runs = NYXTextDiff::diff(u"a{b}", u"c");   // {Delete "a{b}"}, {Insert "c"}
//   VLNChangeMarkup::markdownStringFromDiffOutput_trimUnchangedText(runs, false);
//   // "{blue#{-a\{b\}-}#}{green#{_c_}#}\n<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->"
#pragma once

#include "Platform/Foundation/Values/String.hpp"
#include "Toolkit/Diff/NYXTextDiff.hpp"

#include <cstddef>
#include <optional>

namespace VLNChangeMarkup {

inline const ns::String cDeletionOpener = u"{blue#{-";
inline const ns::String cDeletionCloser = u"-}#}";
inline const ns::String cInsertionOpener = u"{green#{_";
inline const ns::String cInsertionCloser = u"_}#}";
inline const ns::String cLineEndSign = u"\u21B5";
// How much of an unchanged stretch stays on either side of "(...)".
inline constexpr ns::Integer cTrimmedLength = 150;
// A middle stretch longer than this is shortened.
inline constexpr ns::Integer cLongestWholeMiddleRun = 300;

// The text shortened to at most m characters from its start, cut just before
// its last white space when that lies in the second half of the kept part,
// else after m characters. Never splits a surrogate pair (the cut moves back
// by one unit instead).
ns::String trimEndOfText_withMaxLength(const ns::String& text, ns::Integer maxLength);

// The text shortened to at most m characters at its end, cut just after its
// first white space when that lies in the first half of the kept part, else
// before the last m characters. Never splits a surrogate pair (the cut moves
// one unit towards the end instead).
ns::String trimBeginningOfText_withMaxLength(const ns::String& text, ns::Integer maxLength);

// The change page for a run list (nil: no list gives only the marker line).
// With trimUnchanged the first unchanged run keeps its end, the last its
// beginning and a middle one over 300 characters both, with "(...)" between.
ns::String markdownStringFromDiffOutput_trimUnchangedText(const std::optional<NYXTextDiff::Runs>& runs, bool trimUnchanged);

// How different two texts are: distance over the longer length (1.0 for two
// empty texts), clamped to 0.01 … 1.0.
double differenceFraction(std::size_t distance, std::size_t longerLength);

// The fraction in the current locale's percent style ("37 %", "37%").
ns::String percentStringForFraction(double fraction);

}  // namespace VLNChangeMarkup
