// Controls: views with a state (enabled, selected, highlighted) that send
// actions for control events to their targets. A nil target sends the action
// along the responder chain from the first responder.
//
// Example:
//   button->addTarget_action_forControlEvents(self, u"onSave:", ui::ControlEventTouchUpInside);
//   button->addHandler_forControlEvents([w](ui::Control&) { … }, ui::ControlEventTouchUpInside);
#pragma once

#include "Platform/UI/View.hpp"

#include <vector>

namespace ui {

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventPrimaryActionTriggered = 1 << 13,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

enum ControlState : unsigned { ControlStateNormal = 0, ControlStateHighlighted = 1, ControlStateDisabled = 2,
                               ControlStateSelected = 4 };

class Control : public View {
public:
    using View::View;
    using Handler = ns::Block<void(Control& sender)>;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    unsigned state() const;

    // The target is held weakly; nil sends the action along the responder chain.
    void addTarget_action_forControlEvents(const ns::ObjectPtr& target, const ns::String& action, unsigned events);
    // Removes matching registrations; a nil action removes every action of the target.
    void removeTarget_action_forControlEvents(const ns::Object* target, const std::optional<ns::String>& action,
                                              unsigned events);
    void addHandler_forControlEvents(Handler handler, unsigned events);
    // The actions registered for the target and event, in order.
    std::vector<ns::String> actionsForTarget_forControlEvent(const ns::Object* target, unsigned event) const;

    // Sends the actions of every registration matching the events.
    void sendActionsForControlEvents(unsigned events);

    // Input path of the driver and the host: a finger went down and up inside.
    // Does nothing while disabled.
    virtual void performTap();

private:
    struct Registration {
        bool hasTarget = false;
        const ns::Object* identity = nullptr;
        std::weak_ptr<ns::Object> target;
        ns::String action;
        Handler handler;
        unsigned events = 0;
    };
    std::vector<Registration> registrations_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
