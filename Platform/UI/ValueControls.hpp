// Controls that hold a value and send ValueChanged when the user changes it:
// a slider, a switch and a segmented control. Setting the value in code
// sends nothing, as on the platform.
#pragma once

#include "Platform/UI/Control.hpp"

#include <vector>

namespace ui {

class Slider : public Control {
public:
    using Control::Control;
    float value() const { return value_; }
    // Clamped to the minimum and maximum.
    void setValue_animated(float value, bool animated);
    void setValue(float value) { setValue_animated(value, false); }
    float minimumValue() const { return minimum_; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }
    // Input path: the user dragged the thumb to `value`.
    void performSlide(float value);

private:
    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    bool continuous_ = true;
};

class Switch : public Control {
public:
    using Control::Control;
    bool isOn() const { return on_; }
    void setOn_animated(bool on, bool animated) {
        (void)animated;
        on_ = on;
    }
    void setOn(bool on) { on_ = on; }
    // A tap flips the switch and sends ValueChanged.
    void performTap() override;

private:
    bool on_ = false;
};

class SegmentedControl : public Control {
public:
    static constexpr ns::Integer NoSegment = -1;
    explicit SegmentedControl(const std::vector<ns::String>& titles = {}) : titles_(titles) {}

    ns::Integer numberOfSegments() const { return static_cast<ns::Integer>(titles_.size()); }
    void insertSegmentWithTitle_atIndex_animated(const ns::String& title, ns::Integer index, bool animated);
    void removeSegmentAtIndex_animated(ns::Integer index, bool animated);
    void removeAllSegments();
    // Nil outside the segments.
    std::optional<ns::String> titleForSegmentAtIndex(ns::Integer index) const;
    void setTitle_forSegmentAtIndex(const ns::String& title, ns::Integer index);
    ns::Integer selectedSegmentIndex() const { return selected_; }
    // NoSegment, or an index within the segments; anything else is ignored.
    void setSelectedSegmentIndex(ns::Integer index);
    // Input path: a tap on a segment selects it and sends ValueChanged when it changed.
    void performTapOnSegment(ns::Integer index);

private:
    std::vector<ns::String> titles_;
    ns::Integer selected_ = NoSegment;
};

}  // namespace ui
