// Filling rectangles with lines of laid-out paragraphs, and drawing them.
#include "Platform/Graphics/TextFrame.hpp"
#include "Platform/Graphics/Private/CairoLibrary.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/TextBlock.hpp"
#include "Platform/Text/Color.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

using graphics_detail::cairoFunctions;

namespace {
// Rounding in pango's units must not push a line that fits exactly out of the frame.
constexpr double kFitTolerance = 1e-3;
}  // namespace

TextFrame::TextFrame(ns::Rect rect, ns::Range visibleRange, std::vector<TextLine> lines,
                     std::vector<std::shared_ptr<TextBlock>> lineBlocks, std::vector<int> blockLineIndexes)
    : rect_(rect), visibleRange_(visibleRange), lines_(std::move(lines)), lineBlocks_(std::move(lineBlocks)),
      blockLineIndexes_(std::move(blockLineIndexes)) {}

TextFrame::~TextFrame() = default;

// lineBlocks_ and blockLineIndexes_ run parallel to lines_, so one index finds the line, its
// paragraph layout and its place there. An index past the last line gives an empty list.
std::vector<TextRun> TextFrame::runsOfLine(std::size_t index) const {
    if (index >= lines_.size()) return {};
    return lineBlocks_[index]->runsOfLine(blockLineIndexes_[index], 0);
}

// Must run before drawInContext on the same context, or the fills would cover the glyphs.
void TextFrame::drawRunBackgroundsInContext(GraphicsContext& context) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        for (const TextRun& run : runsOfLine(i)) {
            if (!run.attributes) continue;
            auto color = run.attributes->objectForKey(ns::BackgroundColorAttributeName).objectAs<Color>();
            if (!color || run.width <= 0) continue;
            context.saveGState();
            context.setFillColor(*color);
            // A run's offset already counts from the frame's left edge, so the line's origin.x is
            // not added again. With the frame at y 100, a baseline at 12, ascent 10 and descent 3,
            // the rectangle starts at 102 and is 13 high.
            context.fillRect(ns::MakeRect(rect_.origin.x + run.offset, rect_.origin.y + lines_[i].origin.y - run.ascent,
                                          run.width, run.ascent + run.descent));
            context.restoreGState();
        }
    }
}

void TextFrame::drawInContext(GraphicsContext& context) const {
    cairo_t* cairo = context.cairo();
    cairoFunctions().cairo_save(cairo);
    cairoFunctions().cairo_set_source_rgb(cairo, 0, 0, 0);
    // createFrameWithStartLocation_inRect takes a too tall line only as a frame's first, and
    // nothing fits after it, so one line is the one case to clip. The clip is three frames wide,
    // so that text reaching out sideways stays visible: x 50 and width 200 give -150 to 450.
    if (lines_.size() == 1 && lines_[0].ascent + lines_[0].descent > rect_.size.height) {
        // The one line of a frame too low for it: keep it off the margins.
        cairoFunctions().cairo_rectangle(cairo, rect_.origin.x - rect_.size.width, rect_.origin.y, 3 * std::max(0.0, rect_.size.width),
                        std::max(0.0, rect_.size.height));
        cairoFunctions().cairo_clip(cairo);
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // drawLine gets no coordinates: the left end of the baseline reaches it as cairo's current
        // point.
        cairoFunctions().cairo_move_to(cairo, rect_.origin.x + lines_[i].origin.x, rect_.origin.y + lines_[i].origin.y);
        lineBlocks_[i]->drawLine(cairo, blockLineIndexes_[i]);
    }
    cairoFunctions().cairo_restore(cairo);
}

std::shared_ptr<TextFramesetter> TextFramesetter::framesetterWithAttributedString(
    std::shared_ptr<const ns::AttributedString> text) {
    if (!text) return nullptr;
    return std::make_shared<TextFramesetter>(std::move(text));
}

TextFramesetter::TextFramesetter(std::shared_ptr<const ns::AttributedString> text) : text_(std::move(text)) {}
TextFramesetter::~TextFramesetter() = default;

std::shared_ptr<TextBlock> TextFramesetter::blockAt(ns::Integer location, double width, int* lineIndex) {
    if (lastBlock_ && lastBlock_->width() == width) {
        const int index = lastBlock_->lineStartingAt(location);
        if (index >= 0) {
            *lineIndex = index;
            return lastBlock_;
        }
    }
    lastBlock_ = nullptr;  // dropped before the next one is made
    *lineIndex = 0;
    lastBlock_ = TextBlock::layOut(text_, location, width);
    return lastBlock_;
}

std::shared_ptr<TextFrame> TextFramesetter::createFrameWithStartLocation_inRect(ns::Integer location,
                                                                               const ns::Rect& rect) {
    const ns::Integer length = text_->length();
    location = std::clamp<ns::Integer>(location, 0, length);
    // An infinite or NaN size counts as 0. With height 0 the frame still takes its first line, so
    // an infinite height does not gather the whole text.
    const double width = std::isfinite(rect.size.width) ? rect.size.width : 0;
    const double height = std::isfinite(rect.size.height) ? rect.size.height : 0;

    std::vector<TextLine> lines;
    std::vector<std::shared_ptr<TextBlock>> blocks;
    std::vector<int> indexes;
    ns::Integer position = location;
    double y = 0;  // the bottom of the last line taken
    bool full = false;
    while (position < length && !full) {
        int first = 0;
        auto block = blockAt(position, width, &first);
        const auto& blockLines = block->lines();
        // Space before a paragraph is left out at the top of the frame and when the frame goes on
        // in the middle of a block.
        const double before = (first == 0 && !lines.empty()) ? block->spacingBefore() : 0;
        // Turns heights within the block into heights within the frame. With y 40, 6 before and a
        // first line whose top is 30 in the block, shift is 16 and the line lands at 46.
        const double shift = y + before - blockLines[first].top;
        for (int i = first; i < static_cast<int>(blockLines.size()); ++i) {
            const auto& line = blockLines[i];
            const double bottom = shift + line.top + line.height;
            // The first line skips this test, so position moves on and a caller's loop over frames
            // ends.
            if (!lines.empty() && bottom > height + kFitTolerance) {
                full = true;
                break;
            }
            TextLine taken;
            taken.stringRange = line.stringRange;
            taken.origin = {line.x, shift + line.baseline};
            taken.width = line.width;
            taken.ascent = line.baseline - line.top;
            taken.descent = line.top + line.height - line.baseline;
            lines.push_back(taken);
            blocks.push_back(block);
            indexes.push_back(i);
            position = line.stringRange.max();
            y = bottom;
        }
        // A block may stop inside a long paragraph, and then no space is added. Space that passes
        // the bottom edge does no harm: the next line fails the fit test.
        if (!full && block->endsParagraph()) y += block->spacingAfter();
    }
    // Counts from the clamped location, so a start at or past the end of the text gives an empty
    // range there.
    return std::make_shared<TextFrame>(rect, ns::Range{location, position - location}, std::move(lines),
                                       std::move(blocks), std::move(indexes));
}

}  // namespace ui
