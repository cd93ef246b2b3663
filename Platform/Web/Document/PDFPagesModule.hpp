// The PDF page-box reader module (Platform/Web/Document/PDFPages), found beside the
// executable or where the build put it, and loaded on the first PDF.
// Internal to the web document library.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wk::pdf_detail {

using PageSizes = std::vector<std::pair<double, double>>;

// The file name of the module.
inline constexpr const char* cPDFPagesModuleName = "libvelmora-pdfpages.so";

// Where the build put the module (a source the build generates).
const char* builtPDFPagesModulePath();

// The places looked at, in order: beside the executable, then the build's.
std::vector<std::string> pdfPagesModulePaths();

// The sizes of the PDF's pages, in points; nil for data that is no readable
// PDF or is locked, and nil with `unavailable` set when the module cannot be
// loaded.
std::optional<PageSizes> readPDFPageSizes(std::string_view bytes, std::string& unavailable);

}  // namespace wk::pdf_detail
