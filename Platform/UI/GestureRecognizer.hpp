// Gesture recognisers for the touches the driver and the host simulate: a
// tap with a number of taps, a swipe in a direction, and a pan (a drag that
// begins, changes and ends). A recognised gesture, and every step of a pan,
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

}  // namespace ui
