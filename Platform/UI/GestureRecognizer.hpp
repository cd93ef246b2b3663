// Gesture recognisers for the touches the driver and the host simulate: a
// tap with a number of taps, a swipe in a direction, a pan (a drag that
// begins, changes and ends) and a pinch. A recognised gesture, and every step of a pan,
// calls the handlers with the recogniser.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/UI/Geometry.hpp"

#include <memory>
#include <vector>

namespace ui {

class View;

class GestureRecognizer : public ns::Object {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    using Handler = ns::Block<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Handler handler = nullptr);
    void addHandler(Handler handler) { handlers_.push_back(std::move(handler)); }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    State state() const { return state_; }
    // Where the gesture happened, in the given view's coordinates.
    Point locationInView(const View* view) const;

    // Input path: the gesture was recognised at `location` (view coordinates).
    void recognize(const Point& location);

protected:
    // Enters `state` at `location` (view coordinates) and calls the handlers.
    void dispatch(State state, const Point& location);
    // Back to Possible, ready for the next gesture.
    void resetState() { state_ = State::Possible; }

private:
    friend class View;
    std::weak_ptr<View> view_;
    std::vector<Handler> handlers_;
    bool enabled_ = true;
    State state_ = State::Possible;
    Point location_;
};

class TapGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired = 1;
};

enum SwipeDirection : unsigned { SwipeDirectionRight = 1, SwipeDirectionLeft = 2, SwipeDirectionUp = 4, SwipeDirectionDown = 8 };

class SwipeGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    unsigned direction = SwipeDirectionRight;
};

// A drag. Its translation is measured in the window, so it stays right while
// the dragged view itself moves under the finger.
class PanGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    // How far the finger moved since the drag began. Views are not scaled or
    // rotated in this model, so the answer is the same in every view.
    Point translationInView(const View* view) const;

    // Input path: one step of a drag at `location` (view coordinates). Began
    // starts the translation at zero; Ended, Cancelled and Failed finish the
    // drag, after which the recogniser is Possible again. Steps of a drag that
    // never began are ignored.
    void recognizeStep(State state, const Point& location);

private:
    bool tracking_ = false;
    Point start_;    // window coordinates
    Point current_;  // window coordinates
};

// Two fingers moving apart or together. The scale is the distance between
// them relative to where the pinch began (1 at Began); the velocity is the
// scale's change per second between the last two steps, on the run loop's clock.
class PinchGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    double scale() const { return scale_; }
    // Handlers may set it back (to 1, to measure from here on).
    void setScale(double scale) { scale_ = scale; }
    double velocity() const { return velocity_; }

    // Input path: one step of a pinch at `location` (the fingers' midpoint,
    // view coordinates). Began sets the scale to 1 whatever is passed; Ended,
    // Cancelled and Failed finish the pinch, after which the recogniser is
    // Possible again. Steps of a pinch that never began are ignored.
    void recognizeStep(State state, double scale, const Point& location);

private:
    bool tracking_ = false;
    double scale_ = 1.0;
    double velocity_ = 0;
    double lastStepTime_ = 0;
};

}  // namespace ui
