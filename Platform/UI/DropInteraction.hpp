// Interactions a view carries (addInteraction), and the drop interaction
// among them: a delegate is asked whether it considers a drop session over
// the view, told when the session enters, moves over, leaves or ends, asked
// for the operation it proposes, and told to perform the drop when the
// proposal takes it (copy or move). The delegate is held weakly; an
// interaction without one considers nothing.
//
// Example (a view that keeps drags from doing anything while over it):
//   auto interaction = std::make_shared<ui::DropInteraction>(delegate);
//   view->addInteraction(interaction);
//   interaction->deliverSessionReleasedHere(*session);   // what the system does
#pragma once

#include "Platform/UI/TextDragDrop.hpp"

#include <memory>

namespace ui {

class View;

class Interaction : public ns::Object {
public:
    // The view the interaction was added to; nil before or after.
    std::shared_ptr<View> view() const { return view_.lock(); }

private:
    friend class View;
    std::weak_ptr<View> view_;
};

class DropInteraction;

struct DropProposal {
    DropOperation operation = DropOperation::Cancel;
};

class DropInteractionDelegate {
public:
    virtual ~DropInteractionDelegate() = default;
    virtual bool dropInteraction_canHandleSession(DropInteraction&, DropSession&) { return false; }
    virtual void dropInteraction_sessionDidEnter(DropInteraction&, DropSession&) {}
    virtual DropProposal dropInteraction_sessionDidUpdate(DropInteraction&, DropSession&) { return {}; }
    virtual void dropInteraction_sessionDidExit(DropInteraction&, DropSession&) {}
    virtual void dropInteraction_sessionDidEnd(DropInteraction&, DropSession&) {}
    virtual void dropInteraction_performDrop(DropInteraction&, DropSession&) {}
};

class DropInteraction final : public Interaction {
public:
    explicit DropInteraction(const std::shared_ptr<DropInteractionDelegate>& delegate) : delegate_(delegate) {}
    ns::String className() const override { return u"UIDropInteraction"; }
    std::shared_ptr<DropInteractionDelegate> delegate() const { return delegate_.lock(); }

    // The system's sequence for a session let go over the view: considered?
    // enter, update; perform when the proposal is copy or move; end. Answers
    // the proposed operation (cancel when the session was not considered).
    DropOperation deliverSessionReleasedHere(DropSession& session);
    // A session that passes over the view and is let go elsewhere: enter,
    // update, exit, end (when considered).
    void deliverSessionPassingOver(DropSession& session);

private:
    std::weak_ptr<DropInteractionDelegate> delegate_;
};

}  // namespace ui
