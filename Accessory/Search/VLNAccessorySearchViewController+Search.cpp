// Searching the text view with the row's pattern, stepping through the hits,
// replacing one hit or all of them in one undo step.
#include "Accessory/Search/VLNAccessorySearchViewController.hpp"

#include "Accessory/Bar/VLNAccessoryEnvironment.hpp"
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"
#include "Accessory/Search/VLNAccessoryReplaceAll.hpp"
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Pasteboard.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

namespace {

using VLNAccessoryPanelTexts::searchText;

// The hit a stepping mode takes, or none.
ns::Range hitForMode(const std::vector<ns::Range>& hits, ns::Integer mode, ns::Range selection) {
    // Picks from hits sorted by position and never wraps round at either end of the text. With
    // hits {2, 3}, {8, 3}, {20, 3} and the middle one selected, previous gives {2, 3} and next
    // gives {20, 3}.
    if (hits.empty()) return ns::Range::none();
    switch (mode) {
    case VLNAccessorySearchViewController::cPreviousTag: {
        ns::Range found = ns::Range::none();
        for (const ns::Range& hit : hits) {
            // Only hits that end at or before the selection's start count, so the search can stop
            // at the first one reaching past it. With {8, 3} selected, {2, 3} ends at 5 and is
            // kept, while {8, 3} ends at 11 and ends the loop.
            if (hit.max() > selection.location) break;
            found = hit;
        }
        return found;
    }
    case VLNAccessorySearchViewController::cNextTag:
        // A hit that starts right at a caret counts as the next one; a selected hit is passed over
        // because the comparison uses the selection's end.
        for (const ns::Range& hit : hits)
            if (hit.location >= selection.max()) return hit;
        return ns::Range::none();
    case VLNAccessorySearchViewController::cFirstTag: return hits.front();
    case VLNAccessorySearchViewController::cLastTag: return hits.back();
    default: return ns::Range::none();
    }
}

}  // namespace

ns::String VLNAccessorySearchViewController::getCurrentSearchPattern() {
    const ns::String text = pSearchField ? pSearchField->text() : ns::String();
    if (VLNAccessorySearchPattern::isGrep(text))
        VLNAccessoryEnvironment::current().reportCategory_action_label_value(u"EDIT", u"EDIT_Search", u"grep", 0);
    return VLNAccessorySearchPattern::patternFor(text, pEntireWord);
}

ns::RegularExpressionOptions VLNAccessorySearchViewController::getCurrentRegularExpressionOptions() const {
    return VLNAccessorySearchPattern::optionsFor({pCaseSensitive, pEntireWord});
}

void VLNAccessorySearchViewController::reportFailure(VLNAccessorySearchFailure failure, ns::Integer offset) {
    // The result is stored before the early return, so a pattern that compiles also clears the
    // failure left by an earlier one.
    pLastFailure = failure;
    pLastFailureOffset = offset;
    if (failure == VLNAccessorySearchFailure::None) return;
    ns::Log("Search pattern '%@' failed: %@", pSearchField ? pSearchField->text() : ns::String(),
            VLNAccessorySearchPattern::describe(failure, offset));
    // A pattern that takes too long is as unusable as one that does not compile.
    NYXAlertView::showSimpleWithTitle_message_withCompletion(searchText(u"VLN_Search_InvalidPatternTitle"),
                                                             searchText(u"VLN_Search_InvalidPatternMsg"), nullptr);
}

std::shared_ptr<ns::RegularExpression> VLNAccessorySearchViewController::getCurrentGrep() {
    const ns::String text = pSearchField ? pSearchField->text() : ns::String();
    if (VLNAccessorySearchPattern::isGrep(text))
        VLNAccessoryEnvironment::current().reportCategory_action_label_value(u"EDIT", u"EDIT_Search", u"grep", 0);
    auto compiled = VLNAccessorySearchPattern::compile(text, {pCaseSensitive, pEntireWord});
    reportFailure(compiled.failure, compiled.offset);
    return compiled.expression;
}

// An empty list means the search ran, or had nothing to look for, without a hit. No value means it
// could not run: there is no text view, the pattern did not compile, or matching failed. Pattern
// failures have already been shown to the user by then, so callers just return.
std::optional<std::vector<ns::Range>> VLNAccessorySearchViewController::currentHits() {
    pLastFailure = VLNAccessorySearchFailure::None;
    // An empty field searches for nothing (its pattern would hit everywhere).
    if (!pSearchField || pSearchField->text().length() == 0) return std::vector<ns::Range>{};
    // Compiling comes before the text view is tested, so a bad pattern is reported even when there
    // is no text to search.
    auto expression = getCurrentGrep();
    if (!expression || !pTextView) return std::nullopt;
    auto found = VLNAccessorySearchPattern::hits(*expression, pTextView->text(), pEntireWord);
    if (found.failure != VLNAccessorySearchFailure::None) {
        reportFailure(found.failure, 0);
        return std::nullopt;
    }
    // The list is a member of a local object, which a plain return would copy; the move spares
    // that for long hit lists.
    return std::move(found.ranges);
}

void VLNAccessorySearchViewController::noFurtherHit() {
    ns::Log("Beep!");
    if (auto bar = pBar.lock()) bar->beep();
    if (!pTextView) return;
    const ns::Range selection = pTextView->selectedRange();
    // VLNTextViewHighlightTypeRangeEnds for a selection, …Cursor for a caret.
    const ns::UInteger type = selection.length > 0 ? 2 : 1;
    pTextView->showHighlight_withColor_atRange_clear_fadeOut(type, ui::Color::colorWithRed_green_blue_alpha(1, 0.5, 0, 1),
                                                             selection, true, true);
}

void VLNAccessorySearchViewController::triggerSearch(const ns::ObjectPtr& sender) {
    auto item = std::dynamic_pointer_cast<ui::BarButtonItem>(sender);
    // Callers without a button, such as the Return key or replace-and-find, pass null and step to
    // the next hit.
    triggerSearchWithMode(item ? item->tag() : cNextTag);
}

// Returns the number of hits in the whole text, whichever hit was taken. Zero also stands for an
// empty field, an empty text or a failed pattern; pLastFailure tells a failure apart from the
// rest.
ns::UInteger VLNAccessorySearchViewController::triggerSearchWithMode(ns::Integer mode) {
    pLastFailure = VLNAccessorySearchFailure::None;
    if (!pTextView || !pSearchField || pSearchField->text().length() == 0 || pTextView->text().length() == 0) {
        noFurtherHit();
        return 0;
    }
    if (mode > 0) pTextView->becomeFirstResponder();
    auto hits = currentHits();
    if (!hits) return 0;
    const auto count = static_cast<ns::UInteger>(hits->size());
    // Counting stops here, before the selection is read or moved.
    if (mode == cCountOnly) return count;
    const ns::Range selection = pTextView->selectedRange();
    const ns::Range hit = hitForMode(*hits, mode, selection);
    // First and last can land on the hit that is already selected. Nothing would move then, so it
    // is signalled like a missing hit, though the count is still returned.
    if (hit.isNotFound() || hit == selection) noFurtherHit();
    else pTextView->setSelectedRangeSmart_focusOn(hit, 0);
    return count;
}

// ---- replacing -----------------------------------------------------------------------------------

ns::String VLNAccessorySearchViewController::getReplaceString() const {
    // With one field the replacement comes from the pasteboard, and a pasteboard without text
    // gives an empty replacement, which deletes the hit. The line after relies on pReplaceField
    // being set whenever this test is false.
    if (isOneFieldVersion()) return ui::Pasteboard::generalPasteboard()->string().value_or(ns::String());
    return pReplaceField->text();
}

ns::String VLNAccessorySearchViewController::getReplaceStringShort() const {
    const ns::String replacement = getReplaceString();
    // Two limits are at work: a text is cut only when it is longer than cLongReplacementLength,
    // and then down to cShortReplacementLength plus the ellipsis. A text of exactly the long limit
    // is shown whole.
    if (replacement.length() <= cLongReplacementLength) return replacement;
    return ns::stringWithFormat("%@…", replacement.substringToIndex(cShortReplacementLength));
}

void VLNAccessorySearchViewController::triggerReplace(const ns::ObjectPtr& sender) {
    auto item = std::dynamic_pointer_cast<ui::BarButtonItem>(sender);
    triggerReplaceWithMode(item ? item->tag() : cReplaceTag);
}

void VLNAccessorySearchViewController::triggerReplaceWithMode(ns::Integer mode) {
    if (!pTextView) return;
    if (mode == cReplaceAllTag) {
        const ns::UInteger hits = countHits();
        // A failed pattern also counts as no hits, but has already raised its own alert; leaving
        // here avoids a second, misleading one.
        if (pLastFailure != VLNAccessorySearchFailure::None) return;
        if (hits == 0) {
            NYXAlertView::showSimpleWithTitle_message_withCompletion(searchText(u"VLN_Search_ButtonReplaceAll"),
                                                                     searchText(u"VLN_Search_ReplaceAllNoHits"), nullptr);
            return;
        }
        if (!pTextView->isFirstResponder()) pTextView->becomeFirstResponder();
        auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
            searchText(u"VLN_Search_ButtonReplaceAll"),
            ns::stringWithFormat(searchText(u"VLN_Search_ReplaceAllMessage"), static_cast<unsigned long>(hits),
                                 getReplaceStringShort()),
            searchText(u"VLN_Dialog_Cancel"), {searchText(u"VLN_Dialog_Yes")});
        // The alert holds only a weak pointer, so an open question does not keep the controller
        // alive. Just index 1 starts the replacement, and any other answer leaves the text as it
        // is.
        std::weak_ptr<VLNAccessorySearchViewController> weak = self();
        alert->showWithCompletion([weak, hits](ns::Object&, ns::Integer index) {
            auto me = weak.lock();
            if (me && index == 1) me->replaceAll(hits);
        });
        return;
    }
    if (mode != cReplaceTag && mode != cReplaceFindTag) return;
    // The selection is read once, before anything is replaced, because its old length also decides
    // what follows. With a selection, cReplaceTag replaces and stops, while cReplaceFindTag
    // replaces and steps on. With a bare caret there is nothing to replace, so both just step to
    // the next hit.
    const ns::Range selection = pTextView->selectedRange();
    if (selection.isNotFound()) return;
    if (selection.length > 0) replaceAndTrim();
    if (mode == cReplaceTag && selection.length > 0) return;
    triggerSearch(nullptr);
}

// A large job passes through here twice. The first call stores the hits, opens the massive undo
// and schedules the second; that one finds the massive undo in progress, skips this branch and
// does the work. Handing the count along spares the second call another count.
void VLNAccessorySearchViewController::replaceAll(std::optional<ns::UInteger> hits) {
    if (!pTextView) return;
    const ns::String message = ns::stringWithFormat("%@ ...", searchText(u"VLN_Search_ButtonReplaceAll"));
    const ns::UInteger count = hits ? *hits : countHits();
    if (count == 0) return;
    if (count > cMassiveReplaceCount && !pTextView->isMassiveUndoInProgress()) {
        // The hits as confirmed; the deferred run checks that the text is
        // still the one they were found in.
        auto found = currentHits();
        // Leaving here is harmless because the massive undo has not been opened yet.
        if (!found) return;
        replaceAllText_ = pTextView->text();
        replaceAllHits_ = std::move(*found);
        pTextView->beginMassiveUndo(message);
        std::weak_ptr<VLNAccessorySearchViewController> weak = self();
        ns::RunLoop::main().performAfterDelay(self(), u"replaceAll:", ns::Id(static_cast<ns::Integer>(count)),
                                              cMassiveReplaceDelay, [weak, count] {
                                                  if (auto me = weak.lock()) me->replaceAll(count);
                                              });
        return;
    }
    replaceAllNow();
    // This runs even when replaceAllNow changed nothing, so the massive undo opened by the first
    // call is closed again.
    if (pTextView->isMassiveUndoInProgress()) pTextView->endMassiveUndo(message);
}

ns::UInteger VLNAccessorySearchViewController::replaceAllNow() {
    if (!pTextView) return 0;
    std::vector<ns::Range> hits;
    // Ranges are valid only for the text they were found in, so the stored hits are used only if
    // the whole text is still equal; otherwise the search runs again.
    if (replaceAllText_ && *replaceAllText_ == pTextView->text()) {
        hits = std::move(replaceAllHits_);
    } else {
        // No confirmed hits, or the text changed while the display came up.
        auto found = currentHits();
        if (!found) {
            replaceAllText_.reset();
            return 0;
        }
        hits = std::move(*found);
    }
    replaceAllText_.reset();
    // A moved-from vector may hold anything, so it is emptied explicitly. Together with the reset
    // above, this makes the confirmed hits good for one run only.
    replaceAllHits_.clear();
    if (hits.empty()) return 0;
    const ns::Locale locale(VLNEditorServices::dictionary().getCurrentLanguage());
    auto storage = pTextView->textStorage();
    // A search that ignores case adapts each replacement to its hit, so "dog" put in place of
    // "Cat" becomes "Dog". A case-sensitive search passes null and inserts the replacement exactly
    // as typed.
    const auto plan = VLNAccessoryReplaceAll::plan(storage->string(), hits, getReplaceString(), pCaseSensitive ? nullptr : &locale);
    // The pieces refer to ranges of the old text, so they must be built from the storage before it
    // is changed.
    const ns::AttributedString replacement = VLNAccessoryReplaceAll::build(plan, *storage);
    auto undo = pTextView->undoManager();
    // All hits go in as one replacement inside one group, so a single undo brings the old text
    // back.
    undo->beginUndoGrouping();
    pTextView->replaceRange_withAttributedString_moveCursor(plan.range, replacement, VLNTextViewCursorMoveKeepSelection);
    undo->endUndoGrouping();
    return static_cast<ns::UInteger>(hits.size());
}

void VLNAccessorySearchViewController::replaceAndTrim() {
    if (pTextView) replaceAndTrimAt_moveCursor(pTextView->selectedRange(), VLNTextViewCursorMoveBehindInsertion);
}

ns::Integer VLNAccessorySearchViewController::replaceAndTrimAt_moveCursor(ns::Range range, ns::UInteger moveCursor) {
    if (!pTextView) return 0;
    const ns::String replacement = getReplaceString();
    if (replacement.length() > 0) {
        pTextView->replaceRange_withString_moveCursor_keepCapitalization(range, replacement, moveCursor, !pCaseSensitive);
        // The result is the change in length: "horse" in place of "cat" gives 5 - 3 = 2.
        return replacement.length() - range.length;
    }
    pTextView->replaceRange_withAttributedString_moveCursor(range, ns::AttributedString(ns::String()), moveCursor);
    // The deletion leaves no doubled blank and no blank at a line's start.
    const ns::Integer start = range.location > 0 ? range.location - 1 : 0;
    // The two characters around the cut are read from the text after the deletion. Taking "cat" at
    // {2, 3} out of "a cat sat" leaves "a  sat"; start is 1, the pair is two blanks and becomes
    // one. After a line break, "x\ncat sat" becomes "x\nsat". At location 0 there is no character
    // before the cut, so the pair is the first two of the text; a text shorter than two characters
    // past start is left alone.
    const ns::String text = pTextView->text();
    if (text.length() >= start + 2) {
        const ns::String pair = text.substringWithRange({start, 2});
        if (pair == u"  ") pTextView->replaceRange_withString_moveCursor({start, 2}, u" ", moveCursor);
        else if (pair == u"\n ") pTextView->replaceRange_withString_moveCursor({start, 2}, u"\n", moveCursor);
    }
    return -range.length;
}

void VLNAccessorySearchViewController::buttonAction(const ns::ObjectPtr& button) {
    auto item = std::dynamic_pointer_cast<ui::BarButtonItem>(button);
    if (!item) return;
    const ns::Integer tag = item->tag();
    // Both tests rely on the order of the tag values: the stepping tags must lie between
    // cPreviousTag and cLastTag, the replacing ones between cReplaceTag and cReplaceAllTag. A new
    // button's tag has to respect these ranges.
    if (tag >= cPreviousTag && tag <= cLastTag) triggerSearch(button);
    else if (tag >= cReplaceTag && tag <= cReplaceAllTag) triggerReplace(button);
    VLNAccessoryEnvironment::current().reportCategory_action_label_value(u"EDIT", u"EDIT_Search",
                                                                        ns::stringWithFormat("%ld", tag), 0);
}
