// PDF pages made from styled text: US-Letter pages, the text scaled so that
// the chosen line length fills the printable width, highlights kept, text in
// black, and a centred page-number footer ("- 2 / 5 -" or "- 2 -").
//
// Parameters (keys in PDFParameterKeys.hpp, every one optional, values read
// through their number conversions):
//   PDFPara_ShowPageNumberKey          bool, YES: draw the footer
//   PDFPara_ShowTotalNumberOfPagesKey  bool, YES: count the pages first, show the total
//   PDFPara_PageWidthKey               characters per line, 60; 0 the portrait
//                                      application width, 1 the current one,
//                                      others kept within 10 ... 140
//   PDFPara_AdaptToEditor              bool, YES: the text width is PDFPara_TextContentWidth - 10
//   PDFPara_TextContentWidth           points, 0
//   PDFPara_PageMargin                 margin M, 20; outside 0 ... 50 taken as 50; the side
//                                      and top margins are W / 100 * M * 0.5
//   PDFPara_BaseFont                   font, the system font of 12 points: the font the
//                                      sample line of N characters is measured in
//
// Example:
//   ns::UInteger pages = 0;
//   auto pdf = NSAttributedString_NYXAdditions::createPDFDataWithPageRange_andParameters_pageCount(
//       text, ns::MakeRange(2, 1), {{cPDFPara_AdaptToEditor, false}}, &pages);   // page 2 of `pages`
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Values/Data.hpp"

#include <memory>

namespace ui {
class TextFramesetter;
}

namespace NSAttributedString_NYXAdditions {

// The text width c for the parameters, in the text's own points: the
// editor's width less 10, the application width less 10, or the width of
// the sample line "123456789 123…" of N characters plus 1. A width of 0 or
// less (adaptation on without an editor width, say) falls back to the
// sample line of 60 characters, with a line in the log.
double pdfTextWidthForParameters(const ns::Dictionary& parameters);
// The margin M of the parameters, within 0 ... 50.
ns::Integer pdfMarginForParameters(const ns::Dictionary& parameters);

// The PDF of the pages of the range (counted from 1; location 0 starts at
// page 1, length 0 runs to the last page), each page laid out as in the
// whole document. `pageCount`, when given, receives the number of pages of
// the whole text. Nil when the PDF cannot be made, and nil, with the page
// count stored, when the range holds no page of the text: a PDF without
// pages opens nowhere. An empty text makes one page.
std::shared_ptr<ns::Data> createPDFDataWithPageRange_andParameters_pageCount(const ns::AttributedString& self,
                                                                             ns::Range pageRange,
                                                                             const ns::Dictionary& parameters,
                                                                             ns::UInteger* pageCount);

// A new empty data object with a PDF document (US-Letter pages, no
// information) writing into it; nil when the document cannot be opened.
std::shared_ptr<ns::Data> openPDFData(const ns::AttributedString& self);
// Closes the document opened by openPDFData; NO when cairo failed.
bool closePDFData(const ns::AttributedString& self, const std::shared_ptr<ns::Data>& data);

// Lays out the page that starts at range.location with text width c and
// side margin m on the open document's page size, drawing it into the
// current page when drawFlag is set; returns the position just after the
// page's last character, with length 0.
ns::Range pdfDrawPageWithTextRange_framesetter_pageWidth_margin_drawFlag(const ns::AttributedString& self,
                                                                         ns::Range range, ui::TextFramesetter& framesetter,
                                                                         double pageWidth, double margin, bool drawFlag);

// Draws the footer of the current page: "- n / t -", or "- n -" when the
// total is 0, in the 11-point system font, dark grey, centred in the band
// below the text.
void pdfDrawPageNumber_withTotal_margin(const ns::AttributedString& self, ns::UInteger pageNumber, ns::UInteger total,
                                        double margin);

}  // namespace NSAttributedString_NYXAdditions
