/*
 * Walks a drop delegate through a session's callbacks in a fixed order, for a release over the
 * view or a mere pass across it. A missing delegate or a refused session ends either walk before
 * the enter callback.
 */
#include "Platform/UI/DropInteraction.hpp"

namespace ui {

DropOperation DropInteraction::deliverSessionReleasedHere(DropSession& session) {
    // This strong reference keeps the weakly held delegate alive through the whole sequence.
    auto d = delegate();
    if (!d || !d->dropInteraction_canHandleSession(*this, session)) return DropOperation::Cancel;
    d->dropInteraction_sessionDidEnter(*this, session);
    const DropOperation operation = d->dropInteraction_sessionDidUpdate(*this, session).operation;
    if (operation == DropOperation::Copy || operation == DropOperation::Move) d->dropInteraction_performDrop(*this, session);
    d->dropInteraction_sessionDidEnd(*this, session);
    return operation;
}

void DropInteraction::deliverSessionPassingOver(DropSession& session) {
    auto d = delegate();
    if (!d || !d->dropInteraction_canHandleSession(*this, session)) return;
    d->dropInteraction_sessionDidEnter(*this, session);
    // The proposal is ignored, since nothing is dropped here.
    d->dropInteraction_sessionDidUpdate(*this, session);
    d->dropInteraction_sessionDidExit(*this, session);
    d->dropInteraction_sessionDidEnd(*this, session);
}

}  // namespace ui
