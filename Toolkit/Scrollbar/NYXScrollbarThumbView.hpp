// The thumb of the toolkit's drawn scroll bar: a rounded bar with a light
// outer and a dark inner outline, filled with its own colour.
#pragma once

#include "Platform/UI/View.hpp"

class NYXScrollbarThumbView : public ui::View {
public:
    using ui::View::View;
    // A thumb with a clear background, as the track makes it.
    static std::shared_ptr<NYXScrollbarThumbView> initWithFrame(const ui::Rect& frame);

    ui::ColorPtr pLightOutlineColor() const { return pLightOutlineColor_; }
    void setPLightOutlineColor(ui::ColorPtr color);
    ui::ColorPtr pDarkOutlineColor() const { return pDarkOutlineColor_; }
    void setPDarkOutlineColor(ui::ColorPtr color);
    ui::ColorPtr pFillColor() const { return pFillColor_; }
    void setPFillColor(ui::ColorPtr color);
    double pPaddingLeft() const { return pPaddingLeft_; }
    void setPPaddingLeft(double padding);
    double pPaddingRight() const { return pPaddingRight_; }
    void setPPaddingRight(double padding);
    double pLineWidth() const { return pLineWidth_; }
    void setPLineWidth(double width);

    ns::String className() const override { return u"NYXScrollbarThumbView"; }

private:
    ui::ColorPtr pLightOutlineColor_;
    ui::ColorPtr pDarkOutlineColor_;
    ui::ColorPtr pFillColor_;
    double pPaddingLeft_ = 0;
    double pPaddingRight_ = 0;
    double pLineWidth_ = 0;
};
