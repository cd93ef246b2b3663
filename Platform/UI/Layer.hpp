// Layers: the drawn shapes a view may carry on top of its content, headless.
// A layer has a frame in its superlayer and bounds of its own, an opacity,
// a background colour, a border (colour and width), a corner radius and
// sublayers in back-to-front order. Every view has one layer of its own
// (View::layer); shapes laid over a view are sublayers of it, so they move
// with its content.
//
// Example:
//   auto mark = std::make_shared<ui::Layer>();
//   mark->setFrame(ui::MakeRect(10, 10, 20, 20));
//   mark->setBackgroundColor(ui::Color::redColor());
//   mark->setCornerRadius(10);
//   view->layer()->addSublayer(mark);
//   mark->removeFromSuperlayer();
#pragma once

#include "Platform/Text/Color.hpp"
#include "Platform/UI/Geometry.hpp"

#include <memory>
#include <vector>

namespace ui {

class Layer;
using LayerPtr = std::shared_ptr<Layer>;

class Layer : public ns::Object {
public:
    Layer() = default;
    ~Layer() override;
    ns::String className() const override { return u"CALayer"; }

    // ---- geometry
    Rect frame() const { return frame_; }
    void setFrame(const Rect& frame);
    Rect bounds() const { return {boundsOrigin_, frame_.size}; }
    // Keeps the layer's centre, as the platform does.
    void setBounds(const Rect& bounds);

    // ---- appearance; opacity is clamped to 0…1
    float opacity() const { return opacity_; }
    void setOpacity(float opacity) { opacity_ = opacity < 0 ? 0.0f : (opacity > 1 ? 1.0f : opacity); }
    ColorPtr backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(ColorPtr color) { backgroundColor_ = std::move(color); }
    ColorPtr borderColor() const { return borderColor_; }
    void setBorderColor(ColorPtr color) { borderColor_ = std::move(color); }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width) { borderWidth_ = width < 0 ? 0 : width; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius < 0 ? 0 : radius; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    // ---- hierarchy; a layer added elsewhere leaves its old superlayer first
    LayerPtr superlayer() const { return superlayer_.lock(); }
    const std::vector<LayerPtr>& sublayers() const { return sublayers_; }
    void addSublayer(const LayerPtr& layer);
    void removeFromSuperlayer();

    ns::String description() const override;

private:
    Rect frame_;
    Point boundsOrigin_;
    float opacity_ = 1.0f;
    ColorPtr backgroundColor_;
    ColorPtr borderColor_;
    double borderWidth_ = 0;
    double cornerRadius_ = 0;
    bool hidden_ = false;
    std::weak_ptr<Layer> superlayer_;
    std::vector<LayerPtr> sublayers_;
};

}  // namespace ui
