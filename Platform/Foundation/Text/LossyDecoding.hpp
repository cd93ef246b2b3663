// Decoding that never fails on a byte: what a code page does not map becomes
// the converter's substitute (U+FFFD; U+001A in the East Asian multi-byte
// code pages), so a reader of old word-processor files keeps every other character
// of a run with one bad byte. ns::String::stringWithData_encoding is the
// strict form.
//
// Example:
//   ns::decodeReplacingUnmappedBytes(bytes, length, ns::WindowsCP1252StringEncoding);
//   ns::isSingleByteStringEncoding(ns::MacOSRomanStringEncoding);  // true
#pragma once

#include "Platform/Foundation/Text/StringEncoding.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ns {

// The text of the bytes, each unmapped sequence read as the substitute; nil when the
// encoding is unknown or its converter cannot be opened.
std::optional<std::u16string> decodeReplacingUnmappedBytes(const std::uint8_t* bytes, std::size_t length,
                                                           StringEncoding encoding);
// Whether every character of the encoding is one byte long (false for an unknown encoding).
bool isSingleByteStringEncoding(StringEncoding encoding);

}  // namespace ns
