// The PDF renderer of styled text: text width, page frames, footers, and the
// counting and drawing passes.
#include "Formats/Print/NSAttributedString+NYXAdditions_PDF.hpp"

#include "Formats/Print/PDFParameterKeys.hpp"
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Graphics/PDFContext.hpp"
#include "Platform/Graphics/StringDrawing.hpp"
#include "Platform/Graphics/TextFrame.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>

namespace NSAttributedString_NYXAdditions {

namespace {

constexpr ns::Integer kDefaultCharactersPerLine = 60;
constexpr ns::Integer kFewestCharactersPerLine = 10;
// Line lengths outside 10 to 140 are pulled to the nearer end, so a stored 500 is measured as 140
// characters.
constexpr ns::Integer kMostCharactersPerLine = 140;
constexpr ns::Integer kDefaultMargin = 20;
constexpr ns::Integer kLargestMargin = 50;
// The footer band is never lower than this, whatever the margin.
constexpr double kLeastBottomMargin = 15;
constexpr double kFooterFontSize = 11;
// Room the editor's text area leaves around its lines.
constexpr double kEditorInset = 10;

// The fallback applies just when the key is absent. A stored value goes through its number
// conversion, so a stored 0 turns the option off even where the default is on.
bool boolParameter(const ns::Dictionary& parameters, const ns::String& key, bool fallback) {
    const ns::Id value = parameters.objectForKey(key);
    return value ? value.boolValue() : fallback;
}

ns::Dictionary sampleAttributes(const ns::Dictionary& parameters) {
    auto font = parameters.objectForKey(cPDFPara_BaseFont).objectAs<ui::Font>();
    return {{ns::FontAttributeName, font ? ui::FontPtr(font) : ui::Font::systemFontOfSize(12)}};
}

// The width of the sample line of `count` characters plus one point.
double sampleLineWidth(ns::Integer count, const ns::Dictionary& parameters) {
    std::u16string sample;
    // The loop makes at least one group more than needed and the resize cuts the surplus. For 60
    // characters, seven groups give 70, the cut leaves 59 and the full stop makes 60. The stop
    // also stands where a trailing space would fall, which a measurement could leave out. The
    // count must be at least 1, since count - 1 becomes an unsigned size.
    for (ns::Integer group = 0; group <= count / 10; ++group) sample += u"123456789 ";
    sample.resize(static_cast<std::size_t>(count - 1));
    sample += u'.';
    // The box is far wider than a sample line at ordinary font sizes, so the sample stays on one
    // line and its whole length is measured.
    const ns::Rect bounds = ui::boundingRectWithSize_options_attributes(
        ns::String(sample), {10000, 100}, ui::StringDrawingUsesLineFragmentOrigin | ui::StringDrawingTruncatesLastVisibleLine,
        sampleAttributes(parameters));
    return bounds.size.width + 1;
}

double bottomMargin(double margin) { return std::max(margin, kLeastBottomMargin); }

}  // namespace

ns::Integer pdfMarginForParameters(const ns::Dictionary& parameters) {
    const ns::Id value = parameters.objectForKey(cPDFPara_PageMargin);
    const ns::Integer margin = value ? value.integerValue() : kDefaultMargin;
    // A negative margin becomes the largest one, not 0: -1 and 51 both give 50, while 0 stays 0.
    // The result is a setting and not yet a length in points.
    return (margin < 0 || margin > kLargestMargin) ? kLargestMargin : margin;
}

double pdfTextWidthForParameters(const ns::Dictionary& parameters) {
    double width = 0;
    if (boolParameter(parameters, cPDFPara_AdaptToEditor, true)) {
        // Without a stored editor width this gives 0 - 10 = -10, which the check below turns into
        // the default line length.
        width = static_cast<float>(parameters.objectForKey(cPDFPara_TextContentWidth).doubleValue()) - kEditorInset;
    } else {
        const ns::Id value = parameters.objectForKey(cPDFPara_PageWidthKey);
        const ns::Integer characters = value ? value.integerValue() : kDefaultCharactersPerLine;
        // 0 and 1 are codes for a screen width and have to be tested before the clamp, which would
        // turn both into 10 characters. A value of 2 is an ordinary count and does become 10.
        if (characters == 0) {
            width = UIScreen_NYXAdditions::devicePortraitScreenSize(false).width - kEditorInset;
        } else if (characters == 1) {
            width = UIScreen_NYXAdditions::rotatedScreenSize(false).width - kEditorInset;
        } else {
            width = sampleLineWidth(std::clamp(characters, kFewestCharactersPerLine, kMostCharactersPerLine), parameters);
        }
    }
    // A width of 0 or less lays out no character, and a page would take one
    // glyph a line at an absurd scale: lay the text out as the default line
    // length would instead.
    if (!(std::isfinite(width) && width > 0)) {
        ns::Log("PDF text width %@ is unusable; using the width of %@ characters.", ns::Id(width),
                ns::Id(kDefaultCharactersPerLine));
        width = sampleLineWidth(kDefaultCharactersPerLine, parameters);
    }
    return width;
}

std::shared_ptr<ns::Data> openPDFData(const ns::AttributedString&) {
    auto data = std::make_shared<ns::Data>();
    // The context becomes the current one, which page bounds, drawing and closePDFData reach
    // without being handed it. After a successful open, a path that leaves early must still close
    // it.
    if (!ui::GraphicsBeginPDFContextToData(data, ns::Rect{})) return nullptr;
    return data;
}

bool closePDFData(const ns::AttributedString&, const std::shared_ptr<ns::Data>&) { return ui::GraphicsEndPDFContext(); }

// Counting and drawing both come through here with the same layout, so the page breaks of the two
// passes agree. The start of the range alone decides the page; its length is not read.
ns::Range pdfDrawPageWithTextRange_framesetter_pageWidth_margin_drawFlag(const ns::AttributedString&, ns::Range range,
                                                                         ui::TextFramesetter& framesetter,
                                                                         double pageWidth, double margin, bool drawFlag) {
    const ns::Rect page = ui::GraphicsGetPDFContextBounds();
    const double width = page.size.width;
    const double height = page.size.height;
    // Text points per PDF point: a line of pageWidth fills the printable width.
    const double factor = pageWidth / (width - 2 * margin);
    const double bottom = bottomMargin(margin);
    // The frame is laid out in text points, so page lengths are multiplied by the factor here and
    // the scaling below brings them back. With 0.75, a margin of 61.2 becomes 45.9 and lands at
    // 61.2 on the page.
    const ns::Rect frameRect = ns::MakeRect(factor * margin, factor * margin, pageWidth, (height - bottom - margin) * factor);
    auto frame = framesetter.createFrameWithStartLocation_inRect(range.location, frameRect);
    if (drawFlag) {
        if (ui::GraphicsContext* context = ui::GraphicsGetCurrentContext()) {
            // The scale belongs to this page's text alone; left in place, it would also act on
            // whatever is drawn next.
            context->saveGState();
            context->scaleCTM(1 / factor, 1 / factor);
            // Highlights go down before the glyphs, or they would cover them.
            frame->drawRunBackgroundsInContext(*context);
            frame->drawInContext(*context);
            context->restoreGState();
        }
    }
    return ns::MakeRange(ns::MaxRange(frame->visibleStringRange()), 0);
}

void pdfDrawPageNumber_withTotal_margin(const ns::AttributedString&, ns::UInteger pageNumber, ns::UInteger total,
                                        double margin) {
    const ns::String text = total != 0 ? ns::String::stringWithFormat("- %@ / %@ -", ns::Id(pageNumber), ns::Id(total))
                                       : ns::String::stringWithFormat("- %@ -", ns::Id(pageNumber));
    const ns::Dictionary attributes = {{ns::FontAttributeName, ui::Font::systemFontOfSize(kFooterFontSize)},
                                       {ns::ForegroundColorAttributeName, ui::Color::darkGrayColor()}};
    const ns::Rect page = ui::GraphicsGetPDFContextBounds();
    // The same least height as in the page layout keeps the footer clear of the text: with margin
    // 0 the text still ends 15 points above the page's edge.
    const double bottom = bottomMargin(margin);
    const ns::Rect measured = ui::boundingRectWithSize_options_attributes(
        text, {page.size.width, bottom}, ui::StringDrawingUsesLineFragmentOrigin | ui::StringDrawingTruncatesLastVisibleLine,
        attributes);
    // Rounding up keeps the drawing box from being narrower than the measured line, which could
    // wrap or cut it.
    const double w = std::ceil(measured.size.width);
    const double h = std::ceil(measured.size.height);
    // On a 612 by 792 page with a band of 61.2, a footer of 50 by 14 starts at x = 281 and y =
    // 730.8 + 23.6 = 754.4.
    ui::drawInRect_withAttributes(
        text, ns::MakeRect((page.size.width - w) / 2, page.size.height - bottom + (bottom - h) / 2, w, h), attributes);
}

std::shared_ptr<ns::Data> createPDFDataWithPageRange_andParameters_pageCount(const ns::AttributedString& self,
                                                                             ns::Range pageRange,
                                                                             const ns::Dictionary& parameters,
                                                                             ns::UInteger* pageCount) {
    const bool showPageNumbers = boolParameter(parameters, cPDFPara_ShowPageNumberKey, true);
    const bool showTotal = boolParameter(parameters, cPDFPara_ShowTotalNumberOfPagesKey, true);
    const double textWidth = pdfTextWidthForParameters(parameters);
    const ns::Integer marginParameter = pdfMarginForParameters(parameters);

    // The editor's theme colours never reach the page; highlights stay.
    auto text = std::make_shared<ns::MutableAttributedString>(self);
    text->addAttribute_value_range(ns::ForegroundColorAttributeName, ui::Color::blackColor(), {0, text->length()});
    auto framesetter = ui::TextFramesetter::framesetterWithAttributedString(text);
    // Leaving here needs no clean-up, as the PDF context is opened only afterwards.
    if (!framesetter) return nullptr;

    auto data = openPDFData(self);
    if (!data) return nullptr;
    const ns::Rect page = ui::GraphicsGetPDFContextBounds();
    // Each setting step is half a percent of the page width: 20 on a page 612 wide gives 61.2
    // points.
    const double margin = page.size.width / 100 * static_cast<double>(marginParameter) * 0.5;
    ns::Log("Creating PDF with page width = %@ and margin = %@.", ns::Id(textWidth), ns::Id(margin));

    const ns::Integer length = text->length();
    // Every page takes at least one character, so both passes end; the
    // check guards the loops should that ever change.
    auto nextPage = [&](ns::Integer position, bool draw) {
        const ns::Integer next = pdfDrawPageWithTextRange_framesetter_pageWidth_margin_drawFlag(
                                     self, {position, length - position}, *framesetter, textWidth, margin, draw)
                                     .location;
        return next > position ? next : length;
    };

    ns::UInteger total = 0;
    // This pass costs a full layout of the text, so it runs only when the total is asked for; the
    // footer of the first page already needs it. The loop tests at its end, so an empty text
    // counts as one page.
    if (showTotal) {
        ns::Integer position = 0;
        do {
            position = nextPage(position, false);
            ++total;
        } while (position < length);
    }

    const auto first = static_cast<ns::UInteger>(pageRange.location);
    const auto count = static_cast<ns::UInteger>(pageRange.length);
    ns::UInteger pageNumber = 0;
    ns::UInteger drawn = 0;
    ns::Integer position = 0;
    do {
        ++pageNumber;
        // A range of location 2 and length 1 takes page 2 (2 - 2 = 0 < 1) and leaves page 3 (1 < 1
        // fails). The first test guards the unsigned subtraction, which would wrap for pages
        // before the range.
        const bool inRange = pageNumber >= first && (count == 0 || pageNumber - first < count);
        if (inRange) {
            ui::GraphicsBeginPDFPageWithInfo(page);
            // The footer is drawn outside the text's scaling, so its font size is in page points
            // whatever the line length.
            if (showPageNumbers) pdfDrawPageNumber_withTotal_margin(self, pageNumber, showTotal ? total : 0, margin);
            ++drawn;
        }
        // Pages outside the range are laid out too, since a page's start is known only from the
        // end of the one before, and the page count needs them all.
        position = nextPage(position, inRange);
    } while (position < length);

    if (pageCount) *pageCount = pageNumber;
    // The context is closed before the check for drawn pages, so it does not stay open when the
    // range holds none.
    const bool closed = closePDFData(self, data);
    if (drawn == 0) {
        ns::Log("PDF page range starts at page %@ of %@: no page to make.", ns::Id(first), ns::Id(pageNumber));
        return nullptr;
    }
    return closed ? data : nullptr;
}

}  // namespace NSAttributedString_NYXAdditions
