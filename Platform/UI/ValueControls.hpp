// Controls that hold a value and send ValueChanged when the user changes it:
// a slider, a switch and a segmented control. Setting the value in code
// sends nothing, as on the platform.
#pragma once

#include "Platform/UI/Control.hpp"

#include <vector>

namespace ui {

class Slider : public Control {
public:
    // The phase of the finger on the thumb, as the action that a touch sends
    // reads it; None when the value changes without a touch phase (a slide
    // made in one go, or code).
    enum class TouchPhase { None, Began, Moved, Stationary, Ended, Cancelled };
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
    // Input path of a drag in phases: the finger goes down on the thumb
    // (TouchDown, then ValueChanged), moves it (ValueChanged) and lifts
    // (ValueChanged, then TouchUpInside) or is cancelled (ValueChanged, then
    // TouchCancel); each sends with touchPhase() set. Values are clamped.
    // Moves and ends without a begun drag do nothing.
    void performSlideBegin(float value);
    void performSlideTo(float value);
    void performSlideEnd();
    void performSlideCancel();
    TouchPhase touchPhase() const { return phase_; }
    bool isTracking() const { return tracking_; }

private:
    void sendPhase(TouchPhase phase, unsigned events);
    float value_ = 0;
    TouchPhase phase_ = TouchPhase::None;
    bool tracking_ = false;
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
    ColorPtr onTintColor() const { return onTintColor_; }
    void setOnTintColor(ColorPtr color) { onTintColor_ = std::move(color); }
    // A tap flips the switch and sends ValueChanged.
    void performTap() override;

private:
    bool on_ = false;
    ColorPtr onTintColor_;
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
    // A disabled segment takes no tap; all are enabled at first.
    void setEnabled_forSegmentAtIndex(bool enabled, ns::Integer index);
    bool isEnabledForSegmentAtIndex(ns::Integer index) const;
    ColorPtr selectedSegmentTintColor() const { return selectedSegmentTintColor_; }
    void setSelectedSegmentTintColor(ColorPtr color) { selectedSegmentTintColor_ = std::move(color); }

private:
    std::vector<ns::String> titles_;
    std::vector<ns::Integer> disabled_;
    ns::Integer selected_ = NoSegment;
    ColorPtr selectedSegmentTintColor_;
};

// A stepper: a value moved by steps between a minimum and a maximum. A
// press on one of its halves moves the value by one step and sends
// ValueChanged; the action may set the value back (a stepper that rests at
// a fixed value and tells the pressed half by the value it left).
class Stepper : public Control {
public:
    using Control::Control;
    double value() const { return value_; }
    // Clamped to the minimum and maximum.
    void setValue(double value);
    double minimumValue() const { return minimum_; }
    double maximumValue() const { return maximum_; }
    void setMinimumValue(double minimum);
    void setMaximumValue(double maximum);
    double stepValue() const { return step_; }
    void setStepValue(double step) { step_ = step > 0 ? step : step_; }
    // Input path: a press on the increment half (direction > 0) or the
    // decrement half (< 0); nothing while disabled or at that end.
    void performStep(int direction);
    // What each half shows and tells VoiceOver.
    struct Half {
        std::optional<ns::String> imageName;
        std::optional<ns::String> accessibilityLabel;
        std::optional<ns::String> accessibilityHint;
    };
    Half decrementHalf;
    Half incrementHalf;

private:
    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 100;
    double step_ = 1;
};

// A date picker: its date and the colour of its wheels' text (the key "textColor").
class DatePicker : public Control {
public:
    using Control::Control;
    double timeIntervalSinceReferenceDate() const { return date_; }
    void setTimeIntervalSinceReferenceDate(double date) { date_ = date; }
    // Input path: the user turned the wheels to `date`; sends ValueChanged.
    // False, and nothing happens, while the picker is disabled or hidden.
    bool performPickTimeIntervalSinceReferenceDate(double date) {
        if (!isEnabled() || isEffectivelyHidden()) return false;
        date_ = date;
        sendActionsForControlEvents(ControlEventValueChanged);
        return true;
    }
    ColorPtr textColor() const { return textColor_; }
    void setTextColor(ColorPtr color) { textColor_ = std::move(color); }

private:
    double date_ = 0;
    ColorPtr textColor_;
};

}  // namespace ui
