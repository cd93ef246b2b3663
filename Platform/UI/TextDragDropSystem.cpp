/*
 * Runs a text drag, drop or paste from the first delegate question to the inserted text. A drag or
 * a list of items becomes a drop session, dropAtPoint negotiates it with the delegates, and from
 * transformItems on drops and pastes share one path. Two things then proceed side by side on the
 * main thread: the last item result triggers the insertion, and an end-of-turn observer ends the
 * session once no load is pending. Either may come first, so TextDrop keeps separate flags for
 * them and holds itself alive until the insertion step or the timeout.
 */
#include "Platform/UI/TextDragDropSystem.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/TextView.hpp"

#include <algorithm>
#include <cstdlib>

namespace ui {

namespace {

// The drop was asked for by the view's own drag.
bool isSameView(const TextView& view, const DropSession& session) {
    // A session without a local drag is never from the same view, and a source view that is gone
    // locks to null, which cannot match.
    if (!session.localDragSession) return false;
    auto source = session.localDragSession->sourceView.lock();
    return source.get() == &view;
}

// The fallback has no state, so one instance serves all views. The returned shared pointer also
// keeps a custom delegate alive while the caller uses it.
std::shared_ptr<TextPasteDelegate> pasteDelegateOrDefault(const TextView& view) {
    if (auto delegate = TextView_DragDrop::pasteDelegate(view)) return delegate;
    static auto fallback = std::make_shared<TextPasteDelegate>();
    return fallback;
}

// atoi stops at the first non-digit, so "13.4" counts as 13; text without a leading number gives 0
// and so false.
bool systemInsertsSpaceBeforePunctuation() { return std::atoi(Device::systemVersion().UTF8String().c_str()) >= 13; }

}  // namespace

// A refused drop is finished at once. Otherwise the session must have ended, and the items must be
// combined, timed out or all resolved; an empty list counts as resolved.
bool TextDrop::isFinished() const {
    if (state_ == State::Refused) return true;
    if (state_ != State::Ended) return false;
    if (combined_ || timedOut_) return true;
    return std::none_of(items_.begin(), items_.end(), [](const TextPasteItemPtr& item) { return !item->hasResult(); });
}

ns::Integer TextDragDropSystem::dropLocationForPoint(TextView& view, const Point& point) {
    // The base class's answer: a subclass may treat the question as a tap.
    auto position = view.TextView::closestPositionToPoint(point);
    // A point with no position near it maps to the end of the text.
    if (!position) return view.textStorage()->length();
    return std::clamp<ns::Integer>(position->offset(), 0, view.textStorage()->length());
}

// Gives null for a missing view, an empty range or one outside the text: in 10 characters,
// location 8 with length 3 reaches 11 and is refused. It also gives null when the delegate leaves
// no items, and then no session callback is made.
DragSessionPtr TextDragDropSystem::beginDrag(const std::shared_ptr<TextView>& view, ns::Range range) {
    if (!view || range.length <= 0 || range.location < 0 || range.location + range.length > view->textStorage()->length())
        return nullptr;
    auto session = std::make_shared<DragSession>();
    session->sourceView = view;
    session->dragRange = range;
    auto provider = std::make_shared<ItemProvider>();
    ns::AttributedString text = view->textStorage()->attributedSubstringFromRange(range);
    // One item offers both forms, styled and plain, so a receiver that cannot take the first can
    // still load the second.
    provider->registerObject(text);
    provider->registerObject(text.string());
    TextDragRequest request{TextRange::withRange(range), {std::make_shared<DragItem>(provider)}, session};
    auto delegate = TextView_DragDrop::textDragDelegate(*view);
    // While the delegate chooses, the session in the request already knows its view and range, but
    // its item list is still empty.
    session->items = delegate ? delegate->textDraggableView_itemsForDrag(*view, request) : request.suggestedItems;
    if (session->items.empty()) return nullptr;
    if (delegate) {
        delegate->textDraggableView_dragSessionWillBegin(*view, *session);
        delegate->textDraggableView_willAnimateLiftWithAnimator_session(*view, *session);
    }
    return session;
}

DropSessionPtr TextDragDropSystem::dropSessionForDrag(const DragSessionPtr& drag) {
    auto session = std::make_shared<DropSession>();
    if (!drag) return session;
    session->items = drag->items;
    session->localDragSession = drag;
    return session;
}

// With no local drag set, such a drop never counts as same-view, and no drag delegate hears of its
// end.
DropSessionPtr TextDragDropSystem::dropSessionWithItems(std::vector<DragItemPtr> items) {
    auto session = std::make_shared<DropSession>();
    session->items = std::move(items);
    return session;
}

// The view and session must not be null. The drop delegate hears enter and proposal first, then
// either exit and end, or the editable question and will-perform before the items start loading. A
// refusal still returns a drop, in the Refused state.
TextDropPtr TextDragDropSystem::dropAtPoint(const std::shared_ptr<TextView>& view, const Point& point,
                                            const DropSessionPtr& session) {
    auto drop = std::make_shared<TextDrop>();
    drop->view_ = view;
    drop->session_ = session;
    session->location = point;
    auto delegate = TextView_DragDrop::textDropDelegate(*view);
    // Looks up the drag's delegate when called, not now, so one set or lost in the meantime is
    // respected. It does nothing for a drop without a local drag or once the source view is gone.
    auto endDrag = [session](DropOperation operation) {
        auto drag = session->localDragSession;
        if (!drag) return;
        auto source = drag->sourceView.lock();
        if (!source) return;
        if (auto dragDelegate = TextView_DragDrop::textDragDelegate(*source))
            dragDelegate->textDraggableView_dragSessionDidEnd_withOperation(*source, *drag, operation);
    };

    TextDropRequest request;
    request.dropSession = session;
    request.isSameView = isSameView(*view, *session);
    request.dropPosition = std::make_shared<TextPosition>(dropLocationForPoint(*view, point));
    // Only a suggestion: a delegate may answer Copy where Forbidden was suggested. Editability is
    // asked again after the proposal, so that answer cannot open a view that is still not
    // editable.
    const bool acceptable = view->isEditable() && (session->canLoadObjectsOfClass(ItemProviderObjectClass::String) ||
                                                   session->canLoadObjectsOfClass(ItemProviderObjectClass::AttributedString));
    request.suggestedProposal = TextDropProposal::withOperation(acceptable ? DropOperation::Copy : DropOperation::Forbidden);
    if (delegate) delegate->textDroppableView_dropSessionDidEnter(*view, *session);
    TextDropProposal proposal =
        delegate ? delegate->textDroppableView_proposalForDrop(*view, request) : request.suggestedProposal;
    if (proposal.operation == DropOperation::Cancel || proposal.operation == DropOperation::Forbidden || !view->isEditable()) {
        if (delegate) {
            delegate->textDroppableView_dropSessionDidExit(*view, *session);
            delegate->textDroppableView_dropSessionDidEnd(*view, *session);
        }
        // The drag delegate is told Cancel for each refusal, even when the proposal said
        // Forbidden.
        endDrag(DropOperation::Cancel);
        drop->state_ = TextDrop::State::Refused;
        return drop;
    }
    if (delegate) delegate->textDroppableView_willBecomeEditableForDrop(*view, request);
    // The proposal may have changed the text (a placeholder cleared): the
    // drop lands where the finger is now.
    request.dropPosition = std::make_shared<TextPosition>(dropLocationForPoint(*view, point));
    // An insertion at offset 5 gives {5, 0}; replacing all of a 12-character text gives {0, 12}.
    // The range is fixed before will-perform runs and is clamped again at insertion.
    switch (proposal.dropAction) {
    case TextDropAction::Insert: drop->range_ = {request.dropPosition->offset(), 0}; break;
    case TextDropAction::ReplaceSelection: drop->range_ = view->selectedRange(); break;
    case TextDropAction::ReplaceAll: drop->range_ = {0, view->textStorage()->length()}; break;
    }
    if (delegate) delegate->textDroppableView_willPerformDrop(*view, request);
    // Items without a provider are left out here, which lets checkLoads and timeOut use the
    // provider without a test. There is no default text, so the content has to be loaded.
    for (const auto& item : session->items)
        if (item && item->itemProvider) drop->items_.push_back(std::make_shared<TextPasteItem>(item->itemProvider, std::nullopt));

    // The observer and the timer hold the drop weakly, so neither prolongs its life. The timer is
    // not cancelled when the drop ends; timeOut finds the state changed and does nothing.
    std::weak_ptr<TextDrop> weak = drop;
    drop->observer_ = ns::RunLoop::main().addEndOfTurnObserver([weak] {
        if (auto alive = weak.lock()) checkLoads(alive);
    });
    ns::RunLoop::main().performAfterDelay(nullptr, u"dropLoadTimeout:", nullptr, cItemLoadTimeout, [weak] {
        if (auto alive = weak.lock()) timeOut(alive);
    });
    // The drag ends with the drop; its delegate hears it once the drop ended.
    drop->endDrag_ = [endDrag, operation = proposal.operation] { endDrag(operation); };
    // The drop owns itself so that loading goes on if the caller lets go of it. This must precede
    // transformItems: with no items that call reaches combineAndInsert at once, which releases the
    // hold, and a hold set afterwards would remain as a cycle.
    drop->held_ = drop;
    transformItems(drop);
    return drop;
}

// A paste has no session, observer or timeout, so it starts in the Ended state and only waits for
// its results. Each item carries its text as the default, and the provider offers the plain string
// to a delegate that prefers to load.
TextDropPtr TextDragDropSystem::pasteItems(const std::shared_ptr<TextView>& view, const std::vector<ns::AttributedString>& items) {
    auto drop = std::make_shared<TextDrop>();
    drop->view_ = view;
    drop->range_ = view->selectedRange();
    for (const auto& text : items) {
        auto provider = std::make_shared<ItemProvider>();
        provider->registerObject(text.string());
        drop->items_.push_back(std::make_shared<TextPasteItem>(provider, text));
    }
    drop->state_ = TextDrop::State::Ended;
    drop->held_ = drop;
    transformItems(drop);
    return drop;
}

void TextDragDropSystem::transformItems(const TextDropPtr& drop) {
    auto view = drop->view_.lock();
    if (!view) return;
    auto delegate = pasteDelegateOrDefault(*view);
    std::weak_ptr<TextDrop> weak = drop;
    for (const auto& item : drop->items_) {
        // Results may come from any thread; the drop goes on on the main one.
        item->setResultHandler([weak] {
            ns::dispatchMain([weak] {
                if (auto alive = weak.lock()) itemResolved(alive);
            });
        });
        delegate->textPasteConfigurationSupporting_transformPasteItem(*view, item);
    }
    // With no items no result will ever arrive, so the final step is called directly; it inserts
    // nothing but releases the drop's hold on itself.
    if (drop->items_.empty()) itemResolved(drop);
}

// Reached once per result, but only one call combines. If two items resolve before the first
// dispatched block runs, that block finds both ready and combines, and the second stops at
// combined_.
void TextDragDropSystem::itemResolved(const TextDropPtr& drop) {
    if (drop->combined_ || drop->timedOut_) return;
    for (const auto& item : drop->items_)
        if (!item->hasResult()) return;
    combineAndInsert(drop);
}

void TextDragDropSystem::combineAndInsert(const TextDropPtr& drop) {
    drop->combined_ = true;
    // Moving the self-reference into a local ends it on each return path below, including the one
    // for a view that is gone.
    auto held = std::move(drop->held_);
    auto view = drop->view_.lock();
    if (!view) return;
    auto storage = view->textStorage();
    std::vector<ns::AttributedString> strings;
    bool styled = false;
    // Texts are gathered in item order, whatever order the loads finished in. Items with no result
    // are skipped, and one styled item is enough to have attributes written back.
    for (const auto& item : drop->items_) {
        if (auto result = item->result()) {
            strings.push_back(result->text);
            styled = styled || result->styled;
        }
    }
    // Edits made while the items loaded may have shortened the text.
    ns::Range range = drop->range_;
    // The location is clamped first because the length depends on it. For {8, 4} in a text now 10
    // long this gives {8, 2}; in one of 5 it gives {5, 0}.
    range.location = std::min(range.location, storage->length());
    range.length = std::min(range.length, storage->length() - range.location);
    auto delegate = pasteDelegateOrDefault(*view);
    auto textRange = TextRange::withRange(range);
    ns::AttributedString combined = strings.empty() ? ns::AttributedString()
        : delegate->textPasteConfigurationSupporting_combineItemAttributedStrings_forRange(*view, strings, textRange);
    // If no item gave text, the range is left untouched. If the delegate combined them to an empty
    // string, a non-empty range is still replaced, which deletes it.
    if (strings.empty() || (combined.length() == 0 && range.length == 0)) return;
    delegate->textPasteConfigurationSupporting_shouldAnimatePasteOfAttributedString_toRange(*view, combined, textRange);

    ns::MutableAttributedString inserted(combined);
    // Dropping "word" just before a comma gives "word ,". The character tested is the one after
    // the replaced range, so a drop at the end of the text adds nothing, nor does one ending in
    // punctuation.
    if (drop->isDrop() && systemInsertsSpaceBeforePunctuation() && combined.length() > 0) {
        const ns::Integer after = range.location + range.length;
        const ns::unichar last = combined.string().characterAtIndex(combined.length() - 1);
        if (after < storage->length() && ns::CharacterSet::alphanumericCharacterSet().characterIsMember(last) &&
            ns::CharacterSet::punctuationCharacterSet().characterIsMember(storage->string().characterAtIndex(after)))
            inserted.appendAttributedString(ns::AttributedString(u" "));
    }
    // The expected length shows whether the edit went in as asked: 20 characters, 3 replaced by 5,
    // must give 22. On a different length inserted_ stays unset.
    const ns::Integer before = storage->length();
    view->replaceRange_withText(TextRange::withRange(range), inserted.string());
    if (storage->length() != before - range.length + inserted.length()) return;  // the view refused the change
    if (styled) {
        // The styled items keep their own attributes; plain ones took those of the text where they landed.
        storage->beginEditing();
        // The text went in as a plain string, so attributes are restored run by run, shifted to
        // where it landed: run {2, 3} inserted at 10 becomes {12, 3}. Runs without attributes are
        // skipped and keep what the view gave them.
        inserted.enumerateAttributesInRange_options_usingBlock(
            {0, inserted.length()}, ns::AttributedStringEnumerationLongestEffectiveRangeNotRequired,
            [&](const ns::Dictionary& attributes, ns::Range run, bool&) {
                if (!attributes.empty()) storage->setAttributes_range(attributes, {range.location + run.location, run.length});
            });
        storage->endEditing();
    }
    // The length includes a space added above.
    drop->inserted_ = ns::Range{range.location, inserted.length()};
}

// Watches the loads, not the results: a delegate may still set a result after the session has
// ended. A drop without items ends at the first check.
void TextDragDropSystem::checkLoads(const TextDropPtr& drop) {
    if (drop->state_ != TextDrop::State::Loading) return;
    for (const auto& item : drop->items_)
        if (item->itemProvider()->pendingLoadCount() > 0) return;
    end(drop);
}

// Whichever of checkLoads and timeOut comes first ends the session, so the delegates hear it once.
// The drop delegate is told before the drag delegate. Pastes are already Ended and return here,
// before the session they lack is used.
void TextDragDropSystem::end(const TextDropPtr& drop) {
    if (drop->state_ != TextDrop::State::Loading) return;
    drop->state_ = TextDrop::State::Ended;
    ns::RunLoop::main().removeEndOfTurnObserver(drop->observer_);
    auto view = drop->view_.lock();
    if (view) {
        if (auto delegate = TextView_DragDrop::textDropDelegate(*view))
            delegate->textDroppableView_dropSessionDidEnd(*view, *drop->session_);
    }
    ns::callOnceAndClear(drop->endDrag_);
}

void TextDragDropSystem::timeOut(const TextDropPtr& drop) {
    if (drop->state_ != TextDrop::State::Loading) return;
    // Items that never loaded: nothing of the drop is inserted.
    drop->timedOut_ = true;
    // The timedOut_ flag is set before this, because a cancelled load may still resolve its item,
    // and itemResolved must then stop instead of inserting the items that did arrive.
    for (const auto& item : drop->items_) item->itemProvider()->cancelLoads();
    end(drop);
    // Since combineAndInsert will no longer run, the self-reference has to be released here.
    drop->held_.reset();
}

}  // namespace ui
