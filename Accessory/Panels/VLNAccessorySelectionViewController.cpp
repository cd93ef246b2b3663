/*
 * Runs the selection panel on three ranges: the start the user chose, the selection last built
 * from it, and what the text view shows now. A button tap raises a flag before it touches the text
 * view, and the selection callback reads and clears that flag to tell the panel's change from the
 * user's; a user's change becomes the new start and drops the built range. The current unit, word,
 * sentence or paragraph, sets both how far the grow buttons reach and what VoiceOver says about
 * them. willOpen sets this state afresh whenever the panel is about to show.
 */
#include "Accessory/Panels/VLNAccessorySelectionViewController.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"
#include "Accessory/Panels/VLNAccessoryPlaceholderViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/ImageView.hpp"
#include "Platform/UI/Pasteboard.hpp"

namespace {

using VLNAccessoryPanelTexts::localized;

bool same(ns::Range a, ns::Range b) { return a.location == b.location && a.length == b.length; }
// {3, 4} gives {7, 0}. A range that is already a caret gives itself, a case toggleSelection has to
// step over.
ns::Range caretAtEnd(ns::Range range) { return {range.max(), 0}; }

// Label and hint keys of the grow buttons by unit: left label, hint; right label, hint.
const char16_t* const kGrowTexts[3][4] = {
    {u"VLN_VO_SelectPrevWordButton_Label", u"VLN_VO_SelectPrevWordButton_Hint", u"VLN_VO_SelectNextWordButton_Label",
     u"VLN_VO_SelectNextWordButton_Hint"},
    {u"VLN_VO_SelectPrevSentenceButton_Label", u"VLN_VO_SelectPrevSentenceButton_Hint",
     u"VLN_VO_SelectNextSentenceButton_Label", u"VLN_VO_SelectNextSentenceButton_Hint"},
    {u"VLN_VO_SelectPrevParaButton_Label", u"VLN_VO_SelectPrevParaButton_Hint", u"VLN_VO_SelectNextParaButton_Label",
     u"VLN_VO_SelectNextParaButton_Hint"},
};

}  // namespace

VLNAccessorySelectionViewController::VLNAccessorySelectionViewController()
    : VLNAccessoryChildViewController(VLNAccessoryPanelNibs::cSelectionNib, u"EDIT_Selection") {
    // Gives the nib name handed to the base a builder before anyone can ask the finished panel for
    // its view.
    VLNAccessoryPanelNibs::registerNibs();
}

void VLNAccessorySelectionViewController::viewDidLoad() {
    VLNAccessoryChildViewController::viewDidLoad();
    // Drawn in the theme's tint, as a template image is.
    if (auto image = pLineImageView.lock()) image->setImageTintColor(image->tintColor());
}

// Starts from the selection as it stands, with nothing built yet and the word as unit. With no
// text view the earlier start range stays as it was.
void VLNAccessorySelectionViewController::willOpen() {
    updatePasteboardControls();
    pAutoSelectionActive = false;
    if (auto view = pTextView()) pAutoSelectionOnStart = view->selectedRange();
    pSavedSelection = ns::Range::none();
    setAutoSelectionStep(2);
}

void VLNAccessorySelectionViewController::textViewDidChangeSelection(VLNTextView& textView) {
    if (!pAutoSelectionActive) {
        // The user moved the selection: it is the new start.
        pAutoSelectionOnStart = textView.selectedRange();
        pSavedSelection = ns::Range::none();
        setAutoSelectionStep(2);
    }
    // Cleared in both cases, so one raised flag covers one callback and the next change counts as
    // the user's.
    pAutoSelectionActive = false;
}

// The way to change the unit: writing the field directly would leave the grow buttons announcing
// the old one.
void VLNAccessorySelectionViewController::setAutoSelectionStep(std::int16_t step) {
    pAutoSelectionStep = step;
    updateExpandFullButtonsAccessibility();
}

void VLNAccessorySelectionViewController::updateExpandFullButtonsAccessibility() {
    // The text table has three rows, reached by step minus 2: step 2 reads row 0 and step 4 reads
    // row 2. Any other step would index outside it, so the texts then stay as they are.
    if (pAutoSelectionStep < 2 || pAutoSelectionStep > 4) return;
    const auto& texts = kGrowTexts[pAutoSelectionStep - 2];
    if (auto left = pExpandFullLeftButton.lock()) {
        left->setAccessibilityLabel(localized(texts[0]));
        left->setAccessibilityHint(localized(texts[1]));
    }
    if (auto right = pExpandFullRightButton.lock()) {
        right->setAccessibilityLabel(localized(texts[2]));
        right->setAccessibilityHint(localized(texts[3]));
    }
}

void VLNAccessorySelectionViewController::updatePasteboardControls() {
    auto panel = view();
    auto copy = std::dynamic_pointer_cast<ui::Control>(panel->viewWithTag(cCopyTag));
    // Without a copy button, cut and paste are left untouched too.
    if (!copy) return;
    auto textView = pTextView();
    // Copy and cut need a selection that is not empty; paste, below, depends on the pasteboard
    // alone.
    const bool selected = textView && textView->selectedRange().length > 0;
    copy->setEnabled(selected);
    if (auto cut = std::dynamic_pointer_cast<ui::Control>(panel->viewWithTag(cCutTag))) cut->setEnabled(selected);
    if (auto paste = std::dynamic_pointer_cast<ui::Control>(panel->viewWithTag(cPasteTag)))
        paste->setEnabled(ui::Pasteboard::generalPasteboard()->hasStrings());
}

void VLNAccessorySelectionViewController::buttonActionSelectionView(ns::Integer tag) {
    auto view = pTextView();
    if (!view) return;
    // The bar may drop the popover (and this panel's last owner) on a close.
    auto keep = shared_from_this();
    // Raised before the switch because the text view may report the new selection while the action
    // is still running. Unflagged, the panel's own selection would be taken as the user's new
    // start.
    pAutoSelectionActive = true;
    switch (tag) {
        // These three select from the start range and not from the current selection, so tapping
        // word and then sentence gives the sentence around the original spot. Each also sets the
        // unit for the grow buttons.
        case cWordTag: view->selectWordAtRange(pAutoSelectionOnStart); setAutoSelectionStep(2); break;
        case cSentenceTag: view->selectSentenceAtRange(pAutoSelectionOnStart); setAutoSelectionStep(3); break;
        case cParagraphTag: view->selectParagraphAtRange(pAutoSelectionOnStart); setAutoSelectionStep(4); break;
        case cGrowLeftTag: view->expandSelectionBy_withDirection(pAutoSelectionStep, -1); break;
        case cGrowRightTag: view->expandSelectionBy_withDirection(pAutoSelectionStep, 1); break;
        // Characters are unit 1, passed directly, so the unit of the grow buttons stays as it was.
        case cCharacterLeftTag: view->expandSelectionBy_withDirection(1, -1); break;
        case cCharacterRightTag: view->expandSelectionBy_withDirection(1, 1); break;
        case cToggleTag: toggleSelection(*view); break;
        case cCopyTag: view->copy(nullptr); break;
        case cCutTag: view->cut(nullptr); break;
        case cPasteTag: view->paste(nullptr); break;
        default: break;
    }
    if (tag == cCopyTag || tag == cCutTag || tag == cPasteTag) {
        pSavedSelection = view->selectedRange();
        // Cut and paste change the text, so the old start may no longer point at the same place;
        // copy leaves the text alone and keeps its start.
        if (tag != cCopyTag) pAutoSelectionOnStart = view->selectedRange();
        if (auto bar = pAccessoryViewController()) bar->closeKeyboardPopover();
    } else if (tag != cToggleTag) {
        // The toggle is left out because it moves between ranges: saving its result would replace
        // the built selection with a caret or the start, and there would be no way back. It
        // updates the pasteboard buttons itself.
        pSavedSelection = view->selectedRange();
        updatePasteboardControls();
    }
    incrementGA_UsageCount(static_cast<ns::UInteger>(tag));
}

// Steps through four stops: the built selection, the caret at its end, the start, the caret at the
// start's end, then round again. With start {5, 0} and built {3, 4}, taps go from {3, 4} to {7,
// 0}, to {5, 0} and back to {3, 4}. The second test in each condition skips a stop equal to the
// current one, as the start's end is here. A selection that matches no stop is left alone.
void VLNAccessorySelectionViewController::toggleSelection(VLNTextView& view) {
    // With nothing built since the panel opened or the user last moved, the current selection
    // takes that part.
    if (pSavedSelection.isNotFound()) pSavedSelection = view.selectedRange();
    const ns::Range built = pSavedSelection;
    const ns::Range start = pAutoSelectionOnStart;
    const ns::Range now = view.selectedRange();
    std::optional<ns::Range> next;
    if (same(now, built) && !same(now, caretAtEnd(built))) next = caretAtEnd(built);
    else if (same(now, caretAtEnd(built)) && !same(now, start)) next = start;
    else if (same(now, start) && !same(now, caretAtEnd(start))) next = caretAtEnd(start);
    else if (same(now, caretAtEnd(start)) && !same(now, built)) next = built;
    if (next) view.setSelectedRangeSmart_focusOn(*next, 1);
    setAutoSelectionStep(2);
    // An empty range shows nothing as selected, so the caret's new place is highlighted instead.
    if (view.selectedRange().length == 0)
        view.showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeCursor,
                                                          ui::Color::colorWithRed_green_blue_alpha(1, 0.5, 0, 1),
                                                          view.selectedRange(), true, true);
    updatePasteboardControls();
}
