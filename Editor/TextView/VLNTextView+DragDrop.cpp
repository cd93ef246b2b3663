// The editor as its own text drag and drop delegate: the keyboard closed
// while text is dragged or dropped and opened again afterwards, page
// swiping stopped while a drop hovers, the proposal for a drop, and the
// follow-up steps that run once per drop a little after it.
#include "Editor/TextView/VLNTextDropServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Editor/TextView/VLNTextViewDropState.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Text/TextStorage.hpp"

namespace {

VLNTextDropServices& services() { return VLNTextDropServicesRegistry::shared(); }

// Closes the keyboard on the main thread and waits for it; called from the
// main thread, it runs at once instead of waiting for itself.
void closeKeyboardWaiting(const std::shared_ptr<VLNTextView>& view) {
    ns::dispatchMainSync([view] { services().closeKeyboard(*view); });
}

}  // namespace

// ---- drag delegate ------------------------------------------------------------------------------------

std::vector<ui::DragItemPtr> VLNTextView::textDraggableView_itemsForDrag(ui::TextView&, const ui::TextDragRequest& request) {
    pDragRange = rangeFromUITextRange(request.dragRange);
    pDragKeyboardWasOpen = isFirstResponder();
    return request.suggestedItems;
}

void VLNTextView::textDraggableView_dragSessionWillBegin(ui::TextView&, ui::DragSession&) {
    if (pDragKeyboardWasOpen) closeKeyboardWaiting(self());
}

// ---- drop delegate ------------------------------------------------------------------------------------

void VLNTextView::textDroppableView_dropSessionDidEnter(ui::TextView&, ui::DropSession&) {
    pDropFlyingAbove = true;
    services().disablePageViewController();
}

ui::TextDropProposal VLNTextView::textDroppableView_proposalForDrop(ui::TextView&, const ui::TextDropRequest& request) {
    if (isFirstResponder()) {
        ui::View_Animations::setAnimationsEnabled(false);
        auto me = self();
        ns::RunLoop::main().performAfterDelay(me, u"animationsOn", nullptr, cAnimationsOffDelay, [me] { me->animationsOn(); });
        closeKeyboardWaiting(me);
        pDropKeyboardWasOpen = true;
    } else {
        pDropKeyboardWasOpen = false;
    }
    pDropViewSameAsDrag = false;
    pDropIsReceiver = false;
    const auto& session = request.dropSession;
    const bool acceptable = session && (session->canLoadObjectsOfClass(ui::ItemProviderObjectClass::String) ||
                                        session->canLoadObjectsOfClass(ui::ItemProviderObjectClass::AttributedString));
    // Within the view too the system only copies: the editor removes the
    // source itself after the drop.
    ui::TextDropProposal proposal = ui::TextDropProposal::withOperation(acceptable ? ui::DropOperation::Copy
                                                                                   : ui::DropOperation::Forbidden);
    if (acceptable && text() == ns::LocalizedString(u"VLN_General_EmptyPage")) setText(ns::String());
    proposal.dropAction = ui::TextDropAction::Insert;
    proposal.dropProgressMode = ui::TextDropProgressMode::System;
    proposal.useFastSameViewOperations = false;
    proposal.dropPerformer = ui::TextDropPerformer::View;
    return proposal;
}

ui::TextDropEditability VLNTextView::textDroppableView_willBecomeEditableForDrop(ui::TextView&, const ui::TextDropRequest&) {
    // The editor is always editable: nothing changes for the drop.
    return ui::TextDropEditability::No;
}

void VLNTextView::textDroppableView_willPerformDrop(ui::TextView&, const ui::TextDropRequest& request) {
    pDropViewSameAsDrag = request.isSameView;
    pDropIsReceiver = true;
    pDropIsContentEvaluated = false;
    if (dropState_) dropState_->beginDrop();
}

void VLNTextView::textDroppableView_dropSessionDidExit(ui::TextView&, ui::DropSession&) {
    services().enablePageViewController();
    pDropFlyingAbove = false;
}

void VLNTextView::textDroppableView_dropSessionDidEnd(ui::TextView&, ui::DropSession&) {
    services().enablePageViewController();
    pDropFlyingAbove = false;
    if (!pDropIsContentEvaluated && isDropDialogShown()) {
        // The follow-up steps wait for the dialog's answer.
        pDropWithDialog = true;
        return;
    }
    // Content never evaluated without a dialog open (the items never
    // loaded) ends like any drop, so the keyboard comes back.
    if (pDropWithDialog || !pDropIsReceiver) return;
    scheduleDropStep(VLNTextViewDropState::Reopen, {0, 0});
}

void VLNTextView::animationsOn() { ui::View_Animations::setAnimationsEnabled(true); }

bool VLNTextView::isDropDialogShown() const { return dropState_ && dropState_->dialogShown(); }

// ---- after the drop ------------------------------------------------------------------------------------

bool VLNTextView::shouldAnimateFixForiOS13(ns::Range range) {
    if (pDropProcedureID == cDropProcedureCancelled || pDropIsTextPaste) return true;
    if (pDropFixForIOS13) scheduleDropStep(VLNTextViewDropState::SpaceFix, range);
    if (pDropViewSameAsDrag) {
        scheduleDropStep(VLNTextViewDropState::RemoveSource, pDragRange);
        return false;
    }
    if (pDropWithDialog) scheduleDropStep(VLNTextViewDropState::Reopen, {0, 0});
    return true;
}

void VLNTextView::scheduleDropStep(int kind, ns::Range range) {
    if (!dropState_ || !dropState_->markScheduled(static_cast<VLNTextViewDropState::StepKind>(kind))) return;
    auto me = self();
    std::uint64_t step = 0;
    if (kind != VLNTextViewDropState::Reopen) {
        // The drop's insertion follows at once; the range follows it and every later edit.
        step = dropState_->addStep(range, dropState_->expectedInsertion);
        std::weak_ptr<VLNTextViewDropState> state = dropState_;
        ns::dispatchMain([state] {
            if (auto alive = state.lock()) alive->dropUnconfirmedSteps();
        });
    }
    const bool reopenAfter = kind == VLNTextViewDropState::RemoveSource && pDropWithDialog;
    ns::RunLoop::main().performAfterDelay(me, u"doPostDropStuff", ns::Id(static_cast<ns::Integer>(step)), cPostDropDelay,
                                          [me, kind, step, reopenAfter] {
                                              if (kind != VLNTextViewDropState::Reopen) me->runDropStep(kind, step);
                                              if (kind == VLNTextViewDropState::Reopen || reopenAfter) me->doPostDropStuff();
                                          });
}

void VLNTextView::runDropStep(int kind, std::uint64_t step) {
    auto range = dropState_->takeStep(step);
    if (!range) return;
    const ns::String& text = textStorage()->string();
    if (kind == VLNTextViewDropState::SpaceFix) {
        // The space the platform put behind the dropped text, before punctuation.
        const ns::Integer after = range->location + range->length;
        if (after < text.length() && text.characterAtIndex(after) == u' ')
            replaceRange_withString_moveCursor({after, 1}, ns::String(), VLNTextViewCursorMoveKeepSelection);
        return;
    }
    if (range->length > 0 && range->location + range->length <= text.length())
        replaceRange_withString_moveCursor(*range, ns::String(), VLNTextViewCursorMoveKeepSelection);
}

void VLNTextView::doPostDropStuff() {
    if (pDropKeyboardWasOpen || pDragKeyboardWasOpen) reopenKeyboardAfterDrop();
}

void VLNTextView::reopenKeyboardAfterDrop() {
    if (isFirstResponder()) return;
    services().beginEditingOfPageWithTextView(*this);
}
