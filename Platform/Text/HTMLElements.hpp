// What the HTML import knows of elements: which give no text, which are
// blocks, and how list items are marked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// The head, scripts, styles and embedded things (objects, frames, media,
// forms' lists and text areas): their content never becomes text.
bool htmlElementGivesNoText(std::string_view name);
// Elements that start and end paragraphs.
bool htmlIsBlockElement(std::string_view name);
// An integer attribute ("3", " +2", "-1"); nil when unreadable.
std::optional<long long> htmlIntegerOf(std::string_view text);
// The list-style-type a type attribute of ol, ul or li stands for ("a" →
// "lower-alpha", "I" → "upper-roman", "square"); empty when unknown.
std::string htmlListStyleOfTypeAttribute(std::string_view type);
// The marker of list item `number` in a list-style-type: "•", "◦", "▪",
// "3.", "c.", "iii."; empty for "none". Decimal for unknown types and for
// numbers alphabetic or roman markers cannot show.
std::u16string htmlListMarker(const std::string& type, long long number);

}  // namespace ui
