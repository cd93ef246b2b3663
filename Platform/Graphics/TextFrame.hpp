// Styled text laid out in rectangles, one frame (a page, a box) at a time:
// the framesetter walks the text paragraph by paragraph from any position,
// fills a rectangle with whole lines and says how far it got; the frame tells
// its lines, their runs and their metrics, and draws them into any drawing
// context (an image context, a PDF page).
//
// Every position and range counts UTF-16 code units of the attributed string.
// Geometry is in the text's own points, y growing downwards from the top of
// the frame's rectangle. Attributes drawn: font (family, size, bold, italic),
// underline, strike-through, "NSSuperScript" (raised or lowered), foreground
// colour; the background colour is reported on the runs and filled by
// drawRunBackgroundsInContext, under the glyphs whatever the line's indent or
// alignment. Paragraph styles give alignment, indents and spacing.
//
// Example:
//   auto framesetter = ui::TextFramesetter::framesetterWithAttributedString(text);
//   ns::Integer position = 0;
//   do {
//       auto frame = framesetter->createFrameWithStartLocation_inRect(position, pageRect);
//       frame->drawRunBackgroundsInContext(context);
//       frame->drawInContext(context);
//       position = ns::MaxRange(frame->visibleStringRange());
//   } while (position < text->length());
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Values/Range.hpp"

#include <memory>
#include <vector>

namespace ui {

class GraphicsContext;
class TextBlock;

// A stretch of a line with one set of attributes.
struct TextRun {
    ns::Range stringRange;
    std::shared_ptr<const ns::Dictionary> attributes;
    // Distance from the frame's left edge to the run's first glyph.
    double offset = 0;
    // Typographic width, and the font's extent above and below the baseline.
    double width = 0;
    double ascent = 0;
    double descent = 0;
};

struct TextLine {
    // Includes the paragraph's line break on its last line.
    ns::Range stringRange;
    // The left end of the baseline, from the frame's top-left corner.
    ns::Point origin;
    double width = 0;
    double ascent = 0;
    double descent = 0;
};

class TextFrame {
public:
    // The characters the frame holds; empty when it starts at the end of the text.
    ns::Range visibleStringRange() const { return visibleRange_; }
    const ns::Rect& frameRect() const { return rect_; }
    const std::vector<TextLine>& lines() const { return lines_; }
    // The runs of line `index`, left to right in text order.
    std::vector<TextRun> runsOfLine(std::size_t index) const;

    // Fills a rectangle in each run's background colour under its glyphs,
    // from the run's descent below the baseline to its ascent above it.
    void drawRunBackgroundsInContext(GraphicsContext& context) const;
    // Draws the lines; text without a foreground colour is black. A line that
    // is taller than the frame (the frame's only line) is clipped to it.
    void drawInContext(GraphicsContext& context) const;

    TextFrame(ns::Rect rect, ns::Range visibleRange, std::vector<TextLine> lines,
              std::vector<std::shared_ptr<TextBlock>> lineBlocks, std::vector<int> blockLineIndexes);
    ~TextFrame();

private:
    ns::Rect rect_;
    ns::Range visibleRange_;
    std::vector<TextLine> lines_;
    // For each line, the laid-out paragraph it comes from and its index there.
    std::vector<std::shared_ptr<TextBlock>> lineBlocks_;
    std::vector<int> blockLineIndexes_;
};

class TextFramesetter {
public:
    // A long paragraph is laid out in stretches of at most this many code
    // units, so a frame's lines depend on no text further than this past the
    // end of its visible range: a frame of a text's start is the same for
    // any text that begins with that much more.
    static constexpr ns::Integer cMaximumStretchLength = 4096;

    // Nil when the text is nil.
    static std::shared_ptr<TextFramesetter> framesetterWithAttributedString(
        std::shared_ptr<const ns::AttributedString> text);

    // Lays whole lines from `location` (clamped to the text) into the
    // rectangle until the next line would pass its bottom edge. A frame
    // starting before the end of the text always takes at least one line,
    // even one taller or wider than the rectangle, so that repeated frames
    // reach the end. A width of 0 or less wraps after every character.
    std::shared_ptr<TextFrame> createFrameWithStartLocation_inRect(ns::Integer location, const ns::Rect& rect);

    const ns::AttributedString& attributedString() const { return *text_; }

    explicit TextFramesetter(std::shared_ptr<const ns::AttributedString> text);
    ~TextFramesetter();

private:
    // The laid-out block holding `location` as a line start, made afresh
    // unless the last one fits; its width must match.
    std::shared_ptr<TextBlock> blockAt(ns::Integer location, double width, int* lineIndex);

    std::shared_ptr<const ns::AttributedString> text_;
    // The block of the last frame's end: frames laid in order reuse it, so a
    // long paragraph is laid out once, while finished ones are dropped.
    std::shared_ptr<TextBlock> lastBlock_;
};

}  // namespace ui
