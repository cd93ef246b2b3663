/*
 * Keeps the layer tree consistent: a superlayer owns its sublayers, a sublayer points back only
 * weakly, and adding or removing a layer updates both ends.
 */
#include "Platform/UI/Layer.hpp"

#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>

namespace ui {

Layer::~Layer() {
    // Sublayers outlive their superlayer only when someone else holds them;
    // they must not point back at a layer that is gone.
    for (auto& sublayer : sublayers_) sublayer->superlayer_.reset();
}

void Layer::setFrame(const Rect& frame) { frame_ = frame; }

void Layer::setBounds(const Rect& bounds) {
    // The origin is kept apart and does not move the frame. With frame (10, 10, 20, 20) and bounds
    // of 40 by 10, the centre stays at (20, 20) and the frame becomes (0, 15, 40, 10).
    boundsOrigin_ = bounds.origin;
    const Point center = RectCenter(frame_);
    frame_ = MakeRect(center.x - bounds.width() / 2, center.y - bounds.height() / 2, bounds.width(), bounds.height());
}

void Layer::addSublayer(const LayerPtr& layer) {
    if (!layer || layer.get() == this) return;
    // Detaching first keeps the layer from being listed twice; adding it again to the same
    // superlayer moves it to the front.
    layer->removeFromSuperlayer();
    layer->superlayer_ = std::static_pointer_cast<Layer>(shared_from_this());
    sublayers_.push_back(layer);
}

void Layer::removeFromSuperlayer() {
    auto parent = superlayer_.lock();
    superlayer_.reset();
    if (!parent) return;
    auto& siblings = parent->sublayers_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const LayerPtr& layer) { return layer.get() == this; }),
                   siblings.end());
}

ns::String Layer::description() const {
    return ns::stringWithFormat("<%@ frame = %@; opacity = %g; sublayers = %d>", className(), ns::StringFromRect(frame_),
                                static_cast<double>(opacity_), static_cast<int>(sublayers_.size()));
}

}  // namespace ui
