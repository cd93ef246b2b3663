// Inside the drawing layer: one paragraph, or one stretch of a very long
// paragraph, laid out by pango into a given width. Pango counts UTF-8 bytes;
// this is where those indexes become UTF-16 positions.
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Graphics/TextFrame.hpp"

#include <memory>
#include <string>
#include <vector>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;
typedef struct _PangoContext PangoContext;
typedef struct _cairo cairo_t;

namespace ui {

class ParagraphStyle;

class TextBlock {
public:
    // Paragraphs longer than this are laid out in stretches of about this
    // many code units, so that one line without a break never makes a layout
    // of the whole text (pango keeps tens of bytes per glyph).
    static constexpr ns::Integer cMaximumStretchLength = TextFramesetter::cMaximumStretchLength;

    struct Line {
        ns::Range stringRange;   // terminator included on a paragraph's last line
        double x = 0;            // left end of the baseline from the block's left edge
        double top = 0;          // from the block's top
        double height = 0;
        double baseline = 0;     // from the block's top
        double width = 0;
    };

    // Lays out the text from `location` to the end of its paragraph, or a
    // stretch of it; `startsParagraph` says whether the first line takes the
    // first-line indent and the spacing before.
    static std::shared_ptr<TextBlock> layOut(std::shared_ptr<const ns::AttributedString> text, ns::Integer location,
                                             double width);
    ~TextBlock();

    ns::Range stringRange() const { return range_; }
    double width() const { return width_; }
    // Whether the block ends its paragraph (and so takes the spacing after it).
    bool endsParagraph() const { return endsParagraph_; }
    double spacingBefore() const { return spacingBefore_; }
    double spacingAfter() const { return spacingAfter_; }
    const std::vector<Line>& lines() const { return lines_; }
    // The line starting at `location`; -1 when none does.
    int lineStartingAt(ns::Integer location) const;

    std::vector<TextRun> runsOfLine(int index, double frameX) const;
    // Draws line `index` with its baseline's left end at the current point.
    void drawLine(cairo_t* cairo, int index) const;

    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;

private:
    TextBlock() = default;
    ns::Integer positionOfByte(int byteIndex) const;
    int byteOfPosition(ns::Integer position) const;

    // Kept for the runs: frames outlive their framesetter.
    std::shared_ptr<const ns::AttributedString> text_;
    ns::Range range_;
    ns::Range laidRange_;     // range_ without the paragraph's terminator
    double width_ = 0;
    double indent_ = 0;        // the head indent: where lines start
    bool endsParagraph_ = false;
    double spacingBefore_ = 0;
    double spacingAfter_ = 0;
    PangoLayout* layout_ = nullptr;
    std::vector<PangoLayoutLine*> pangoLines_;
    std::vector<Line> lines_;
    // Byte offset in the layout's text of each code unit of laidRange_, and
    // of its end. A low surrogate maps one byte into its character, so the
    // table rises strictly and a character start finds its high surrogate.
    std::vector<int> byteOffsets_;
};

// The shared pango context that every layout is made in: 72 units an inch,
// so that a pango point is a text point, and without hinting, so that widths
// do not depend on where the text is drawn.
PangoContext* measuringPangoContext();

}  // namespace ui
