// How the strings of each font resource of a PDF file are read. A font with
// a ToUnicode map is read through the map; one with a simple one-byte
// encoding whose codes are characters (WinAnsi, Mac Roman, Standard) through
// WinAnsi. Fonts with glyph numbers or CIDs as codes and no map (subset
// fonts without an encoding, Type0 and Type3 fonts) cannot be read.
#pragma once

#include "Formats/Extraction/PdfCMap.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace formats {

struct PdfFontReading {
    // The codes are characters: read through WinAnsi where the map has none.
    bool simpleEncoding = false;
    // A composite (Type0) font: codes of two bytes unless the map's
    // codespace ranges say otherwise.
    bool composite = false;
    std::shared_ptr<const PdfCMap> toUnicode;
    long toUnicodeObject = -1;

    bool operator==(const PdfFontReading& other) const {
        return simpleEncoding == other.simpleEncoding && composite == other.composite &&
               toUnicodeObject == other.toUnicodeObject;
    }
};

// Resource name ("F1", without the slash) to its reading, for the names
// whose fonts can be read. A name bound to several fonts is read only when
// they read alike (or all have a simple encoding); a name bound to a font
// that cannot be read or found is left out.
using PdfFontTable = std::map<std::string, PdfFontReading>;

// Maps are read from this many ToUnicode streams at most.
inline constexpr std::size_t cPdfToUnicodeMapLimit = 4096;

// The fonts of the file's objects, those in object streams included.
PdfFontTable pdfFontReadings(const std::uint8_t* data, std::size_t length);

// The names whose fonts have a simple encoding.
std::set<std::string> pdfSimpleFontNames(const std::uint8_t* data, std::size_t length);

}  // namespace formats
