#include "Platform/UI/GestureRecognizer.hpp"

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
    location_ = location;
    state_ = State::Ended;
    auto keep = shared_from_this();
    auto handlers = handlers_;
    for (auto& handler : handlers)
        if (handler) handler(*this);
    state_ = State::Possible;
}

}  // namespace ui
