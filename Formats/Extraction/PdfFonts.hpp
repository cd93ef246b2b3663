// Which font resources of a PDF file have a simple one-byte encoding whose
// codes are characters (WinAnsi, Mac Roman, Standard), so that their hex
// strings can be read like literal strings. Fonts with glyph numbers or CIDs
// as codes (subset fonts without an encoding, Type0 and Type3 fonts) are not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace formats {

// The resource names ("F1", without the slash) bound only to fonts with a
// simple encoding, found in the file's uncompressed objects. A name bound to
// any other font, or to an object that cannot be found, is left out.
std::set<std::string> pdfSimpleFontNames(const std::uint8_t* data, std::size_t length);

}  // namespace formats
