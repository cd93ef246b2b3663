// Responders: the chain that input and actions travel along (view, its
// controller, the superview, …, the window, the application) and the one
// first responder. An action is a selector name; a responder handles the
// actions it registered and those added to every responder (categories).
//
// Example:
//   class Editor : public ui::View {
//   public:
//       Editor() { registerAction(u"copy:", &Editor::copy); }
//       void copy(const ns::ObjectPtr& sender);
//   };
//   ui::Application::sharedApplication().sendAction_to_from_forEvent(u"copy:", nullptr, button);
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <map>
#include <memory>
#include <vector>

namespace ui {

class KeyCommand;
class Responder;
using ResponderPtr = std::shared_ptr<Responder>;

class Responder : public ns::Object {
public:
    using Action = ns::Block<void(const ns::ObjectPtr& sender)>;
    using CategoryAction = ns::Block<void(Responder& receiver, const ns::ObjectPtr& sender)>;

    virtual ResponderPtr nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    // Becomes first responder when it can and the current one resigns.
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // The first responder of the application, or nil.
    static ResponderPtr currentFirstResponder();

    // Whether this responder handles the action (its own or a category's).
    virtual bool canPerformAction_withSender(const ns::String& action, const ns::ObjectPtr& sender) const;
    // Runs the action here; false when this responder does not handle it.
    bool performAction(const ns::String& action, const ns::ObjectPtr& sender);
    // The first responder along the chain from here that handles the action, or nil.
    ResponderPtr targetForAction_withSender(const ns::String& action, const ns::ObjectPtr& sender);

    // An action every responder handles, as a category method would be.
    static void addCategoryAction(const ns::String& action, CategoryAction handler);

    // The hardware-keyboard commands this responder offers now (KeyCommand.hpp).
    virtual std::vector<std::shared_ptr<KeyCommand>> keyCommands() const { return {}; }

protected:
    template <class T>
    void registerAction(const ns::String& action, void (T::*method)(const ns::ObjectPtr&)) {
        T* self = static_cast<T*>(this);  // the table lives in the object, so the pointer stays good
        actions_[action] = [self, method](const ns::ObjectPtr& sender) { (self->*method)(sender); };
    }
    // An action run by a block (which must not keep the responder alive).
    void registerAction(const ns::String& action, Action handler) { actions_[action] = std::move(handler); }
    // Called when the responder gains or loses first-responder status.
    virtual void firstResponderDidChange(bool isFirst) { (void)isFirst; }

private:
    friend class Application;
    std::map<ns::String, Action> actions_;
};

}  // namespace ui
