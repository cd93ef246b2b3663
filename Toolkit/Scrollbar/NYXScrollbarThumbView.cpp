// The scroll bar's thumb.
#include "Toolkit/Scrollbar/NYXScrollbarThumbView.hpp"

std::shared_ptr<NYXScrollbarThumbView> NYXScrollbarThumbView::initWithFrame(const ui::Rect& frame) {
    auto thumb = std::make_shared<NYXScrollbarThumbView>(frame);
    // Nothing is drawn in the paddings or outside the rounded corners, so an opaque background
    // would hide the track there.
    thumb->setBackgroundColor(ui::Color::clearColor());
    return thumb;
}

void NYXScrollbarThumbView::setPFillColor(ui::ColorPtr color) {
    pFillColor_ = std::move(color);
    setNeedsDisplay();
}

void NYXScrollbarThumbView::drawRect(const ui::Rect& rect) { drawOutlinesInRect(rect, nullptr, pFillColor_); }
