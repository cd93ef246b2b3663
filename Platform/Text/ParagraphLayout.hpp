// Line fragments of one paragraph: break opportunities from ICU, greedy
// filling of the line width, long words cut between graphemes, tab stops,
// line heights from the fonts on each line. Used by the layout manager.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Text/FontMetrics.hpp"
#include "Platform/Text/GlyphStorage.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ui {

class Font;
class ParagraphStyle;

// One laid-out line: the full-width rectangle (paragraph spacing included
// on a paragraph's last line), the part its glyphs and the padding use, the
// baseline below the rectangle's top, and the paragraph style it was laid
// out with, so that an edit can tell whether the style really changed.
struct LineFragment {
    ns::Range glyphRange;
    ns::Rect rect;
    ns::Rect usedRect;
    double baselineOffset = 0;
    bool startsParagraph = false;
    std::shared_ptr<const ParagraphStyle> style;
};

class ParagraphLayout {
public:
    // The engine reads only the units it is handed: a paragraph, or a line
    // with a unit either side, with the text offset of their first unit.
    ParagraphLayout(const GlyphStorage& glyphs, const FontMetrics& metrics, double containerWidth, double padding);

    // The end of the paragraph starting at `start`, after its separator
    // ("\n", "\r", "\r\n" or U+2029); the text's end for the last one.
    static ns::Integer paragraphEnd(std::u16string_view text, ns::Integer start);
    static bool endsWithLineBreak(std::u16string_view text);

    // Lays out the paragraph whose units are `paragraph`, starting at text
    // offset `start`, with its top at `y`, appends its line fragments and
    // returns the paragraph's end.
    ns::Integer layoutParagraph(std::u16string_view paragraph, ns::Integer start, double y,
                                const std::shared_ptr<const ParagraphStyle>& style, std::vector<LineFragment>& out);

    // Places the glyphs of a line this layout made (same text, glyphs and
    // container) again: each glyph's x in the line fragment and its advance,
    // in lineX() and lineAdvances(), exactly as laying the line out put them.
    // `units` hold the line and the unit before and after it (where the text
    // has them), from text offset `unitsStart`.
    void placeLine(std::u16string_view units, ns::Integer unitsStart, const LineFragment& line);
    const std::vector<double>& lineX() const { return lineX_; }
    const std::vector<double>& lineAdvances() const { return lineAdvances_; }

    // The height of a line in `font` under `style`, as the extra line fragment uses it.
    static double lineHeightForFont(const Font& font, const ParagraphStyle& style, const FontMetrics& metrics);

private:
    struct Line;
    struct Measure {
        double endX = 0;      // after every glyph of the piece
        double visibleEnd = 0; // after the last glyph that is not white space
    };

    // Also keeps the advances of the piece, for placeMeasured.
    Measure measure(ns::Integer from, ns::Integer to, double x, const ParagraphStyle& style);
    // Places the piece just measured from `from`, at the x it was measured from.
    void placeMeasured(Line& line, ns::Integer from);
    double advanceAt(ns::Integer index, double x, const ParagraphStyle& style) const;
    double tabAdvance(double x, const Font& font, const ParagraphStyle& style) const;
    bool isWhiteSpace(ns::Integer index) const;
    ns::Integer graphemeCut(ns::Integer from, ns::Integer to, double x, double right, const ParagraphStyle& style) const;
    Line newLine(ns::Integer start, double y, bool first, const ParagraphStyle& style) const;
    void place(Line& line, ns::Integer from, ns::Integer to, const ParagraphStyle& style);
    // Hangs white space at the right edge and moves the line as its
    // alignment says; the offset moved by.
    double alignLine(const Line& line, const ParagraphStyle& style);
    void finishLine(Line& line, ns::Integer end, bool lastOfParagraph, const ParagraphStyle& style, std::vector<LineFragment>& out);

    char16_t unitAt(ns::Integer index) const { return text_[static_cast<size_t>(index - textStart_)]; }

    // The units being laid out or placed and the text offset of the first.
    std::u16string_view text_;
    ns::Integer textStart_ = 0;
    const GlyphStorage& glyphs_;
    const FontMetrics& metrics_;
    double containerWidth_;
    double padding_;
    // The x and advance of each glyph of the line being placed, from its start.
    std::vector<double> lineX_;
    std::vector<double> lineAdvances_;
    std::vector<double> measuredAdvances_;
};

}  // namespace ui
