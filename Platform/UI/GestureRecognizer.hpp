// Gesture recognisers for the touches the driver and the host simulate: a
// tap with a number of taps, and a swipe in a direction. A recognised gesture
// calls its handlers with the recogniser.
#pragma once

#include "Platform/Foundation/Block.hpp"
#include "Platform/Foundation/Object.hpp"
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

}  // namespace ui
