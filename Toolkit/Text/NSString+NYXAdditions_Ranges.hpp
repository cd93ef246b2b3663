// Text ranges at a caret or selection: words, sentences, paragraphs and
// chapters, growing a selection by one unit, ranges between markers and
// brackets, and the words next to a position. Positions and lengths count
// UTF-16 units; "none" is Range::none(). A caret is a range of length 0.
//
// Example ('|' marks the caret):
//   wordRangeAt(u"one| two", {3, 0})   → {0, 3}   the word just left of the caret
//   wordRangeAt(u"one | two", {4, 0})  → {4, 0}   blanks on both sides: empty at the caret
#pragma once

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/String.hpp"

namespace NSString_NYXAdditions {

using ns::CharacterSet;
using ns::Integer;
using ns::Range;
using ns::String;

// Whitespace, newlines and punctuation plus "★", "<", ">" and "–", minus "-",
// "_", "†", "‰" and "&". A new set on every call.
CharacterSet wordSeparatorSet();
// Newlines plus ".", ":", "!", "?" and "…". A new set on every call.
CharacterSet sentenceSeparatorSet();

// The word at or around the range; an ASCII apostrophe between letters joins
// one contraction. None for an empty text or a range past its end.
Range wordRangeAt(const String& self, Range range);
// The word at the range, else the nearer word to the right or left (a line
// feed counts as 3 characters of distance); on a tie direction < 0 picks the
// left word, anything else the right one.
Range nearestWordRangeAt_preferDirection(const String& self, Range range, Integer direction);
inline Range nearestWordRangeAt(const String& self, Range range) {
    return nearestWordRangeAt_preferDirection(self, range, 1);
}
// The sentence around the range with its terminator and closing quotes or
// brackets; a caret right after a terminator belongs to the next sentence.
Range sentenceRangeAt(const String& self, Range range);
// A caret: its paragraph with the terminator. A selection: the paragraph of its
// nearest word, or that word's sentence when the sentence is longer.
Range paragraphRangeAt(const String& self, Range range);
// The block between blank lines ("\n\n") around the range.
Range chapterRangeAt(const String& self, Range range);

enum ExpansionUnit : Integer { ExpandByCharacter = 1, ExpandByWord = 2, ExpandBySentence = 3, ExpandByParagraph = 4 };
// The range grown by one unit to the left (direction -1) or right (1).
Range expandRange_by_withDirection(const String& self, Range range, Integer unit, Integer direction);

// The first range from `start` that begins with `startMarker` and ends with
// `endMarker`: the markers included when `including`, else the text between.
Range rangeEnclosedBy_and_startingAt_including(const String& self, const String& startMarker, const String& endMarker,
                                               Integer start, bool including);
// The shorter of the ranges closed by either end marker (the second on a tie).
Range rangeEnclosedBy_and_or_startingAt_including(const String& self, const String& startMarker,
                                                  const String& endMarker1, const String& endMarker2, Integer start,
                                                  bool including);
// As rangeEnclosedBy_and_startingAt_including, but an unclosed start marker
// reaches the end of the text.
Range rangeEnclosedBy_andEndOr_startingAt_including(const String& self, const String& startMarker,
                                                    const String& endMarker, Integer start, bool including);
// The balanced bracket range from the opening character at `index`; it
// reaches the end of the text when the bracket is never closed.
Range rangeEnclosedByBracket_and_startingAt(const String& self, ns::unichar opening, ns::unichar closing,
                                            Integer index);

Range wordNextToLeftForPosition(const String& self, Integer position);
inline Range wordNextToLeftForRange(const String& self, Range range) {
    return wordNextToLeftForPosition(self, range.location);
}
// With `sameSentence`, none when a sentence separator or a long run of blanks
// lies between the two words.
Range wordNextToRightForPosition_sameSentence(const String& self, Integer position, bool sameSentence);
inline Range wordNextToRightForRange_sameSentence(const String& self, Range range, bool sameSentence) {
    return wordNextToRightForPosition_sameSentence(self, range.max(), sameSentence);
}

Integer countCharactersOfSet(const String& self, const CharacterSet& set);
// Words by the platform's word enumeration; 0 for an empty range.
Integer wordCountInRange(const String& self, Range range);

}  // namespace NSString_NYXAdditions

namespace NSMutableString_NYXAdditions {

// Replaces every marked range, left to right. The search goes on after each
// replacement, so a replacement that holds the markers is never matched again.
void replaceAllEnclosedBy_and_including_withString(ns::MutableString& self, const ns::String& startMarker,
                                                   const ns::String& endMarker, bool including,
                                                   const ns::String& replacement);

}  // namespace NSMutableString_NYXAdditions
