// Rendering styled text to a PDF file with the stored print options.
#include "apps/velmora/PdfOutput.hpp"

#include "Formats/Print/NSAttributedString+NYXAdditions_PDF.hpp"
#include "Formats/Print/VLNPrintOptions.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <algorithm>

namespace velmora {

std::optional<ns::AttributedString> readStyledTextFile(const std::string& path, const ui::FontPtr& baseFont,
                                                       std::string* error) {
    ns::ErrorPtr readError;
    auto data = ns::Data::dataWithContentsOfFile_error(ns::String(path), &readError);
    if (!data) {
        *error = "cannot read " + path + (readError ? ": " + readError->localizedDescription().UTF8String() : "");
        return std::nullopt;
    }
    ns::StringEncoding used = ns::UTF8StringEncoding;
    auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&*data, &used, nullptr);
    if (!text) {
        *error = "cannot decode " + path + ": no encoding fits its bytes";
        return std::nullopt;
    }
    // Text for which the tag removal returns nothing is used unchanged.
    const ns::String markup = NSString_NYXAdditions::removeZVMarkdownTag(*text).value_or(*text);
    return ns::AttributedString(
        NSString_NYXAdditions::markdownToStyledTextWithAttributes(markup, {{ns::FontAttributeName, baseFont}}));
}

std::optional<PdfResult> writePdf(const ns::AttributedString& text, const PdfRequest& request,
                                  const std::string& outputPath, std::string* error) {
    if (text.length() == 0) {
        *error = "nothing to render: the text is empty";
        return std::nullopt;
    }
    // Three layers, later ones winning: the stored options, the request's base font, then its
    // overrides. An override under the base font's key therefore beats `request.baseFont`.
    VLNPrintOptions options;
    options.loadPrintOptions();
    ns::Dictionary parameters = options.rendererParameters();
    if (request.baseFont) parameters.setObject_forKey(request.baseFont, cPDFPara_BaseFont);
    for (const auto& [key, value] : request.overrides) parameters.setObject_forKey(value, key);
    // Length 0 means to the end, so {0, 0} stands for the whole text. A range in the request goes
    // before the stored one, whatever the stored mode is.
    ns::Range range = {0, 0};
    if (request.range) {
        range = *request.range;
    } else if (options.getPageRangeMode() == VLNPrintPageRangeModeCustom) {
        range = options.getPageRangeCustom();
    }

    // Counts the pages of the whole text and not of the range; the message below and the
    // arithmetic at the end both use it.
    ns::UInteger pages = 0;
    auto pdf = NSAttributedString_NYXAdditions::createPDFDataWithPageRange_andParameters_pageCount(text, range, parameters,
                                                                                                 &pages);
    if (!pdf) {
        *error = "no page to write: the range starts after page " + std::to_string(pages);
        return std::nullopt;
    }
    ns::ErrorPtr writeError;
    // Written atomically, so a write that fails midway does not leave half a PDF under the output
    // path.
    if (!pdf->writeToFile_options_error(ns::String(outputPath), ns::DataWritingAtomic, &writeError)) {
        *error = "cannot write " + outputPath + (writeError ? ": " + writeError->localizedDescription().UTF8String() : "");
        return std::nullopt;
    }

    // The renderer reports the total alone, so the number of pages written is worked out again
    // from the range. For pages 3 to 6, {3, 4}, of a text of 5 pages: first is 3, last is min(5,
    // 6) = 5, written is 3.
    PdfResult result;
    result.pages = pages;
    // Location 0, as in the default range, counts as page 1.
    const auto first = static_cast<ns::UInteger>(std::max<ns::Integer>(range.location, 1));
    const ns::UInteger last =
        range.length == 0 ? pages : std::min<ns::UInteger>(pages, static_cast<ns::UInteger>(range.location + range.length - 1));
    // The values are unsigned, so without this test a last page before the first would wrap to a
    // huge count.
    result.written = last >= first ? last - first + 1 : 0;
    // 0 and 1 are passed on as they are; other values are brought into 10 to 140, so 5 is reported
    // as 10 and 200 as 140.
    const ns::Integer characters = parameters.objectForKey(cPDFPara_PageWidthKey).integerValue();
    result.charactersPerLine = (characters == 0 || characters == 1) ? characters : std::clamp<ns::Integer>(characters, 10, 140);
    // Margin and text width are computed from the same merged parameters the PDF was made with, so
    // overrides show in the result.
    result.margin = NSAttributedString_NYXAdditions::pdfMarginForParameters(parameters);
    result.textWidth = NSAttributedString_NYXAdditions::pdfTextWidthForParameters(parameters);
    return result;
}

}  // namespace velmora
