// The vocabulary of styled text: the attributes that carry bold and italic
// (font faces), underline, strike-through, highlights, sub- and superscript,
// headings (font sizes relative to the base font) and list items (the list
// paragraph style), and the toolkit's operations on styled text.
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"

#include <string_view>

namespace NSAttributedString_NYXAdditions {

// Indents that make a paragraph style the list style.
inline constexpr double cListFirstLineHeadIndent = 3;
inline constexpr double cListHeadIndent = 38;
// How much smaller sub- and superscript are than the text around them.
inline constexpr double cScriptSizeReduction = 7;
// The smallest size sub- and superscript shrink to.
inline constexpr double cSmallestScriptSize = 1;

// A new dictionary mapping the paragraph-style attribute to a fresh mutable
// list style (a copy of the default paragraph style with the list indents).
ns::Dictionary getParagraphListStyle();
// YES for a non-nil style with first-line head indent 3 and head indent 38.
bool isParagraphListStyle(const ui::ParagraphStyle* style);

// The length of the list-item prefix at the start of a line (optional tabs
// and blanks, a bullet "•", "◦" or "⁃", optional tabs and blanks); -1 when the
// line is no list item.
ns::Integer listLinePrefixLength(std::u16string_view line);

// YES when the text has more than one attribute run.
bool hasMoreThanOneAtrribute(const ns::AttributedString& self);
// YES when the text carries styling that plain text in the base font would
// lose; ordinary (non-list) paragraph styles do not count.
bool isStyledText(const ns::AttributedString& self, const ui::Font& baseFont);

// The heading level (1 to 3, 0 for none) of a run whose font is
// `fontSize - baseSize` points larger, the difference truncated toward zero.
int headingLevelForSizeDifference(double difference);
// The heading levels (bit n for level n, 0 to 3) a run may belong to. A run
// without sub- or superscript has the one level of its size difference; a
// script run is measured against the script size of each level's font, and
// on a small body several levels share one script size (at 6 points the
// body's and the third level's script are both 1 point).
unsigned headingLevelsOfRun(const ui::Font& font, const ui::Font& baseFont, ns::Integer script);
// The lowest level of such a set (0 when it holds none).
int lowestHeadingLevel(unsigned levels);
// The font a heading of level 1 to 3 takes: the bold face of the base font 6
// or 4 points larger, or "Copperplate" 2 points larger.
ui::FontPtr headingFontForLevel_baseFont(int level, const ui::Font& baseFont);
// The font of sub- and superscript: the same family and traits at the script size.
ui::FontPtr scriptFontForFont(const ui::Font& font);
// 7 points smaller, but never below 1 point (a run smaller than that keeps its size).
double scriptSizeForSize(double size);

// Typed readings of attribute dictionaries: nil when absent or of another type.
ui::FontPtr fontAttribute(const ns::Dictionary& attributes);
std::shared_ptr<const ui::ParagraphStyle> paragraphStyleAttribute(const ns::Dictionary& attributes);

}  // namespace NSAttributedString_NYXAdditions

namespace NSMutableAttributedString_NYXAdditions {

// Merges the dictionary into every run inside the range: each run keeps its
// own attributes, keys of the dictionary are overwritten.
void applyAttributes_atRange(ns::MutableAttributedString& self, const ns::Dictionary& attributes, ns::Range range);
// Replaces every occurrence from the end of the text toward its start, so that
// each replacement keeps the attributes the text had where it lies.
void replaceOccurrencesOfString_withString_options(ns::MutableAttributedString& self, const ns::String& target,
                                                   const ns::String& replacement, ns::StringCompareOptions options);

}  // namespace NSMutableAttributedString_NYXAdditions
