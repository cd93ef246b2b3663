/*
 * Keeps a table of registrations, each pairing an event mask with a handler or with an action for
 * a target, and runs the matching ones in the order they were added. performTap drives the table
 * through sendActionsForControlEvents, which calls handlers directly and routes actions through
 * the shared Application. The control must be owned by a shared_ptr by then, since both use
 * shared_from_this.
 */
#include "Platform/UI/Control.hpp"

#include "Platform/UI/Application.hpp"

namespace ui {

unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

void Control::addTarget_action_forControlEvents(const ns::ObjectPtr& target, const ns::String& action, unsigned events) {
    for (auto& r : registrations_) {
        // Adding the same target and action again widens the mask instead of adding a row, so the
        // action still runs once per send. Handlers are never merged.
        if (!r.handler && r.identity == target.get() && r.action == action) {
            r.events |= events;
            return;
        }
    }
    Registration r;
    // Kept apart from the weak pointer, so that a target that has died is skipped in sending
    // rather than taken for nil.
    r.hasTarget = target != nullptr;
    r.identity = target.get();
    r.target = target;
    r.action = action;
    r.events = events;
    registrations_.push_back(std::move(r));
}

void Control::removeTarget_action_forControlEvents(const ns::Object* target, const std::optional<ns::String>& action,
                                                   unsigned events) {
    for (auto& r : registrations_)
        if (!r.handler && r.identity == target && (!action || r.action == *action)) r.events &= ~events;
    // A row stays while it has an event left: mask 65 less 64 leaves 1, but mask 64 less 64 leaves
    // 0 and the row goes.
    std::erase_if(registrations_, [](const Registration& r) { return r.events == 0; });
}

void Control::addHandler_forControlEvents(Handler handler, unsigned events) {
    Registration r;
    r.handler = std::move(handler);
    r.events = events;
    registrations_.push_back(std::move(r));
}

std::vector<ns::String> Control::actionsForTarget_forControlEvent(const ns::Object* target, unsigned event) const {
    std::vector<ns::String> actions;
    for (const auto& r : registrations_)
        if (!r.handler && r.identity == target && (r.events & event)) actions.push_back(r.action);
    return actions;
}

void Control::sendActionsForControlEvents(unsigned events) {
    auto self = std::static_pointer_cast<Control>(shared_from_this());
    auto registrations = registrations_;  // actions may change the table
    auto& application = Application::sharedApplication();
    for (auto& r : registrations) {
        if (!(r.events & events)) continue;
        if (r.handler) {
            r.handler(*self);
        } else if (!r.hasTarget) {
            application.sendAction_to_from_forEvent(r.action, nullptr, self);
        } else if (auto target = r.target.lock()) {
            application.sendAction_to_from_forEvent(r.action, target, self);
        }
    }
}

void Control::performTap() {
    if (!enabled_) return;
    auto keep = shared_from_this();
    setHighlighted(true);
    sendActionsForControlEvents(ControlEventTouchDown);
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchUpInside | ControlEventPrimaryActionTriggered);
}

}  // namespace ui
