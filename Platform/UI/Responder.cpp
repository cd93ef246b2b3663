/*
 * Keeps one first responder for the whole process and routes named actions to their handlers. A
 * responder takes over only after the present holder has resigned, so a refusal on either side
 * leaves things as they were. Running an action tries the responder's own table before the table
 * shared by all responders. The search for a target asks each link of the nextResponder chain in
 * turn.
 */
#include "Platform/UI/Responder.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"

namespace ui {

namespace {

// The first responder is held weakly: a responder that goes away stops being it.
std::weak_ptr<Responder>& firstResponder() {
    static std::weak_ptr<Responder> current;
    // The initialiser runs once, on the first call, so the reset hook is added a single time
    // however often the pointer is read.
    static bool hooked = [] {
        ns::SharedInstances::addResetHook([] { current.reset(); });
        return true;
    }();
    (void)hooked;
    return current;
}

std::map<ns::String, Responder::CategoryAction>& categoryActions() {
    static std::map<ns::String, Responder::CategoryAction> all;
    return all;
}

}  // namespace

ResponderPtr Responder::currentFirstResponder() { return firstResponder().lock(); }

bool Responder::isFirstResponder() const { return firstResponder().lock().get() == this; }

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto current = currentFirstResponder()) {
        if (!current->resignFirstResponder()) return false;
    }
    firstResponder() = std::static_pointer_cast<Responder>(shared_from_this());
    firstResponderDidChange(true);
    return true;
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    // Cleared before the callback, so firstResponderDidChange already finds isFirstResponder()
    // false.
    firstResponder().reset();
    firstResponderDidChange(false);
    return true;
}

bool Responder::canPerformAction_withSender(const ns::String& action, const ns::ObjectPtr&) const {
    return actions_.count(action) > 0 || categoryActions().count(action) > 0;
}

bool Responder::performAction(const ns::String& action, const ns::ObjectPtr& sender) {
    auto own = actions_.find(action);
    if (own != actions_.end()) {
        Action call = own->second;  // a copy: the action may change the table
        call(sender);
        return true;
    }
    auto category = categoryActions().find(action);
    if (category != categoryActions().end()) {
        CategoryAction call = category->second;
        call(*this, sender);
        return true;
    }
    return false;
}

ResponderPtr Responder::targetForAction_withSender(const ns::String& action, const ns::ObjectPtr& sender) {
    // Starts with this responder itself, so a handler here wins over one further along.
    for (ResponderPtr r = std::static_pointer_cast<Responder>(shared_from_this()); r; r = r->nextResponder())
        if (r->canPerformAction_withSender(action, sender)) return r;
    return nullptr;
}

void Responder::addCategoryAction(const ns::String& action, CategoryAction handler) {
    // A second handler for the same name replaces the first.
    categoryActions()[action] = std::move(handler);
}

}  // namespace ui
