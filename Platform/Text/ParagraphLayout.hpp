// Line fragments of one paragraph: break opportunities from ICU, greedy
// filling of the line width, long words cut between graphemes, tab stops,
// line heights from the fonts on each line. Used by the layout manager.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Text/FontMetrics.hpp"
#include "Platform/Text/GlyphStorage.hpp"

#include <cstdint>
#include <functional>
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
    // The line begins inside a word too long for a line, not at a break opportunity.
    bool startsInsideWord = false;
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

    // Asked at each line end that is a break opportunity: whether the lines
    // from there on are known already, so that laying out may stop.
    using ResumeTest = std::function<bool(ns::Integer lineStart)>;
    // Units of a paragraph from text offset `start`: from its start or from
    // a break opportunity inside it, up to its end (its separator included)
    // when `endParagraph`, else some way into it.
    struct Units {
        std::u16string_view text;
        ns::Integer start = 0;
        bool endParagraph = true;
    };
    // How far before the end of units that stop short of their paragraph's
    // end a break opportunity may still depend on the text after them: ICU
    // reads a little ahead (marks after a letter, a number after its sign).
    static constexpr ns::Integer cBreakLookahead = 256;
    struct Lines {
        ns::Integer stop;           // where layout stopped: a line's start, or the paragraph's end
        bool needsMoreText;         // the line at `stop` needs units past those given
        bool stopsInsideWord;       // that line begins in a cut word
    };
    // Lays out the lines of the paragraph from `from`, the start of one of
    // its lines (the first when `fromStartsParagraph`), with that line's top
    // at `y`. Stops at the end of the paragraph, at the first line start
    // `resumesAt` (may be empty) answers yes for, or before a line whose
    // breaks lie too near the end of units that stop short of the
    // paragraph's end. The lines are those a whole layout of the paragraph
    // makes from `from` on, given the line starting at `from`.
    // Called when the lines appended to `out` reach cLinesHandedOnAtOnce:
    // those lines are final, and may be taken out of `out` (all of them).
    void setLinesReady(std::function<void()> linesReady) { linesReady_ = std::move(linesReady); }
    static constexpr size_t cLinesHandedOnAtOnce = 4096;
    Lines layoutLines(const Units& units, ns::Integer from, bool fromStartsParagraph, double y,
                      const std::shared_ptr<const ParagraphStyle>& style, std::vector<LineFragment>& out,
                      const ResumeTest& resumesAt);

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
        double endX = 0;       // after every glyph measured
        double visibleEnd = 0; // after the last glyph measured that is not white space
        ns::Integer end = 0;   // the piece's end, or just after the glyph that first reached past the limit
    };

    // Measures the piece from `x`, no further than its first glyph that is
    // not white space and ends past `limit`: a word of megabytes costs what
    // a line holds. Also keeps the advances measured, for placeMeasured.
    Measure measure(ns::Integer from, ns::Integer to, double x, double limit, const ParagraphStyle& style);
    // Places the piece just measured from `from`, at the x it was measured from.
    void placeMeasured(Line& line, ns::Integer from);
    double advanceAt(ns::Integer index, double x, const ParagraphStyle& style) const;
    double tabAdvance(double x, const Font& font, const ParagraphStyle& style) const;
    bool isWhiteSpace(ns::Integer index) const;
    // Where a line cuts the word [from, to) that does not fit it, the units
    // before `overflow` being all that do: at a grapheme boundary.
    ns::Integer graphemeCut(ns::Integer from, ns::Integer overflow, ns::Integer to) const;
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
    // The style of the lines being laid out, given to each as it is made.
    std::shared_ptr<const ParagraphStyle> lineStyle_;
    std::function<void()> linesReady_;
};

}  // namespace ui
