// The editor as its own paste delegate: each dropped item is loaded, the
// insertion procedure is taken from the setting or asked once per drop with
// the drop dialog, markup and styled text are converted to the editor's
// styles, separators are chosen from the characters around the drop point,
// and a move within the view marks its source for removal. A plain paste
// takes the first item as it is.
#include "Editor/TextView/VLNTextView.hpp"
#include "Editor/TextView/VLNTextViewDropState.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Device.hpp"
#include "Toolkit/Alerts/NYXAlertController.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

#include <cstdlib>

const ns::String VLNTextView::cSettingTextDrop = u"VLN_Settings_TextDrop";

namespace {

// Only the leading number counts: atoi stops at the first dot, so "13.4" gives 13.
bool isSystemVersion13OrLater() { return std::atoi(ui::Device::systemVersion().UTF8String().c_str()) >= 13; }

// The separators of a procedure: between items, and at the edges of the drop.
struct Separators {
    ns::String between;
    ns::String edge;
};

// Procedure 0 falls to the default: items stand on lines of their own, while the drop's edges get
// a space. Procedures 2 and 3 use one and two newlines in both places.
Separators separatorsFor(ns::UInteger procedure) {
    switch (procedure) {
    case 2: return {u"\n", u"\n"};
    case 3: return {u"\n\n", u"\n\n"};
    default: return {u"\n", u" "};
    }
}

// Index of the dialog's buttons (Cancel first) to the procedure.
ns::UInteger procedureForDialogButton(ns::Integer index) {
    switch (index) {
    case 1: return 0;
    case 2: return 2;
    case 3: return 3;
    default: return VLNTextView::cDropProcedureCancelled;
    }
}

}  // namespace

// ---- loading each item ------------------------------------------------------------------------------------

void VLNTextView::textPasteConfigurationSupporting_transformPasteItem(ui::TextView&, const ui::TextPasteItemPtr& item) {
    // Runs for each item and clears pDropWithDialog each time; textPasteGetProcedureWithCompletion
    // sets it again when the setting is to ask.
    pDropWithDialog = false;
    // Entering with a drop session sets pDropFlyingAbove, and its exit or end clears it, so an
    // item that comes without it belongs to a plain paste.
    pDropIsTextPaste = !pDropFlyingAbove;
    if (pDropIsTextPaste) {
        pDropProcedureID = 0;
        item->setDefaultResult();
        pDropIsContentEvaluated = true;
        return;
    }
    // Loading may finish after the view is gone, so the handlers hold it weakly and still give the
    // item a result.
    std::weak_ptr<VLNTextView> weak = self();
    auto provider = item->itemProvider();
    // No content: the item gives nothing, the others still drop.
    auto nothing = [weak, item] {
        // The flag is changed on the main thread, and before the result, because
        // textDroppableView_dropSessionDidEnd reads it to tell whether an item is still waiting.
        ns::dispatchMainSync([weak, item] {
            if (auto me = weak.lock()) me->pDropIsContentEvaluated = true;
            item->setNoResult();
        });
    };
    // The second choice, used when the provider has no styled text or when loading that text
    // yields nothing.
    auto loadString = [weak, item, provider, nothing] {
        if (!provider || !provider->canLoadObjectOfClass(ui::ItemProviderObjectClass::String)) {
            nothing();
            return;
        }
        provider->loadObjectOfClass_completionHandler(
            ui::ItemProviderObjectClass::String,
            [weak, item, nothing](const std::optional<ui::ItemProviderObject>& object, const ns::ErrorPtr&) {
                auto me = weak.lock();
                if (me && object && object->string) me->textPaste_forItem(*object, item);
                else nothing();
            });
    };
    // Styled text is tried first, since the plain string would lose the source's formatting.
    if (!provider || !provider->canLoadObjectOfClass(ui::ItemProviderObjectClass::AttributedString)) {
        loadString();
        return;
    }
    provider->loadObjectOfClass_completionHandler(
        ui::ItemProviderObjectClass::AttributedString,
        [weak, item, loadString](const std::optional<ui::ItemProviderObject>& object, const ns::ErrorPtr&) {
            auto me = weak.lock();
            if (me && object && object->attributedString) me->textPaste_forItem(*object, item);
            else loadString();
        });
}

void VLNTextView::textPaste_forItem(const ui::ItemProviderObject& content, const ui::TextPasteItemPtr& item) {
    // The loader's thread waits while the main thread finds the procedure;
    // a dialog's answer comes later, on the main thread.
    std::weak_ptr<VLNTextView> weak = self();
    ns::dispatchMainSync([weak, content, item] {
        auto me = weak.lock();
        if (!me) {
            item->setNoResult();
            return;
        }
        me->textPasteGetProcedureWithCompletion([weak, content, item](ns::UInteger procedure) {
            if (auto view = weak.lock()) view->evaluateDroppedContent(content, item, procedure);
            else item->setNoResult();
        });
    });
}

// Calls the completion at once when the setting or an earlier answer decides, and otherwise keeps
// it in procedureWaiters until the dialog is answered. Code after a call must therefore not count
// on the item having its result.
void VLNTextView::textPasteGetProcedureWithCompletion(ns::Block<void(ns::UInteger)> completion) {
    ns::Id stored = ns::UserDefaults::standardUserDefaults()->objectForKey(cSettingTextDrop);
    if (stored.isNil()) {
        completion(0);
        return;
    }
    const ns::Integer value = stored.integerValue();
    if (value != cDropProcedureAsk || !dropState_) {
        completion(static_cast<ns::UInteger>(value));
        return;
    }
    // Set even if the answer is already known. It makes shouldAnimateFixForiOS13 schedule the
    // reopening of the keyboard, which the session's end leaves out while this flag is set.
    pDropWithDialog = true;
    // One question per drop: every item of it takes the same answer.
    if (dropState_->answeredProcedure) {
        completion(*dropState_->answeredProcedure);
        return;
    }
    // Queued before the check for an open dialog, so a second item joins the question already
    // asked instead of opening another dialog.
    dropState_->procedureWaiters.push_back(std::move(completion));
    if (dropState_->dialogShown()) return;
    auto dialog = NYXAlertController::initWithTitle_message_cancelButton_destructiveButton_otherButtons(
        ns::LocalizedString(u"VLN_TextDrop_Title"), ns::LocalizedString(u"VLN_TextDrop_Message"),
        ns::LocalizedString(u"VLN_Dialog_Cancel"), std::nullopt,
        {ns::LocalizedString(u"VLN_TextDrop_ButtonExact"), ns::LocalizedString(u"VLN_TextDrop_ButtonNewLine"),
         ns::LocalizedString(u"VLN_TextDrop_ButtonNewPara")});
    dropState_->asking = true;
    std::weak_ptr<VLNTextViewDropState> state = dropState_;
    // The number is captured with the question: if another drop has become current by the time a
    // button is pressed, the answer is ignored.
    const std::uint64_t drop = dropState_->currentDrop();
    dialog->showWithCompletion([state, drop](ns::Object&, ns::Integer index) {
        auto alive = state.lock();
        if (alive && alive->currentDrop() == drop) alive->answer(procedureForDialogButton(index));
    });
}

// Converts first and settles the item last. Content that is too large or missing leaves both
// styled and plain empty and so ends in setNoResult.
void VLNTextView::evaluateDroppedContent(const ui::ItemProviderObject& content, const ui::TextPasteItemPtr& item,
                                         ns::UInteger procedure) {
    pDropProcedureID = procedure;
    ns::Dictionary attributes;
    if (auto font = getBaseFont()) attributes[ns::FontAttributeName] = font;
    auto readMarkup = [&](const ns::String& markup) -> ns::AttributedString {
        return NSString_NYXAdditions::markdownToStyledTextWithAttributes(
            NSString_NYXAdditions::removeZVMarkdownTag(markup).value_or(markup), attributes);
    };
    std::optional<ns::AttributedString> styled;
    std::optional<ns::String> plain;
    // Counted in characters of the string, with the styled form preferred, as in the branches
    // below.
    const ns::Integer length = content.attributedString ? content.attributedString->length()
                                                        : (content.string ? content.string->length() : 0);
    if (length > cLargestPaste) {
        // As with pastes: more text than the editor takes at once.
        ns::Log(u"Drop refused: %ld characters are more than the editor takes", static_cast<long>(length));
    } else if (content.attributedString) {
        const ns::String& string = content.attributedString->string();
        // A tag in the string means the text is markup: it is read anew and the attributes it came
        // with are dropped.
        if (NSString_NYXAdditions::isZVMarkdownByTag(string)) styled = readMarkup(string);
        else styled = cleanupAttributedStringForZV(*content.attributedString);
    } else if (content.string) {
        if (NSString_NYXAdditions::isZVMarkdownByTag(*content.string)) styled = readMarkup(*content.string);
        else plain = *content.string;
    }
    // Cancelling wins over any converted content, so this test has to stay first.
    if (procedure == cDropProcedureCancelled) item->setNoResult();
    else if (styled) item->setAttributedStringResult(correctViewColor(*styled));
    else if (plain) item->setStringResult(*plain);
    else item->setNoResult();
    pDropIsContentEvaluated = true;
}

// ---- joining the items ------------------------------------------------------------------------------------

ns::AttributedString VLNTextView::textPasteConfigurationSupporting_combineItemAttributedStrings_forRange(
    ui::TextView&, const std::vector<ns::AttributedString>& strings, const ui::TextRangePtr& range) {
    // These exits come before pDragRange and expectedInsertion are touched, so a cancelled drop
    // leaves both as they were.
    if (strings.empty()) return ns::AttributedString();
    if (pDropIsTextPaste) return strings.front();
    if (pDropProcedureID == cDropProcedureCancelled) return ns::AttributedString();

    // The text before the insertion; b, l and d, and the source range below, all refer to it.
    const ns::String text = textStorage()->string();
    const ns::Range target = rangeFromUITextRange(range);
    const ns::Integer b = target.location, l = target.length, d = text.length();
    const Separators separators = separatorsFor(pDropProcedureID);
    const bool spaceEdge = separators.edge == ns::String(u" ");

    ns::MutableAttributedString combined(strings.front());
    // With procedure 3, the items "A" and "B" become "A\n\nB"; the edges are added afterwards
    // around the whole.
    for (std::size_t i = 1; i < strings.size(); ++i) {
        combined.appendAttributedString(ns::AttributedString(separators.between));
        combined.appendAttributedString(strings[i]);
    }

    // Before the drop point.
    if (b > 0 && d > 0) {
        // Two characters are enough to recognise an empty line; with b = 1 there is only one to
        // take.
        const ns::Integer take = std::min<ns::Integer>(b, 2);
        const ns::String before = text.substringWithRange({b - take, take});
        // Only the missing part of the edge is added. After "abc\n", procedure 3 adds one newline
        // and procedure 2 none; after "abc " procedure 0 adds nothing, but procedure 2 still adds
        // its newline. An empty line needs nothing in any procedure.
        if (before.hasSuffix(u"\n\n")) {
        } else if (before.hasSuffix(u"\n")) {
            if (pDropProcedureID == 3) combined.insertAttributedString_atIndex(ns::AttributedString(u"\n"), 0);
        } else if (!(before.hasSuffix(u" ") && spaceEdge)) {
            combined.insertAttributedString_atIndex(ns::AttributedString(separators.edge), 0);
        }
    }

    // After it.
    pDropFixForIOS13 = false;
    // The same choice, mirrored for the text behind the replaced range. At the end of the text
    // left is 0 and after is empty, which takes the full edge.
    if (b + l <= d) {
        const ns::Integer left = d - (b + l);
        const ns::String after = text.substringWithRange({b + l, std::min<ns::Integer>(left, 2)});
        if (after.hasPrefix(u"\n\n")) {
        } else if (after.hasPrefix(u"\n")) {
            if (pDropProcedureID == 3) combined.appendAttributedString(ns::AttributedString(u"\n"));
        } else if (!(after.hasPrefix(u" ") && spaceEdge)) {
            // Before a sentence separator such as a full stop no edge is added. From system 13 on,
            // the flag instead asks for the SpaceFix step, which deletes a space found directly
            // behind the insertion.
            if (after.length() == 0 ||
                !NSString_NYXAdditions::sentenceSeparatorSet().characterIsMember(after.characterAtIndex(0)))
                combined.appendAttributedString(ns::AttributedString(separators.edge));
            else if (isSystemVersion13OrLater())
                pDropFixForIOS13 = true;
        }
    }

    // A move within the view: the source's range after the insertion, with
    // the space that would otherwise be left doubled.
    if (pDropViewSameAsDrag) {
        // A reference, so the changes land in pDragRange, which shouldAnimateFixForiOS13 hands to
        // the RemoveSource step. This must follow the edges, because the shift needs the final
        // length of combined.
        ns::Range& source = pDragRange;
        const ns::Integer sourceEnd = source.location + source.length;
        auto whitespace = ns::CharacterSet::whitespaceCharacterSet();
        const bool spaceAfter = sourceEnd < d && whitespace.characterIsMember(text.characterAtIndex(sourceEnd));
        const bool spaceBeforeFullStop = source.location > 0 && whitespace.characterIsMember(text.characterAtIndex(source.location - 1)) &&
                                         sourceEnd < d &&
                                         NSString_NYXAdditions::sentenceSeparatorSet().characterIsMember(text.characterAtIndex(sourceEnd));
        // In "one two three" the source "two" is {4, 3} and grows to {4, 4}, leaving "one three".
        // In "go now." the source "now" is {3, 3} and becomes {2, 4}, leaving "go.".
        auto grow = [&] {
            if (spaceAfter) source.length += 1;
            if (spaceBeforeFullStop) {
                source.location -= 1;
                source.length += 1;
            }
        };
        // Dropped ahead of the source, the insertion pushes it back: with b = 2 and five
        // characters inserted, {10, 4} becomes {15, 4} before it grows.
        if (b + l < source.location) {
            source.location += combined.length();
            // Both ends of the source count as inside: for {10, 4} that is a drop point from 10 to
            // 14. At 12 with five characters inserted, the range to remove becomes {12, 5}.
            grow();
        } else if (b <= sourceEnd) {
            // Dropped inside its own source: the copy goes again, the text stays.
            source = {b, combined.length()};
        } else {
            // The insertion lies behind the source, whose location therefore stays valid.
            grow();
        }
    }

    // Must be set before shouldAnimateFixForiOS13 runs, because scheduleDropStep passes it to
    // addStep together with the step's range.
    if (dropState_) dropState_->expectedInsertion = {b, combined.length()};
    // From system 13 on, the follow-up steps are scheduled here, while the space flag just chosen
    // still holds; the returned animation choice is not needed.
    if (isSystemVersion13OrLater()) shouldAnimateFixForiOS13({b, combined.length()});
    return combined;
}

bool VLNTextView::textPasteConfigurationSupporting_shouldAnimatePasteOfAttributedString_toRange(ui::TextView&,
                                                                                             const ns::AttributedString& text,
                                                                                             const ui::TextRangePtr& range) {
    // Cleared so that no SpaceFix step is asked for from here; from system 13 on, the joining
    // above has already asked for it.
    pDropFixForIOS13 = false;
    const ns::Range target = rangeFromUITextRange(range);
    // Earlier systems schedule their steps from this call, so the expected insertion is taken from
    // the text and range given here.
    if (dropState_ && !isSystemVersion13OrLater()) dropState_->expectedInsertion = {target.location, text.length()};
    return shouldAnimateFixForiOS13({target.location, text.length()});
}
