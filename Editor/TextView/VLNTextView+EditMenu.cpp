// The editor's edit menu and hardware keys: while the prediction menu shows
// its suggestions they are the only commands (twenty fixed action slots);
// the writing-direction commands never show; bold, italic and underline
// style the word at the caret when nothing is selected; seven Command keys
// go to the root controller while the editor is first responder.
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

namespace {

const ns::String kPredictionActionPrefix = u"doPredictionMenuAction";
const ns::String kKeyCommandAction = u"keyCommandTextViewExec:";

struct EditorKey {
    const char16_t* input;
    ui::KeyModifierFlags flags;
    const char16_t* title;
};

const EditorKey kEditorKeys[] = {
    {u"d", ui::KeyModifierCommand, u"VLN_KeyShort_Dic"},
    {u"e", ui::KeyModifierCommand, u"VLN_KeyShort_CurrentFind"},
    {u"e", ui::KeyModifierCommand | ui::KeyModifierAlternate, u"VLN_KeyShort_CurrentReplace"},
    {u"f", ui::KeyModifierCommand, u"VLN_KeyShort_FindToolbar"},
    {u"g", ui::KeyModifierCommand, u"VLN_KeyShort_FindNext"},
    {u"t", ui::KeyModifierCommand, u"VLN_KeyShort_ReplaceAndFind"},
    {u"w", ui::KeyModifierCommand, u"VLN_KeyShort_CloseEdit"},
};

bool isWritingDirectionAction(const ns::String& action) {
    return action == u"makeTextWritingDirectionLeftToRight:" || action == u"makeTextWritingDirectionRightToLeft:";
}

}  // namespace

void VLNTextView::registerPredictionMenuActions() {
    for (int slot = 0; slot < cPredictionMenuSlots; ++slot) {
        // The action table lives in this object, so `this` stays good.
        registerAction(ns::stringWithFormat("%@_%d:", kPredictionActionPrefix, slot),
                       [this, slot](const ns::ObjectPtr& sender) { doPredictionMenuAction(slot, sender); });
    }
}

bool VLNTextView::canPerformAction_withSender(const ns::String& action, const ns::ObjectPtr& sender) const {
    if (pCustomMenuTarget) {
        auto menu = VLNEditorServices::dictionary().predictionMenu();
        return menu && pCustomMenuTarget == menu && action.hasPrefix(kPredictionActionPrefix);
    }
    if (isWritingDirectionAction(action)) return false;
    // Markup another app left under the private type is pasted too.
    if (action == u"paste:" && isEditable() && hasMarkdownPasteboard()) return true;
    return ui::TextView::canPerformAction_withSender(action, sender);
}

void VLNTextView::doPredictionMenuAction(ns::Integer slot, const ns::ObjectPtr& sender) {
    VLNEditorServices::dictionary().doPredictionMenuActionWithIndex_andSender(slot, sender);
}

void VLNTextView::select(const ns::ObjectPtr& sender) {
    VLNEditorServices::dictionary().setNaturalMenuChangedSelection();
    ui::TextView::select(sender);
}

void VLNTextView::selectAll(const ns::ObjectPtr& sender) {
    VLNEditorServices::dictionary().setNaturalMenuChangedSelection();
    ui::TextView::selectAll(sender);
}

void VLNTextView::toggleBoldface(const ns::ObjectPtr& sender) { actionRedirect_withSender(u"toggleBoldface:", sender); }

void VLNTextView::toggleItalics(const ns::ObjectPtr& sender) { actionRedirect_withSender(u"toggleItalics:", sender); }

void VLNTextView::toggleUnderline(const ns::ObjectPtr& sender) { actionRedirect_withSender(u"toggleUnderline:", sender); }

void VLNTextView::actionRedirect_withSender(const ns::String& action, const ns::ObjectPtr& sender) {
    (void)sender;
    ns::Range range = selectedRange();
    if (range.length == 0) range = NSString_NYXAdditions::nearestWordRangeAt(text(), range);
    if (range.location != ns::NotFound && range.length > 0) {
        if (action == u"toggleBoldface:") {
            toggleBoldAtRange(range);
        } else if (action == u"toggleItalics:") {
            toggleItalicAtRange(range);
        } else {
            toggleUnderlineAtRange(range);
        }
        if (!VLNEditorServices::accessory().updateROI()) layoutSubviews();
        return;
    }
    // No word near the caret: the platform's action styles what is typed next.
    if (action == u"toggleBoldface:") {
        ui::TextView::toggleBoldface(nullptr);
    } else if (action == u"toggleItalics:") {
        ui::TextView::toggleItalics(nullptr);
    } else {
        ui::TextView::toggleUnderline(nullptr);
    }
}

std::vector<std::shared_ptr<ui::KeyCommand>> VLNTextView::keyCommands() const {
    // The platform's own keys (arrows, return, the edit shortcuts) stay.
    auto commands = ui::TextView::keyCommands();
    auto& shell = VLNEditorServices::appShell();
    if (!isFirstResponder() || !shell.hasRootViewController()) return commands;
    auto bundle = ns::Bundle::mainBundle();
    for (const auto& key : kEditorKeys) {
        const ns::String title = bundle->localizedStringForKey_value_table(key.title, std::nullopt, std::nullopt);
        commands.push_back(
            shell.keyCommandWithInput_modifierFlags_action_discoverabilityTitle(key.input, key.flags, kKeyCommandAction, title));
    }
    return commands;
}
