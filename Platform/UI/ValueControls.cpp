/*
 * Keeps the values of sliders, steppers, switches and segmented controls and turns user input into
 * control events. The setters clamp or check what they are given and send nothing; the perform
 * methods first check that the control is enabled or that a drag is running, then change the value
 * and send the actions, so an action for ValueChanged reads the new value. A phased drag has to
 * start with performSlideBegin(), which sets the tracking flag that the move, end and cancel calls
 * require.
 */
#include "Platform/UI/ValueControls.hpp"

#include <algorithm>

namespace ui {

// std::clamp needs a lower bound that is not above the upper one, hence the std::max.
void Slider::setValue_animated(float value, bool) { value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_)); }

void Slider::setMinimumValue(float minimum) {
    minimum_ = minimum;
    // A minimum above the maximum pulls the maximum along: on a slider from 0 to 1, a minimum of 3
    // gives the range 3 to 3 and the value 3.
    if (maximum_ < minimum_) maximum_ = minimum_;
    setValue(value_);
}

void Slider::setMaximumValue(float maximum) {
    maximum_ = maximum;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setValue(value_);
}

void Slider::performSlide(float value) {
    if (!isEnabled()) return;
    float before = value_;
    sendActionsForControlEvents(ControlEventTouchDown);
    setValue(value);
    // Compared after clamping, so a slide past an end where the value already rests sends the
    // touch events but no ValueChanged.
    if (value_ != before) sendActionsForControlEvents(ControlEventValueChanged);
    sendActionsForControlEvents(ControlEventTouchUpInside);
}

void Slider::sendPhase(TouchPhase phase, unsigned events) {
    // An action may drop the last other reference to the slider; this one keeps it alive until
    // phase_ is reset.
    auto keep = shared_from_this();
    phase_ = phase;
    sendActionsForControlEvents(events);
    phase_ = TouchPhase::None;
}

void Slider::performSlideBegin(float value) {
    if (!isEnabled() || tracking_) return;
    tracking_ = true;
    setHighlighted(true);
    setValue(value);
    sendPhase(TouchPhase::Began, ControlEventTouchDown);
    sendPhase(TouchPhase::Began, ControlEventValueChanged);
}

void Slider::performSlideTo(float value) {
    if (!tracking_) return;
    setValue(value);
    sendPhase(TouchPhase::Moved, ControlEventValueChanged);
}

void Slider::performSlideEnd() {
    if (!tracking_) return;
    // Cleared before sending, so an action that calls an end or cancel again finds no drag and
    // returns at once.
    tracking_ = false;
    setHighlighted(false);
    sendPhase(TouchPhase::Ended, ControlEventValueChanged);
    sendPhase(TouchPhase::Ended, ControlEventTouchUpInside);
}

void Slider::performSlideCancel() {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    sendPhase(TouchPhase::Cancelled, ControlEventValueChanged);
    sendPhase(TouchPhase::Cancelled, ControlEventTouchCancel);
}

void Stepper::setValue(double value) { value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_)); }

void Stepper::setMinimumValue(double minimum) {
    minimum_ = minimum;
    if (maximum_ < minimum_) maximum_ = minimum_;
    setValue(value_);
}

void Stepper::setMaximumValue(double maximum) {
    maximum_ = maximum;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setValue(value_);
}

void Stepper::performStep(int direction) {
    if (!isEnabled() || direction == 0) return;
    const double before = value_;
    // The clamp may cut a step short: from 99.5 with step 1 and maximum 100 the value becomes 100
    // and is sent, while a further press changes nothing and sends nothing.
    setValue(value_ + (direction > 0 ? step_ : -step_));
    if (value_ == before) return;
    auto keep = shared_from_this();
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::performTap() {
    if (!isEnabled()) return;
    auto keep = shared_from_this();
    on_ = !on_;
    sendActionsForControlEvents(ControlEventValueChanged | ControlEventPrimaryActionTriggered);
}

void SegmentedControl::insertSegmentWithTitle_atIndex_animated(const ns::String& title, ns::Integer index, bool) {
    index = std::clamp<ns::Integer>(index, 0, numberOfSegments());
    titles_.insert(titles_.begin() + index, title);
    // The selection stays with its segment: with index 1 selected, inserting at 0 or 1 moves it to
    // 2, inserting at 2 leaves it at 1.
    if (selected_ != NoSegment && selected_ >= index) ++selected_;
}

void SegmentedControl::removeSegmentAtIndex_animated(ns::Integer index, bool) {
    if (index < 0 || index >= numberOfSegments()) return;
    titles_.erase(titles_.begin() + index);
    if (selected_ == index)
        selected_ = NoSegment;
    else if (selected_ > index)
        --selected_;
}

void SegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = NoSegment;
}

std::optional<ns::String> SegmentedControl::titleForSegmentAtIndex(ns::Integer index) const {
    if (index < 0 || index >= numberOfSegments()) return std::nullopt;
    return titles_[static_cast<size_t>(index)];
}

void SegmentedControl::setTitle_forSegmentAtIndex(const ns::String& title, ns::Integer index) {
    if (index >= 0 && index < numberOfSegments()) titles_[static_cast<size_t>(index)] = title;
}

void SegmentedControl::setSelectedSegmentIndex(ns::Integer index) {
    if (index == NoSegment || (index >= 0 && index < numberOfSegments())) selected_ = index;
}

void SegmentedControl::setEnabled_forSegmentAtIndex(bool enabled, ns::Integer index) {
    // An index is in disabled_ at most once, so one erase is enough to enable it again.
    auto found = std::find(disabled_.begin(), disabled_.end(), index);
    if (enabled && found != disabled_.end()) disabled_.erase(found);
    if (!enabled && found == disabled_.end()) disabled_.push_back(index);
}

bool SegmentedControl::isEnabledForSegmentAtIndex(ns::Integer index) const {
    return std::find(disabled_.begin(), disabled_.end(), index) == disabled_.end();
}

void SegmentedControl::performTapOnSegment(ns::Integer index) {
    if (!isEnabled() || index < 0 || index >= numberOfSegments() || !isEnabledForSegmentAtIndex(index)) return;
    auto keep = shared_from_this();
    bool changed = selected_ != index;
    selected_ = index;
    if (changed) sendActionsForControlEvents(ControlEventValueChanged | ControlEventPrimaryActionTriggered);
}

}  // namespace ui
