// The import's text without its styles: what a conversion to plain text
// takes of an HTML or RTF file, read without making the styles that the
// plain text drops again.
#pragma once

#include "Formats/Extraction/DocumentFormat.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <string_view>

// Larger files are refused by the import before decoding: a text of that
// size would not fit the editor, and decoding it costs several times its
// size in memory.
inline constexpr ns::Integer cVLNMaxImportBytes = ns::Integer(256) * 1024 * 1024;

// The characters of the styled text the import makes of an HTML or RTF
// file of `bytes`: the same reader on the same bytes, reading characters
// only. The import's clean-up through the markup keeps every character but
// those the markup's writer stands in for escapes with (U+0001 to U+0005).
// Nil where the import's text would differ or the import would fail:
// another format, a file past the import's limit, a reader's error, such
// characters. The decision's text is taken, unless the format is another.
std::optional<ns::String> VLNImportedTextWithoutStyles(formats::DocumentFormatDecision& decision, const ns::Data& bytes);

// Whether the import's rewrite of an RTF text before reading
// (VLNTextConverter::rewriteRTFForImport) changes anything: it rewrites
// list levels and highlights only.
bool VLNRTFImportRewrites(std::u16string_view rtf);
bool VLNRTFImportRewrites(std::string_view rtf);
