// Line fragments of one paragraph: break opportunities from ICU, greedy
// filling of the line width, long words cut between graphemes, tab stops,
// line heights from the fonts on each line. Used by the layout manager.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Text/FontMetrics.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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

// Per glyph slot (one per UTF-16 unit): glyph, property, font, and after
// layout its x in its line fragment and its advance. Fonts are kept once in
// a table and named per slot by their index, so that edits of long texts
// move small values only.
struct GlyphStorage {
    std::vector<Glyph> glyphs;
    std::vector<ns::Integer> properties;
    std::vector<std::uint32_t> fontIndexes;
    std::vector<std::shared_ptr<const Font>> fontTable;
    std::vector<double> x;
    std::vector<double> advances;

    ns::Integer count() const { return static_cast<ns::Integer>(glyphs.size()); }
    const Font& fontAt(ns::Integer index) const { return *fontTable[fontIndexes[static_cast<size_t>(index)]]; }
    // The table index of a font equal to `font`, added when new.
    std::uint32_t indexOfFont(const std::shared_ptr<const Font>& font);
    // The table index of a font equal to `font`, if the table has one.
    std::optional<std::uint32_t> findFont(const Font& font) const;
    // Store properties from `location` on, or one font index over `range`;
    // each returns the slots whose value changed (an empty range for none).
    ns::Range setProperties(ns::Integer location, std::span<const ns::Integer> values);
    ns::Range setFontIndex(ns::Range range, std::uint32_t index);
};

class ParagraphLayout {
public:
    ParagraphLayout(std::u16string_view text, GlyphStorage& glyphs, const FontMetrics& metrics, double containerWidth,
                    double padding);

    // The end of the paragraph starting at `start`, after its separator
    // ("\n", "\r", "\r\n" or U+2029); the text's end for the last one.
    static ns::Integer paragraphEnd(std::u16string_view text, ns::Integer start);
    static bool endsWithLineBreak(std::u16string_view text);

    // Lays out the paragraph starting at `start` with its top at `y`, appends
    // its line fragments and returns the paragraph's end.
    ns::Integer layoutParagraph(ns::Integer start, double y, const std::shared_ptr<const ParagraphStyle>& style,
                                std::vector<LineFragment>& out);

    // The height of a line in `font` under `style`, as the extra line fragment uses it.
    static double lineHeightForFont(const Font& font, const ParagraphStyle& style, const FontMetrics& metrics);

private:
    struct Line;
    struct Measure {
        double endX = 0;      // after every glyph of the piece
        double visibleEnd = 0; // after the last glyph that is not white space
    };

    Measure measure(ns::Integer from, ns::Integer to, double x, const ParagraphStyle& style) const;
    double advanceAt(ns::Integer index, double x, const ParagraphStyle& style) const;
    double tabAdvance(double x, const Font& font, const ParagraphStyle& style) const;
    bool isWhiteSpace(ns::Integer index) const;
    ns::Integer graphemeCut(ns::Integer from, ns::Integer to, double x, double right, const ParagraphStyle& style) const;
    void place(Line& line, ns::Integer from, ns::Integer to, const ParagraphStyle& style);
    void finishLine(Line& line, ns::Integer end, bool lastOfParagraph, const ParagraphStyle& style, std::vector<LineFragment>& out);

    std::u16string_view text_;
    GlyphStorage& glyphs_;
    const FontMetrics& metrics_;
    double containerWidth_;
    double padding_;
};

}  // namespace ui
