// The scroll bar's thumb: its outline and fill settings.
#include "Toolkit/Scrollbar/NYXScrollbarThumbView.hpp"

std::shared_ptr<NYXScrollbarThumbView> NYXScrollbarThumbView::initWithFrame(const ui::Rect& frame) {
    auto thumb = std::make_shared<NYXScrollbarThumbView>(frame);
    thumb->setBackgroundColor(ui::Color::clearColor());
    return thumb;
}

void NYXScrollbarThumbView::setPLightOutlineColor(ui::ColorPtr color) {
    pLightOutlineColor_ = std::move(color);
    setNeedsDisplay();
}

void NYXScrollbarThumbView::setPDarkOutlineColor(ui::ColorPtr color) {
    pDarkOutlineColor_ = std::move(color);
    setNeedsDisplay();
}

void NYXScrollbarThumbView::setPFillColor(ui::ColorPtr color) {
    pFillColor_ = std::move(color);
    setNeedsDisplay();
}

void NYXScrollbarThumbView::setPPaddingLeft(double padding) {
    pPaddingLeft_ = padding;
    setNeedsDisplay();
}

void NYXScrollbarThumbView::setPPaddingRight(double padding) {
    pPaddingRight_ = padding;
    setNeedsDisplay();
}

void NYXScrollbarThumbView::setPLineWidth(double width) {
    pLineWidth_ = width;
    setNeedsDisplay();
}
