// Strings measured and drawn as one-attribute styled text.
#include "Platform/Graphics/StringDrawing.hpp"

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Graphics/TextFrame.hpp"

#include <algorithm>

namespace ui {

namespace {

// Lays the string out from position 0 into a single frame; the one dictionary covers the whole
// text, so font and colour are the same throughout.
std::shared_ptr<TextFrame> frameOf(const ns::String& string, const ns::Rect& rect, const ns::Dictionary& attributes) {
    auto text = std::make_shared<const ns::AttributedString>(string, attributes);
    return TextFramesetter::framesetterWithAttributedString(text)->createFrameWithStartLocation_inRect(0, rect);
}

}  // namespace

// The options are ignored: the result is the same for every value.
ns::Rect boundingRectWithSize_options_attributes(const ns::String& string, const ns::Size& size, ns::UInteger,
                                                 const ns::Dictionary& attributes) {
    if (string.length() == 0) return {};
    auto frame = frameOf(string, ns::MakeRect(0, 0, size.width, size.height), attributes);
    double right = 0, bottom = 0;
    for (const TextLine& line : frame->lines()) {
        // The right edge counts, not the width: a line centred at x 40 and 120 wide gives 160, so
        // the gap on its left is included.
        right = std::max(right, line.origin.x + line.width);
        bottom = std::max(bottom, line.origin.y + line.descent);
    }
    return ns::MakeRect(0, 0, right, bottom);
}

void drawInRect_withAttributes(const ns::String& string, const ns::Rect& rect, const ns::Dictionary& attributes,
                               GraphicsContext* context) {
    if (!context) context = GraphicsGetCurrentContext();
    if (!context || string.length() == 0) return;
    auto frame = frameOf(string, rect, attributes);
    // Backgrounds go down first; drawn after the text they would cover its glyphs.
    frame->drawRunBackgroundsInContext(*context);
    frame->drawInContext(*context);
}

}  // namespace ui
