// Reading made PDFs back with poppler's command-line tools (poppler-utils):
// page counts, text, word boxes and page images.
#pragma once

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Graphics/Image.hpp"

#include <string>
#include <vector>

namespace formats_testing {

// A word of `pdftotext -bbox`, in points from the page's top-left corner.
struct PdfWord {
    int page = 0;  // from 1
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

class PdfReader {
public:
    // Writes the PDF into `folder` for the tools to read.
    PdfReader(const ns::Data& pdf, const std::string& folder);
    // -1 when pdfinfo cannot read the file.
    int pageCount() const;
    // The text of one page (from 1), or of every page when 0, in the order
    // it was drawn.
    std::string text(int page = 0) const;
    std::vector<PdfWord> words() const;
    // The page at 72 pixels an inch, one pixel a point.
    ui::ImagePtr pageImage(int page) const;

private:
    std::string path_;
    std::string folder_;
};

// Every run of white space made one blank, ends trimmed.
std::string collapseWhiteSpace(const std::string& text);

}  // namespace formats_testing
