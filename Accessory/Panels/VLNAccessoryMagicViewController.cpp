// The magic panel: its buttons, forward delete, delete to the next stop and
// quick share.
#include "Accessory/Panels/VLNAccessoryMagicViewController.hpp"

#include "Accessory/Bar/VLNAccessoryEnvironment.hpp"
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Services/Controllers/ActivityViewController.hpp"
#include "Platform/UI/Button.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

#include <algorithm>

namespace charRows = VLNAccessoryCharacterRows;

namespace {

// VLNTextViewHighlightTypeCursor
constexpr ns::UInteger kHighlightCursor = 1;
// Four buttons across and three rows down give a panel of 240 by 132.
constexpr double kButtonWidth = 60;
constexpr double kButtonHeight = 44;

// The buttons row by row, with their titles.
const std::vector<std::vector<std::pair<ns::Integer, const char16_t*>>>& buttonRows() {
    using M = VLNAccessoryMagicViewController;
    // The tags are the cases of buttonActionMagicView, so a new button needs a case there.
    // loadView sizes the panel for four buttons a row; a fifth would lie outside it.
    static const std::vector<std::vector<std::pair<ns::Integer, const char16_t*>>> layout = {
        {{M::cTabTag, u"\u21E5"}, {M::cUndoTag, u"\u21B6"}, {M::cRedoTag, u"\u21B7"}, {M::cForwardDeleteTag, u"\u2326"}},
        {{M::cCaseTag, u"Aa"}, {M::cCheckboxTag, u"\u25FB"}, {M::cDeleteToStopTag, u"\u21A6"}, {M::cQuickShareTag, u"\u2934"}},
        {{M::cSpeechTag, u"\u266B"}, {M::cSpecialCharsTag, u"\u2605"}, {M::cAccentsTag, u"\u00E9"}, {M::cBracketsTag, u"\u201E\u201C"}},
    };
    return layout;
}

// The stop families: a character of one of them stops at the first
// character of its family.
const std::vector<ns::CharacterSet>& stopFamilies() {
    // The newline in each family matters when it is the character before the caret. At the start
    // of a line it belongs to all four families, so the nearest full stop, quotation mark,
    // apostrophe or dash on that line becomes the stop. It is not found as a stop itself, since
    // the searched range ends before the line break.
    static const std::vector<ns::CharacterSet> families = {
        ns::CharacterSet::characterSetWithCharactersInString(u".\u2026\n"),
        ns::CharacterSet::characterSetWithCharactersInString(u"\"\u201D\u201E\u201C\u00AB\u00BB\n"),
        ns::CharacterSet::characterSetWithCharactersInString(u"'\u2018\u2019\n"),
        ns::CharacterSet::characterSetWithCharactersInString(u"-\u2013\n"),
    };
    return families;
}

}  // namespace

const ns::String& VLNAccessoryMagicViewController::shareExtensionIdentifier() {
    static const ns::String identifier(u"org.velmora.pindle.VLN.ShareExtension");
    return identifier;
}

const ns::String& VLNAccessoryMagicViewController::checkbox() {
    // A white square, the variation selector that asks for its emoji form, and a space: three
    // UTF-16 units, so the caret moves by three when the box is inserted.
    static const ns::String box(u"\u25FB\uFE0F ");
    return box;
}

VLNAccessoryMagicViewController::VLNAccessoryMagicViewController()
    : VLNAccessoryChildViewController(u"VLNAccessoryMagicView", u"EDIT_Magic") {}

VLNAccessoryMagicViewController::~VLNAccessoryMagicViewController() {
    // The notification centre holds the blocks registered in viewDidLoad until their tokens are
    // removed.
    for (auto& token : observers_) ns::NotificationCenter::defaultCenter().removeObserver(token);
}

void VLNAccessoryMagicViewController::loadView() {
    // The interface: three toolbar rows with four buttons each.
    const auto& layout = buttonRows();
    auto root = std::make_shared<ui::View>(ui::MakeRect(0, 0, 4 * kButtonWidth, static_cast<double>(layout.size()) * kButtonHeight));
    setView(root);
    // The buttons belong to the view and the view to the panel, so a strong pointer in their
    // handlers would form a cycle that keeps the panel alive.
    std::weak_ptr<VLNAccessoryMagicViewController> weak =
        std::static_pointer_cast<VLNAccessoryMagicViewController>(shared_from_this());
    pToolbars.clear();
    for (size_t row = 0; row < layout.size(); ++row) {
        const double y = static_cast<double>(row) * kButtonHeight;
        auto toolbar = std::make_shared<ui::Toolbar>(ui::MakeRect(0, y, root->frame().width(), kButtonHeight));
        root->addSubview(toolbar);
        pToolbars.push_back(toolbar);
        for (size_t column = 0; column < layout[row].size(); ++column) {
            const auto& [tag, title] = layout[row][column];
            auto button = ui::Button::buttonWithType(ui::ButtonType::System);
            // Toolbars and buttons are both children of the root, so a button needs the row's
            // offset itself: row 1, column 2 lies at x = 120, y = 44. Being added after its
            // toolbar, it is drawn above it.
            button->setFrame(ui::MakeRect(static_cast<double>(column) * kButtonWidth, y, kButtonWidth, kButtonHeight));
            button->setTag(tag);
            button->setTitle_forState(ns::String(title), ui::ControlStateNormal);
            // Forward delete repeats while held and gets no tap handler; its presses are handled
            // in accButtonRepeatDo.
            if (tag == cForwardDeleteTag) {
                wireRepeatingButton(button);
            } else {
                button->addHandler_forControlEvents(
                    [weak](ui::Control& sender) {
                        if (auto self = weak.lock()) self->buttonActionMagicView(sender.tag());
                    },
                    ui::ControlEventTouchUpInside);
            }
            // These two are kept because updateUndoButtons has to switch and tint them later.
            if (tag == cUndoTag) pUndoButton = button;
            if (tag == cRedoTag) pRedoButton = button;
            root->addSubview(button);
        }
    }
}

void VLNAccessoryMagicViewController::viewDidLoad() {
    VLNAccessoryChildViewController::viewDidLoad();
    std::weak_ptr<VLNAccessoryMagicViewController> weak =
        std::static_pointer_cast<VLNAccessoryMagicViewController>(shared_from_this());
    // Undo and redo can also be triggered outside this panel, so the buttons follow the
    // notifications and not just their own taps. No sender is given, so other undo managers are
    // heard too; that costs a refresh, as updateUndoButtons asks the current text view's manager.
    for (const auto& name : {ns::NSUndoManagerDidUndoChangeNotification, ns::NSUndoManagerDidRedoChangeNotification})
        observers_.push_back(ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            name, {}, [weak](const ns::Notification&) {
                if (auto self = weak.lock()) self->updateUndoButtons();
            }));
}

void VLNAccessoryMagicViewController::textViewDidChangeSelection(VLNTextView&) {
    // pROI is the range that case toggle and quick share work on, so it has to follow the
    // selection.
    updateROI();
    updateUndoButtons();
}

void VLNAccessoryMagicViewController::updateUndoButtons() {
    // Called for its effect: the two button pointers are set when the view is loaded.
    view();
    auto textView = pTextView();
    // Without a text view or an undo manager both buttons are switched off.
    auto undo = textView ? textView->undoManager() : nullptr;
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    const std::pair<std::shared_ptr<ui::Button>, bool> buttons[] = {{pUndoButton, undo && undo->canUndo()},
                                                                     {pRedoButton, undo && undo->canRedo()}};
    for (const auto& [button, enabled] : buttons) {
        if (!button) continue;
        button->setEnabled(enabled);
        // The tint is set along with the enabled state so that the two agree; without a theme the
        // colour stays as it was.
        if (theme) button->setTintColor(enabled ? theme->pBarButtonItemEnabledTintColor() : theme->pBarButtonItemDisabledTintColor());
    }    if (auto bar = pAccessoryViewController()) bar->updateQuickControlUndoButton();
}

// ---- buttons ---------------------------------------------------------------------------------

void VLNAccessoryMagicViewController::buttonActionMagicView(ns::Integer tag) {
    // The bar may replace this panel's popover: keep the panel while it does.
    auto keep = shared_from_this();
    auto textView = pTextView();
    auto bar = pAccessoryViewController();
    // Without a text view no button does anything, not even those that open other panels, and
    // nothing is counted.
    if (!textView) return;
    switch (tag) {
        case cSpeechTag:
            if (bar) bar->openSpeechView();
            break;
        case cTabTag:
            // A selection is replaced by the tab. pROI is refreshed afterwards because it was
            // worked out for the text before the change.
            textView->replaceRange_withString_moveCursor(textView->selectedRange(), u"\t", VLNTextViewCursorMoveBehindInsertion);
            updateROI();
            break;
        case cUndoTag:
            // Asked again here because this method can be called with a tag directly, whatever
            // state the button shows.
            if (textView->undoManager()->canUndo()) textView->undoManager()->undo();
            updateROI();
            break;
        case cRedoTag:
            if (textView->undoManager()->canRedo()) textView->undoManager()->redo();
            updateROI();
            break;
        case cForwardDeleteTag:
            // forwardDelete refreshes pROI itself.
            forwardDelete();
            break;
        case cCaseTag:
            // Works on pROI and not on the selection, so it can act with a bare caret as long as a
            // range was found.
            if (!pROI.isNotFound()) textView->toggleCaseAtRange(pROI);
            updateROI();
            break;
        case cSpecialCharsTag:
            if (bar) bar->openSpecialCharsView();
            break;
        case cAccentsTag:
            if (bar) bar->openEUCView();
            break;
        case cBracketsTag:
            if (bar) bar->openBracketView();
            break;
        case cQuickShareTag:
            quickShare(pROI);
            break;
        case cCheckboxTag: {
            // The box is inserted as styled text with the base font as its one attribute.
            const ns::AttributedString box(checkbox(), {{ns::FontAttributeName, textView->getBaseFont()}});
            textView->replaceRange_withAttributedString_moveCursor(textView->selectedRange(), box,
                                                                   VLNTextViewCursorMoveBehindInsertion);
            // The checkbox closes the popover, so this case returns early and skips the refresh of
            // the undo buttons. It therefore has to count its use itself.
            if (bar) bar->closeKeyboardPopover();
            incrementGA_UsageCount(static_cast<ns::UInteger>(tag));
            return;
        }
        case cDeleteToStopTag:
            // With a bare caret the deletion happens later, so the refresh below comes before it;
            // deleteSelectedStop refreshes the buttons again.
            deleteToNextStop();
            break;
        default:
            // An unknown tag is not counted.
            return;
    }
    updateUndoButtons();
    // Counts the press, not its success: undo with nothing to undo still adds one.
    incrementGA_UsageCount(static_cast<ns::UInteger>(tag));
}

// Calls forwardDelete directly and not through buttonActionMagicView, so a held button does not
// add to the usage count here with each repeat.
void VLNAccessoryMagicViewController::accButtonRepeatDo(const std::shared_ptr<ui::Control>& button) {
    if (!button || button->tag() != cForwardDeleteTag) return;
    forwardDelete();
    updateUndoButtons();
}

void VLNAccessoryMagicViewController::forwardDelete() {
    auto textView = pTextView();
    if (!textView) return;
    const ns::Range selection = textView->selectedRange();
    ns::Range doomed = selection;
    // A selection is deleted as a whole; the next character is taken when there is just a caret.
    if (selection.length == 0) {
        // At the end of the text there is nothing behind the caret, and the lookup below needs an
        // index inside the text.
        if (selection.location >= textView->text().length()) return;
        // The whole character behind the caret: never half a surrogate pair.
        doomed = textView->text().rangeOfComposedCharacterSequenceAtIndex(selection.location);
    }
    textView->replaceRange_withString_moveCursor(doomed, ns::String(), VLNTextViewCursorMoveNone);
    // The caret stays where the deleted part began, so the next repeat takes the character that
    // moved up. With an emoji of two units at 5, {5, 2} goes and the caret remains at 5.
    textView->setSelectedRange({doomed.location, 0});
    updateROI();
}

// ---- delete to the next stop -----------------------------------------------------------------

std::optional<ns::Range> VLNAccessoryMagicViewController::rangeToNextStop(const ns::String& text, ns::Integer caret) {
    // The character before the caret names the stop, and the range runs from the caret through its
    // next occurrence, or to the end of the line if there is none. In "a.bc.d" with the caret at 2
    // the character is ".", found again at 4, so the result is {2, 3} and "a.d" remains.
    const ns::Integer length = text.length();
    // At 0 there is no character before the caret to look for, and at the end of the text nothing
    // follows it.
    if (caret <= 0 || caret >= length) return std::nullopt;
    // The search never leaves the caret's line.
    ns::Range lineBreak = text.rangeOfCharacterFromSet_options_range(ns::CharacterSet::newlineCharacterSet(), ns::LiteralSearch,
                                                                     {caret, length - caret});
    // The line break itself stays outside the range, so lines are not joined. In "ab\ncd" with the
    // caret at 1 the result is {1, 1}, just the "b".
    const ns::Integer lineEnd = lineBreak.isNotFound() ? length : lineBreak.location;
    const ns::Range line{caret, lineEnd - caret};
    // Takes the whole character, which may be several UTF-16 units, so that an emoji is matched as
    // one. The search ignores case: after "A" it stops at "a" too.
    const ns::String stopCharacter = text.substringWithRange(text.rangeOfComposedCharacterSequenceAtIndex(caret - 1));
    ns::Range stop = text.rangeOfString_options_range(stopCharacter, ns::CaseInsensitiveSearch, line);
    // The families hold single UTF-16 units, so one unit is enough for the membership test.
    const ns::unichar c = text.characterAtIndex(caret - 1);
    for (const auto& family : stopFamilies()) {
        if (!family.characterIsMember(c)) continue;
        const ns::Range member = text.rangeOfCharacterFromSet_options_range(family, ns::LiteralSearch, line);
        // A family member replaces the exact match when it comes earlier. In “a” “b with the caret
        // at 1, the same mark is found at 4 but the closing one at 2, so the range is {1, 2} and
        // ends behind the closing mark.
        if (!member.isNotFound() && (stop.isNotFound() || member.location < stop.location)) stop = member;
    }
    // The stop is part of the range and is deleted with the text before it.
    const ns::Integer end = stop.isNotFound() ? lineEnd : stop.location + stop.length;
    // A caret directly before a line break has an empty rest of line: in "ab\ncd" at 2 both ends
    // are 2, and the caller beeps.
    if (end <= caret) return std::nullopt;
    return ns::Range{caret, end - caret};
}

void VLNAccessoryMagicViewController::deleteToNextStop() {
    auto textView = pTextView();
    if (!textView) return;
    const ns::Range selection = textView->selectedRange();
    // An existing selection is deleted at once, without a search or a delay.
    if (selection.length > 0) {
        textView->replaceRange_withString_moveCursor(selection, ns::String(), VLNTextViewCursorMoveNone);
        textView->setSelectedRange({selection.location, 0});
        updateROI();
        return;
    }
    const ns::String text = textView->text();
    const auto range = rangeToNextStop(text, selection.location);
    if (!range) {
        beepAt(selection.location);
        return;
    }
    // Selected first so that the user sees what goes.
    textView->setSelectedRange(*range);
    std::weak_ptr<VLNAccessoryMagicViewController> weak =
        std::static_pointer_cast<VLNAccessoryMagicViewController>(shared_from_this());
    // Range, selected text and text length are copied now so that deleteSelectedStop can compare
    // them with the state after the delay.
    const ns::String selected = text.substringWithRange(*range);
    const ns::Integer textLength = text.length();
    const ns::Range doomed = *range;
    // A second press within the 0.15 s finds the range selected and deletes it through the branch
    // above. The delayed call then meets a bare caret, which no longer matches, and does nothing.
    ns::RunLoop::main().performAfterDelay(shared_from_this(), u"deleteSelectedStop", {}, cDeleteDelay,
                                                 [weak, doomed, selected, textLength] {
                                                     if (auto self = weak.lock()) self->deleteSelectedStop(doomed, selected, textLength);
                                                 });
}

void VLNAccessoryMagicViewController::deleteSelectedStop(ns::Range range, const ns::String& selected, ns::Integer textLength) {
    auto textView = pTextView();
    if (!textView) return;
    const ns::String text = textView->text();
    const ns::Range selection = textView->selectedRange();
    // The order matters: the substring is taken after the length is known to be unchanged, so the
    // range still fits the text. Comparing the characters as well catches an edit that left length
    // and selection the same.
    if (selection.location != range.location || selection.length != range.length || text.length() != textLength ||
        text.substringWithRange(range) != selected) {
        ns::Log("Delete to stop: the text changed, nothing deleted");
        return;
    }
    textView->replaceRange_withString_moveCursor(range, ns::String(), VLNTextViewCursorMoveNone);
    textView->setSelectedRange({range.location, 0});
    updateROI();
    // Needed here because the refresh in buttonActionMagicView ran before the deletion.
    updateUndoButtons();
}

void VLNAccessoryMagicViewController::beepAt(ns::Integer caret) {
    // The sound comes from the bar and the mark from the text view; each is given even when the
    // other is missing. The mark has zero length, as it shows a caret position and not a piece of
    // text.
    if (auto bar = pAccessoryViewController()) bar->beep();
    if (auto textView = pTextView())
        textView->showHighlight_withColor_atRange_clear_fadeOut(kHighlightCursor, ui::Color::colorWithRed_green_blue_alpha(1, 0.5, 0, 1),
                                                                {caret, 0}, false, true);
}

// ---- quick share -----------------------------------------------------------------------------

void VLNAccessoryMagicViewController::quickShare(ns::Range range) {
    auto textView = pTextView();
    // pROI is passed in here and may be not found, in which case no sheet appears.
    if (!textView || range.isNotFound()) return;
    const ns::String text = textView->text();
    // The range may have been worked out for an earlier text. In a text of 10 units {8, 3} would
    // end at 11 and is refused.
    if (range.location + range.length > text.length()) return;
    auto sheet = svc::ActivityViewController::initWithActivityItems_applicationActivities({ns::Id(text.substringWithRange(range))}, {});
    sheet->setExcludedActivityTypes({shareExtensionIdentifier()});
    // The handler holds the bar weakly and the panel not at all. The panel keeps the sheet, so a
    // strong pointer back to the panel would form a cycle.
    std::weak_ptr<VLNAccessoryViewController> weakBar = pAccessoryViewController();
    sheet->setCompletionWithItemsHandler([weakBar](const std::optional<ns::String>& type, bool completed) {
        ns::Log("Quick-Share: (%@ | %@)", type.value_or(ns::String(u"(null)")), completed ? ns::String(u"YES") : ns::String(u"NO"));
        // A share is reported when it was completed and its type is known; a cancelled one is just
        // logged.
        if (completed && type) VLNAccessoryEnvironment::current().reportCategory_action_label_value(u"SHARE", u"SHARE_QuickShare", *type, 0);
        // Runs after a cancelled share as well as a completed one, so the bar can tidy up either
        // way.
        if (auto bar = weakBar.lock()) bar->presentSubviewControllerCleanup();
    });
    // Takes the place of the sheet from the previous share, whose items then no longer show in the
    // JSON dump.
    pShareSheet = sheet;
    auto bar = pAccessoryViewController();
    // Nowhere to show it: the sheet answers as cancelled, so its completion
    // still runs once and the page gets the keyboard back.
    if (!bar || !bar->presentSubviewController_needsKeyboard(sheet, true)) sheet->finishWithActivityType_completed(std::nullopt, false);
}

std::vector<std::string> VLNAccessoryMagicViewController::panelJSONMembers() const {
    // Stays null until the first quick share; after sharing "word" it is a list with that one
    // string.
    std::string shared = "null";
    if (pShareSheet) {
        shared = "[";
        for (size_t i = 0; i < pShareSheet->activityItems().size(); ++i)
            shared += (i ? ", " : "") + charRows::quoted(pShareSheet->activityItems()[i].stringValue().value_or(ns::String()));
        shared += "]";
    }
    // Both flags are false while the view has not been loaded, because the button pointers are
    // still null.
    return {"  \"undo_enabled\": " + std::string(pUndoButton && pUndoButton->isEnabled() ? "true" : "false"),
            "  \"redo_enabled\": " + std::string(pRedoButton && pRedoButton->isEnabled() ? "true" : "false"),
            "  \"shared\": " + shared};
}
