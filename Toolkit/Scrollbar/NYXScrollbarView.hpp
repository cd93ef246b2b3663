// The track of the toolkit's drawn scroll bar: it places the thumb from a
// position and a size (shares of the usable length), pages on taps above or
// below the thumb and follows drags of the thumb, reporting each user change.
//
// Lengths (points), with L = line width and M = extra margin:
//   thumb top runs from 2L + M (position 0) to height - thumb - 2L - M (position 1);
//   the thumb is (height - 2(2L + M)) x size long, at least pMinimumThumbSizeInPixels.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarOutlineView.hpp"

namespace ui {
class GestureRecognizer;
}
class NYXScrollbarThumbView;

// What an interface file sets on a track; whatever it leaves out is 0.
struct NYXScrollbarInterfaceValues {
    double pPaddingLeft = 0;
    double pPaddingRight = 0;
    double pLineWidth = 0;
    double pThumbExtraMargin = 0;
};

class NYXScrollbarView : public NYXScrollbarOutlineView {
    class Token {
        friend class NYXScrollbarView;
        Token() = default;
    };

public:
    using ChangeCallback = ns::Block<void(NYXScrollbarView&)>;

    // Made in code: no paddings, no outline width, no extra margin.
    static std::shared_ptr<NYXScrollbarView> initWithFrame(const ui::Rect& frame);
    // Made by an interface file, with the values it sets.
    static std::shared_ptr<NYXScrollbarView> initWithCoder(const ui::Rect& frame, const NYXScrollbarInterfaceValues& values);
    // Use the factories above: they add the thumb and the gestures.
    NYXScrollbarView(Token, const ui::Rect& frame) : NYXScrollbarOutlineView(frame) {}

    // ---- outlines, paddings and line width: the thumb follows the track
    void setPLightOutlineColor(ui::ColorPtr color) override;
    void setPDarkOutlineColor(ui::ColorPtr color) override;
    void setPPaddingLeft(double padding) override;
    void setPPaddingRight(double padding) override;
    void setPLineWidth(double width) override;

    // ---- fills and the gap at the ends
    ui::ColorPtr pFillColor() const { return pFillColor_; }
    void setPFillColor(ui::ColorPtr color);
    // The thumb's fill.
    ui::ColorPtr pThumbFillColor() const { return pThumbFillColor_; }
    void setPThumbFillColor(ui::ColorPtr color);
    double pThumbExtraMargin() const { return pThumbExtraMargin_; }
    void setPThumbExtraMargin(double margin);

    // ---- the thumb's place and length
    double pThumbPositionInPercent() const { return pThumbPositionInPercent_; }
    // Clamped to [0, 1] (not a number gives 0).
    void setPThumbPositionInPercent(double position);
    double pThumbSizeInPercent() const { return pThumbSizeInPercent_; }
    // Clamped to [0, 1] (not a number gives 0).
    void setPThumbSizeInPercent(double size);
    double pMinimumThumbSizeInPixels() const { return pMinimumThumbSizeInPixels_; }
    void setPMinimumThumbSizeInPixels(double size);
    const std::shared_ptr<NYXScrollbarThumbView>& pThumbView() const { return pThumbView_; }
    double pThumbPositionBeforePanGesture() const { return pThumbPositionBeforePanGesture_; }
    void setPThumbPositionBeforePanGesture(double top) { pThumbPositionBeforePanGesture_ = top; }

    // Runs after every drag step and every tap on the track.
    const ChangeCallback& pDidChangeCallback() const { return pDidChangeCallback_; }
    void setDidChangeCallback(ChangeCallback callback) { pDidChangeCallback_ = std::move(callback); }

    // ---- derived lengths
    double pThumbMinimumTop() const;
    double pThumbMaximumHeight() const;
    // Depends on the thumb's current height.
    double pThumbMaximumTop() const;

    // Not a number gives the minimum; otherwise the value held to [minimum, maximum].
    static double clampValue_withMin_andMax(double value, double minimum, double maximum);

    void layoutSubviews() override;
    // Light outer outline filled with the track colour, dark inner outline.
    void drawRect(const ui::Rect& rect) override;
    ns::String className() const override { return u"NYXScrollbarView"; }

    // Gesture actions.
    void onPanGestureRecognizer(ui::GestureRecognizer& recognizer);
    void onTapGestureRecognizer(ui::GestureRecognizer& recognizer);

private:
    void doInitialize();
    void initializeThumbProperties();
    void createThumbView();
    void createPanGestureRecognizer();
    void createTapGestureRecognizer();
    // Layout and display of the track, display of the thumb.
    void setNeedsLayoutAndDisplay();
    void runDidChangeCallback();

    ui::ColorPtr pFillColor_;
    ui::ColorPtr pThumbFillColor_;
    double pThumbExtraMargin_ = 0;
    double pThumbPositionInPercent_ = 0;
    double pThumbSizeInPercent_ = 0.1;
    double pMinimumThumbSizeInPixels_ = 30;
    std::shared_ptr<NYXScrollbarThumbView> pThumbView_;
    double pThumbPositionBeforePanGesture_ = 0;
    ChangeCallback pDidChangeCallback_;
};
