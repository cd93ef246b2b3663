// The editor state of a document is stored as text: a range as
// "{location, length}", a size as "{width, height}", a point as "{x, y}".
// These readers are strict, because the text comes from the store file:
// anything that does not parse, has extra characters, is not finite, or
// overflows (a range whose end passes the largest index) counts as absent.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>

std::optional<ns::Range> VLNRangeFromStoredString(const std::optional<ns::String>& text);
std::optional<ns::Size> VLNSizeFromStoredString(const std::optional<ns::String>& text);
std::optional<ns::Point> VLNPointFromStoredString(const std::optional<ns::String>& text);
