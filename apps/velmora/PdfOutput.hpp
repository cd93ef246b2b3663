// Styled text of a file made into a PDF with the stored print options: what
// "velmora pdf" does, and what a conversion to PDF calls.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Text/Font.hpp"

#include <optional>
#include <string>

namespace velmora {

// The editor's default base font: its default face at the body text size
// (17 pt) plus one.
inline constexpr const char* cDefaultFontName = "HelveticaNeue";
inline constexpr double cDefaultFontSize = 18;

// The styled text of a file: its bytes decoded as the app decodes text of
// undeclared encoding, then read as the app's markup in the base font.
// Nil with the reason in `error`.
std::optional<ns::AttributedString> readStyledTextFile(const std::string& path, const ui::FontPtr& baseFont,
                                                       std::string* error);

struct PdfRequest {
    // Overrides of the stored options for this run; the rest comes from them.
    ns::Dictionary overrides;
    // Pages from 1, length 0 to the end; unset: the stored custom range when
    // the stored mode is custom, else every page.
    std::optional<ns::Range> range;
    ui::FontPtr baseFont;
};

struct PdfResult {
    ns::UInteger pages = 0;    // of the whole text
    ns::UInteger written = 0;  // pages in the PDF
    ns::Integer charactersPerLine = 0;
    ns::Integer margin = 0;
    double textWidth = 0;
};

// Renders the text and writes the PDF to `outputPath`; nil with the reason
// in `error` when there is nothing to render, the range holds no page or
// the file cannot be written (no file is left then).
std::optional<PdfResult> writePdf(const ns::AttributedString& text, const PdfRequest& request,
                                  const std::string& outputPath, std::string* error);

}  // namespace velmora
