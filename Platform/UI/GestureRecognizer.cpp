/*
 * Turns simulated touch steps into handler calls. Taps and swipes come in through recognize, pans
 * and pinches through their own recognizeStep, and all of them meet in dispatch, which stores
 * location and state before calling the handlers. The state returns to Possible only after the
 * handlers of a finishing step have run, so they still see how the gesture ended.
 */
#include "Platform/UI/GestureRecognizer.hpp"

#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/UI/View.hpp"

namespace ui {

GestureRecognizer::GestureRecognizer(Handler handler) {
    if (handler) handlers_.push_back(std::move(handler));
}

Point GestureRecognizer::locationInView(const View* view) const {
    auto own = view_.lock();
    if (!own || !view) return location_;
    return own->convertPoint_toView(location_, view);
}

void GestureRecognizer::recognize(const Point& location) {
    if (!enabled_) return;
    dispatch(State::Ended, location);
    resetState();
}

void GestureRecognizer::dispatch(State state, const Point& location) {
    location_ = location;
    state_ = state;
    // Needs the recogniser to be owned by a shared_ptr; the reference keeps it alive while the
    // handlers run.
    auto keep = shared_from_this();
    // Iterating over a copy lets a handler add another one safely; the new one is first called at
    // the next dispatch.
    auto handlers = handlers_;
    for (auto& handler : handlers)
        if (handler) handler(*this);
}

// ---- pan ------------------------------------------------------------------------

Point PanGestureRecognizer::translationInView(const View*) const {
    return {current_.x - start_.x, current_.y - start_.y};
}

void PanGestureRecognizer::recognizeStep(State state, const Point& location) {
    if (!isEnabled() || state == State::Possible) return;
    if (state != State::Began && !tracking_) return;
    auto own = view();
    // A nil target view stands for the window. If the view moves 5 points along with the finger,
    // the location in the view stays the same but the translation still grows by 5.
    Point inWindow = own ? own->convertPoint_toView(location, nullptr) : location;
    if (state == State::Began) start_ = inWindow;
    current_ = inWindow;
    tracking_ = state == State::Began || state == State::Changed;
    dispatch(state, location);
    if (!tracking_) resetState();
}

// ---- pinch ------------------------------------------------------------------------

void PinchGestureRecognizer::recognizeStep(State state, double scale, const Point& location) {
    if (!isEnabled() || state == State::Possible) return;
    if (state != State::Began && !tracking_) return;
    double now = ns::Clock::current().monotonicNow();
    if (state == State::Began) {
        scale_ = 1.0;
        velocity_ = 0;
    } else if (state == State::Changed || state == State::Ended) {
        // Going from scale 1.0 to 1.5 in 0.25 seconds gives a velocity of 2 per second. Cancelled
        // and Failed skip this branch and leave the last scale and velocity in place.
        double elapsed = now - lastStepTime_;
        // Fingers lifting in the same instant as the last move keep its velocity.
        if (elapsed > 0) velocity_ = (scale - scale_) / elapsed;
        scale_ = scale;
    }
    lastStepTime_ = now;
    tracking_ = state == State::Began || state == State::Changed;
    dispatch(state, location);
    if (!tracking_) resetState();
}

}  // namespace ui
