// The menu's cycle: the debounced update at the caret, the lookup, showing
// and hiding the edit menu, the taps, reset and switching on and off. The
// content of the menu is built in VLNDictionaryPredictionMenu_Content.cpp.
#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/FontMetrics.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Device.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

namespace {

// Forwards lookup answers to the menu without keeping it: the finished
// operation holds its delegate and the menu holds the operation.
class MenuLookupDelegate final : public VLNDictionaryDelegate {
public:
    explicit MenuLookupDelegate(std::weak_ptr<VLNDictionaryPredictionMenu> menu) : menu_(std::move(menu)) {}
    void lookUpDone(VLNDictionaryOperation& operation) override {
        // The weak reference is locked for each message, so an answer that arrives after the menu
        // was released is dropped, and the menu stays alive while it handles one.
        if (auto menu = menu_.lock()) menu->lookUpDone(operation);
    }
    void lookUpCanceled(VLNDictionaryOperation& operation) override {
        if (auto menu = menu_.lock()) menu->lookUpCanceled(operation);
    }

private:
    std::weak_ptr<VLNDictionaryPredictionMenu> menu_;
};

// The slot is returned by reference because `setBar` writes through it; it starts out null, which
// `bar()` takes as "no bar registered".
std::shared_ptr<VLNPredictionMenuBar>& barSlot() {
    static std::shared_ptr<VLNPredictionMenuBar> registered;
    return registered;
}

// Gives an empty string when the operation has no search entry or the entry has no word, so
// callers can compare without a null check of their own.
ns::String searchedWord(const VLNDictionaryOperation& operation) {
    auto search = operation.pSearch();
    return search && search->pWord() ? *search->pWord() : ns::String();
}

std::shared_ptr<ui::MenuController> menuController() { return ui::MenuController::sharedMenuController(); }

ui::Rect caretRectAt(VLNTextView& view, ns::Integer location) {
    return view.caretRectForPosition(view.positionFromPosition_offset(view.beginningOfDocument(), location));
}

}  // namespace

// ---- the shared menu ---------------------------------------------------------------------------

std::shared_ptr<VLNDictionaryPredictionMenu> VLNDictionaryPredictionMenu::getInstance() {
    // The observer is added here, not in the constructor, because a weak reference to the menu
    // exists only once a shared pointer owns it. `hideObserver_` doubles as the "already
    // registered" mark, so repeated calls add no second observer, and the weak capture keeps the
    // notification center from holding the menu.
    auto menu = ns::SharedInstance<VLNDictionaryPredictionMenu>::get();
    if (!menu->hideObserver_) {
        std::weak_ptr<VLNDictionaryPredictionMenu> weak = menu;
        menu->hideObserver_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            ui::UIMenuControllerDidHideMenuNotification, ns::Id(), [weak](const ns::Notification& notification) {
                if (auto strong = weak.lock()) strong->onMenuDidHide(notification);
            });
    }
    return menu;
}

void VLNDictionaryPredictionMenu::releaseInstance() {
    ns::SharedInstance<VLNDictionaryPredictionMenu>::reset();
}

void VLNDictionaryPredictionMenu::setBar(std::shared_ptr<VLNPredictionMenuBar> bar) { barSlot() = std::move(bar); }

VLNPredictionMenuBar& VLNDictionaryPredictionMenu::bar() {
    static VLNPredictionMenuBar plain;
    // Without a registered bar the base class answers: no More button, no open popover, and
    // opening the dictionary does nothing. Callers therefore need no null check.
    return barSlot() ? *barSlot() : plain;
}

// Adds up the advance of each UTF-16 unit. Under the fixed model "bro" gives 3 × 0.6 × 15 = 27
// points; button padding is not part of the result.
double VLNDictionaryPredictionMenu::defaultTitleWidth(const ns::String& title) {
    auto font = ui::Font::systemFontOfSize(cTitleFontSize);
    auto metrics = ui::FontMetrics::current();
    const std::u16string_view units = title.view();
    double width = 0;
    for (ns::Integer i = 0; i < title.length(); ++i) width += metrics->advanceOfCodeUnit(units, i, *font);
    return width;
}

VLNDictionaryPredictionMenu::VLNDictionaryPredictionMenu()
    : measurer_(&VLNDictionaryPredictionMenu::defaultTitleWidth),
      lookup_([](const ns::String& word, std::shared_ptr<VLNDictionaryDelegate> delegate) {
          // The start delay is 0 because `updateMenu` has already waited `cUpdateDelay` before the
          // lookup step runs. The `true` cancels the prior operation.
          VLNDictionary::getInstance()->lookUp_operationType_startDelay_cancelPriorOperation_delegate(
              word, VLNDictionaryLookupType::Prediction, 0, true, std::move(delegate));
      }) {}

VLNDictionaryPredictionMenu::~VLNDictionaryPredictionMenu() {
    if (hideObserver_) ns::NotificationCenter::defaultCenter().removeObserver(hideObserver_);
}

// Works only while a shared pointer owns the menu, so it must not be called from the constructor
// or the destructor.
std::shared_ptr<VLNDictionaryPredictionMenu> VLNDictionaryPredictionMenu::self() {
    return std::static_pointer_cast<VLNDictionaryPredictionMenu>(shared_from_this());
}

// Built on first use because `self()` is not available during construction; after that the same
// forwarder serves each lookup this menu starts.
std::shared_ptr<VLNDictionaryDelegate> VLNDictionaryPredictionMenu::lookupDelegate() {
    if (!lookupDelegate_) lookupDelegate_ = std::make_shared<MenuLookupDelegate>(self());
    return lookupDelegate_;
}

// `selector` is only a key: the code that runs is `step`. The same string has to be passed to
// `cancelDelayed`, otherwise the request cannot be withdrawn.
void VLNDictionaryPredictionMenu::performAfterDelay(const char16_t* selector, double delay,
                                                    void (VLNDictionaryPredictionMenu::*step)()) {
    // The request keeps the menu alive until it has run, as a delayed call does.
    auto me = self();
    ns::RunLoop::main().performAfterDelay(me, selector, ns::Id(), delay, [me, step] { ((*me).*step)(); });
}

// A request is found by target, selector and argument together, so the empty `ns::Id()` here must
// match the one passed when scheduling.
void VLNDictionaryPredictionMenu::cancelDelayed(const char16_t* selector) {
    ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget_selector_object(self(), selector, ns::Id());
}

// ---- questions ---------------------------------------------------------------------------------

bool VLNDictionaryPredictionMenu::usesPredictionMenu() const {
    // Asked afresh on each call, so a change of the setting or an opened popover takes effect at
    // the next update, which then resets the menu.
    return supportsPredictionMenu() && ns::UserDefaults::standardUserDefaults()->boolForKey(VLN_Settings_PredictionMenu) &&
           !bar().isPopoverOpen();
}

bool VLNDictionaryPredictionMenu::isCurrentPredictionMenu() const {
    // The view's `pCustomMenuTarget` records who owns the shared menu controller:
    // `showPredictionMenu` sets it, while `resetPredictionMenu` and `prepareMenuForSizeChange`
    // clear it.
    auto view = pTextView.lock();
    return view && view->pCustomMenuTarget.get() == this;
}

// The order of the tests matters, as the last line catches what is left. For the word {4, 5} a
// caret at 3 is before the word, 4 is its start, 5 to 9 are in the word (9 being its end), 10 is
// the next-word position and 11 or more is after it.
VLNPredictionCursorPosition VLNDictionaryPredictionMenu::relativePositionFor_onRange(ns::Range s, ns::Range w) {
    if (s.location + s.length < w.location) return VLNPredictionCursorPositionBeforeWord;
    if (s.location == w.location) return VLNPredictionCursorPositionWordStart;
    if (s.location == w.location + w.length + 1) return VLNPredictionCursorPositionNextWord;
    if (s.location > w.location + w.length) return VLNPredictionCursorPositionAfterWord;
    return VLNPredictionCursorPositionInWord;
}

// ---- calls from outside ------------------------------------------------------------------------

void VLNDictionaryPredictionMenu::updateMenu(VLNTextView& textView) {
    // Withdrawing all three steps first is what makes the update debounced: each call restarts the
    // wait, and the early returns below leave no step pending that would act on an outdated word.
    cancelDelayed(u"updateMenuShowCurrentPredictionMenu");
    cancelDelayed(u"updateMenuShowContentForCurrentOperation");
    cancelDelayed(u"updateMenulookUpWord");
    if (!usesPredictionMenu()) {
        resetPredictionMenu();
        return;
    }
    // A one-shot flag: it swallows a single update and is then cleared, so the next caret movement
    // is handled normally.
    if (pNaturalMenuChangedSelection) {
        pNaturalMenuChangedSelection = false;
        return;
    }
    if (!textView.isFirstResponder()) {
        resetPredictionMenu();
        return;
    }
    auto controller = menuController();
    // `showPredictionMenuWithItems` does not show an empty list, so a visible menu without custom
    // items is taken to be the system's own edit menu and is left untouched.
    if (controller->isMenuVisible() && controller->menuItems().empty()) {
        ns::Log(u"Natural menu in progress!");
        return;
    }

    pTextView = std::static_pointer_cast<VLNTextView>(textView.shared_from_this());
    const ns::String text = textView.text();
    const ns::Range selection = textView.selectedRange();
    pCurrentWordRange = NSString_NYXAdditions::nearestWordRangeAt_preferDirection(text, selection, -1);
    // The check for location 0 also keeps `selection.location - 1` below from becoming negative.
    if (!pCurrentWordRange.isNotFound() && selection.location != 0) {
        // A word found on a lower line (the caret ends a line) is passed over
        // for the word before the caret; the next-word list leaves it out.
        if (caretRectAt(textView, pCurrentWordRange.location).minY() > caretRectAt(textView, selection.location).minY()) {
            pCorrectedRightWord = text.substringWithRange(pCurrentWordRange);
            pCurrentWordRange = NSString_NYXAdditions::nearestWordRangeAt(text, {selection.location - 1, 0});
        } else {
            pCorrectedRightWord.reset();
        }
    }
    // Tested after the block above so that it covers the result of either search;
    // `substringWithRange` below needs a real range.
    if (pCurrentWordRange.isNotFound()) {
        resetPredictionMenu();
        return;
    }

    const ns::String word = text.substringWithRange(pCurrentWordRange);
    // The old position has to be saved before it is overwritten, because the comparison below
    // decides between rebuilding the items and merely showing them again.
    const std::int64_t oldPosition = pCursorPosition;
    pCursorPosition = relativePositionFor_onRange(selection, pCurrentWordRange);
    // Compares the text, not the range: the same word at another place reuses the finished lookup,
    // while `pCurrentWordRange` already points to the new place.
    if (pCurrentWord && word == *pCurrentWord) {
        if (!pCurrentOperation) return;  // its lookup still runs
        // The content depends on the cursor position, so moving from inside a word to one blank
        // behind it needs new items even though the lookup is the same.
        if (oldPosition != pCursorPosition) {
            performAfterDelay(u"updateMenuShowContentForCurrentOperation", cUpdateDelay,
                              &VLNDictionaryPredictionMenu::updateMenuShowContentForCurrentOperation);
        } else if (isCurrentPredictionMenu()) {
            // Set for the whole wait: if the menu hides before the delayed step runs,
            // `onMenuDidHide` must not clear the items that step wants to show again.
            pKeepMenuIntact = true;
            performAfterDelay(u"updateMenuShowCurrentPredictionMenu", cUpdateDelay,
                              &VLNDictionaryPredictionMenu::updateMenuShowCurrentPredictionMenu);
        } else {
            performAfterDelay(u"updateMenuShowContentForCurrentOperation", cUpdateDelay,
                              &VLNDictionaryPredictionMenu::updateMenuShowContentForCurrentOperation);
        }
        return;
    }
    if (VLNDictionary::getInstance()->isValidLookupWord(word)) {
        // Kept apart from `pCurrentWord` until the delay has passed. If the text goes from "bro"
        // to "brow" and back within a second, `pCurrentWord` is still "bro" and its finished
        // lookup can be reused.
        pCurrentWordWaiting = word;
        performAfterDelay(u"updateMenulookUpWord", cUpdateDelay, &VLNDictionaryPredictionMenu::updateMenulookUpWord);
    }
}

void VLNDictionaryPredictionMenu::setNaturalMenuChangedSelection() {
    if (usesPredictionMenu()) pNaturalMenuChangedSelection = true;
}

// Dropping the target makes `isCurrentPredictionMenu` false, so the next update builds the content
// anew instead of showing the old items again. The flag makes `onMenuDidHide` start that update.
void VLNDictionaryPredictionMenu::prepareMenuForSizeChange() {
    if (!usesPredictionMenu()) return;
    if (auto view = pTextView.lock()) view->pCustomMenuTarget = nullptr;
    pPrepareMenuForSizeChange = true;
}

void VLNDictionaryPredictionMenu::switchMenuOnAndShow_forTextView(const std::shared_ptr<VLNDictionaryOperation>& operation,
                                                                   VLNTextView& textView) {
    // Sets the state as if the lookup of `operation` had just finished, so `updateMenu` reuses it
    // when the same word is at the caret. Unset (-2) differs from each position that can be
    // computed (-1 to 3), which forces a rebuild. With a null operation the word is cleared and
    // looked up the usual way.
    pCursorPosition = VLNPredictionCursorPositionUnset;
    pCurrentWord = operation ? std::optional<ns::String>(searchedWord(*operation)) : std::nullopt;
    pCurrentOperation = operation;
    // Must come before `updateMenu`, which resets the menu while the setting is off.
    switchMenuOn(true);
    updateMenu(textView);
}

// ---- lookup ------------------------------------------------------------------------------------

void VLNDictionaryPredictionMenu::updateMenulookUpWord() {
    // Word and operation are set before the lookup starts because `lookUpDone` compares its answer
    // with `pCurrentWord`. A null `pCurrentOperation` beside a set word means "still looking up",
    // for `updateMenu` and `isLookingUp` alike.
    pCurrentWord = pCurrentWordWaiting;
    pCurrentWordWaiting.reset();
    pCurrentOperation = nullptr;
    if (pCurrentWord && lookup_) lookup_(*pCurrentWord, lookupDelegate());
}

void VLNDictionaryPredictionMenu::lookUpDone(VLNDictionaryOperation& operation) {
    auto view = pTextView.lock();
    if (!usesPredictionMenu() || !view || !view->isFirstResponder()) return;
    // Drops late answers: if "brown" has become the current word, a result for "bro" must neither
    // be shown nor stored.
    if (!pCurrentWord || searchedWord(operation) != *pCurrentWord) return;
    pCurrentOperation = std::static_pointer_cast<VLNDictionaryOperation>(operation.shared_from_this());
    showContentForOperation(operation);
}

void VLNDictionaryPredictionMenu::lookUpCanceled(VLNDictionaryOperation& operation) {
    auto search = operation.pSearch();
    ns::Log(u"Lookup canceled! (%@)", search ? search->description() : ns::String(u"(null)"));
}

void VLNDictionaryPredictionMenu::updateMenuShowContentForCurrentOperation() {
    // The local copy keeps the operation alive while its content is shown, even if
    // `pCurrentOperation` is replaced meanwhile.
    if (auto operation = pCurrentOperation) showContentForOperation(*operation);
}

// ---- showing -----------------------------------------------------------------------------------

void VLNDictionaryPredictionMenu::showPredictionMenuWithItems(const std::optional<std::vector<ui::MenuItemPtr>>& items) {
    auto controller = menuController();
    if (!controller || !pTextView.lock()) return;
    // No value means "show again what the controller already holds", and only if that menu is
    // still ours; an empty list, in contrast, means there is nothing to offer and resets the menu.
    if (!items) {
        if (!controller->menuItems().empty() && isCurrentPredictionMenu()) showPredictionMenu();
        return;
    }
    if (items->empty()) {
        resetPredictionMenu();
        return;
    }
    std::vector<ui::MenuItemPtr> shown = *items;
    // Cuts from the end: of 25 items the first 20 stay.
    if (shown.size() > cMaximumItems) shown.resize(cMaximumItems);
    controller->setMenuItems(std::move(shown));
    showPredictionMenu();
}

void VLNDictionaryPredictionMenu::showPredictionMenu() {
    auto controller = menuController();
    auto view = pTextView.lock();
    if (!view) return;
    // A visible menu is hidden first and shown by a second pass after `cReshowDelay`. The flag has
    // to be set before hiding, or `onMenuDidHide` would clear the items just installed; cancelling
    // first leaves one second pass pending at most.
    if (controller->isMenuVisible()) {
        pKeepMenuIntact = true;
        controller->setMenuVisible_animated(false, false);
        cancelDelayed(u"showPredictionMenu");
        performAfterDelay(u"showPredictionMenu", cReshowDelay, &VLNDictionaryPredictionMenu::showPredictionMenu);
        return;
    }
    ui::Rect rect;
    if (isRelativePositionOnWord(pCursorPosition)) {
        // Aims at the middle of the word. For {10, 4} that is the caret at 12; for {10, 5} it is
        // halfway between the carets at 12 and 13, the centre of the third letter.
        const ns::Integer middle = pCurrentWordRange.location + pCurrentWordRange.length / 2;
        rect = caretRectAt(*view, middle);
        if (pCurrentWordRange.length % 2 == 1) {
            const ui::Rect next = caretRectAt(*view, middle + 1);
            // If the next caret is not further right, for instance because the word wraps to a new
            // line there, halving the distance would move the target the wrong way, so it stays.
            if (next.origin.x > rect.origin.x) rect.origin.x += (next.origin.x - rect.origin.x) / 2;
        }
    } else {
        rect = caretRectAt(*view, view->selectedRange().location);
    }
    const double f = view->getBaseFont() ? view->getBaseFont()->pointSize() : 17.0;
    const bool phone = ui::Device::userInterfaceIdiom() != ui::UserInterfaceIdiom::Pad;
    if (!phone || UIScreen_NYXAdditions::isPortraitOrientation()) {
        // Extends the target by the same amount above and below the line: at 18 points it starts
        // 12 higher and grows by 24.
        rect.origin.y -= f / 1.5;
        rect.size.height += 2 * f / 1.5;
    } else {
        // On a phone in landscape the target shrinks to a strip 10 high, centred on the caret:
        // with a caret height of 20 it starts 5 lower and ends 5 before the bottom.
        rect.origin.y += (rect.size.height - 8) / 2 - 1;
        rect.size.height = 10;
    }
    controller->setTargetRect_inView(rect, view);
    // From here on the menu counts as ours, so a later reset or hide knows it may clear the
    // controller.
    view->pCustomMenuTarget = self();
    controller->setMenuVisible_animated(true, false);
    view->clearHighlight(cHighlightID);
    view->showHighlight_withColor_atRange_clear_fadeOut_ID(VLNTextViewHighlightTypeFrame, ui::Color::colorWithWhite_alpha(0.5, 1.0),
                                                           pCurrentWordRange, false, false, cHighlightID);
}

// ---- hiding and reset --------------------------------------------------------------------------

void VLNDictionaryPredictionMenu::onMenuDidHide(const ns::Notification&) {
    auto view = pTextView.lock();
    // The controller is shared, so this runs for each hide and the flags tell the causes apart: a
    // size change rebuilds the menu, a hide announced by `pKeepMenuIntact` keeps the items, and
    // anything else is a real dismissal. Each flag is used up by the hide it explains.
    if (pPrepareMenuForSizeChange) {
        pPrepareMenuForSizeChange = false;
        if (view) {
            view->clearHighlight(cHighlightID);
            updateMenu(*view);
        }
    } else if (pKeepMenuIntact) {
        pKeepMenuIntact = false;
        if (view) view->clearHighlight(cHighlightID);
    } else {
        resetPredictionMenu();
    }
}

// Leaves `pCurrentWord` and `pCurrentOperation` alone, so a return to the same word can show its
// menu without a new lookup. A controller showing someone else's menu is not touched; only the
// highlight goes.
void VLNDictionaryPredictionMenu::resetPredictionMenu() {
    auto view = pTextView.lock();
    // True only when the view exists, which is why `view` is used below without a check.
    if (isCurrentPredictionMenu()) {
        auto controller = menuController();
        // Cleared first: the hiding below must find nothing left to keep.
        view->pCustomMenuTarget = nullptr;
        controller->setMenuItems({});
        if (controller->isMenuVisible()) controller->setMenuVisible_animated(false, false);
        controller->setArrowDirection(ui::MenuControllerArrowDirection::Default);
        controller->setTargetRect_inView(caretRectAt(*view, view->selectedRange().location), view);
    }
    if (view) view->clearHighlight(cHighlightID);
}

// ---- taps --------------------------------------------------------------------------------------

void VLNDictionaryPredictionMenu::doPredictionMenuActionWithIndex_andSender(ns::Integer index, const ns::ObjectPtr&) {
    const auto& items = menuController()->menuItems();
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return;
    auto item = std::dynamic_pointer_cast<VLNDictionaryPredictionMenuItem>(items[static_cast<std::size_t>(index)]);
    // Items of another kind, without a callback or without a word are ignored.
    if (!item || !item->pCallbackForWord || item->pRealWord.isEmpty()) return;
    // Stored before the callback because the "←" button replaces it with a marker of its own.
    pButtonUsagePosition = pCurrentWordRange.location;
    // The callback may replace the menu's items: the item stays alive through it.
    (this->*(item->pCallbackForWord))(item->pRealWord);
}

std::shared_ptr<VLNTextView> VLNDictionaryPredictionMenu::textViewForCallback(const char* what) const {
    auto view = pTextView.lock();
    if (!view) return nullptr;
    // The range dates from the last update. If the word was {14, 3} and the text now has 15 units,
    // the end 17 lies outside and the tap is ignored.
    if (pCurrentWordRange.isNotFound() || pCurrentWordRange.max() > view->text().length()) {
        ns::Log(u"Prediction menu: %s ignored, the word %@ is no longer in the text", what,
                ns::StringFromRange(pCurrentWordRange));
        return nullptr;
    }
    return view;
}

// Replaces the whole remembered word, not only the part left of the caret: with {10, 3}, "bro"
// goes and "brown" takes its place.
void VLNDictionaryPredictionMenu::menuCallbackReplaceWord(const ns::String& word) {
    if (auto view = textViewForCallback("replacing the word"))
        view->replaceRange_withString_moveCursor_keepCapitalization(pCurrentWordRange, word,
                                                                    VLNTextViewCursorMoveBehindInsertion, false);
}

void VLNDictionaryPredictionMenu::menuCallbackAppendAdjacent(const ns::String& word) {
    if (auto view = textViewForCallback("appending the next word")) view->insertAdjacent_forWordAtRange(word, pCurrentWordRange);
}

// Buttons are told apart by their title alone, so a title must be the same here as where the
// button is built, including the localised one. An unknown title does nothing.
void VLNDictionaryPredictionMenu::menuCallbackSpecialButton(const ns::String& title) {
    if (title == u"Aa") {
        if (auto view = textViewForCallback("toggling the case")) {
            view->toggleCaseAtRange(pCurrentWordRange);
            updateMenu(*view);
        }
    } else if (title == ns::LocalizedString(u"VLN_Dialog_Off")) {
        switchMenuOn(false);
    } else if (title == u"←") {
        if (auto view = textViewForCallback("inserting a blank")) {
            // The empty range inserts without replacing. With "brown" at 10 in "the quick brown",
            // a caret left at 10 then sits in the next-word position of "quick" {4, 5}, as 4 + 5 +
            // 1 = 10.
            view->replaceRange_withString_moveCursor({pCurrentWordRange.location, 0}, u" ",
                                                     VLNTextViewCursorMoveToRangeStart);
            // A value next to `ns::NotFound`, so it can be confused neither with the location of a
            // word nor with "no button used".
            pButtonUsagePosition = cNotFoundAfterBlank;
            updateMenu(*view);
        }
    } else if (title == u"↺") {
        // Undo does not depend on the word range, so it takes the view directly and works even
        // when the range no longer fits the text. Whether undo is possible is asked again at the
        // tap, as that may have changed since the menu was shown.
        if (auto view = pTextView.lock()) {
            if (view->undoManager()->canUndo()) view->undoManager()->undo();
            updateMenu(*view);
        }
    } else if (title == u"…") {
        resetPredictionMenu();
        bar().openDictionaryView();
    }
}

// ---- switching ---------------------------------------------------------------------------------

void VLNDictionaryPredictionMenu::switchMenuOn(bool on) {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Writes only a real change, so switching to the state already stored leaves the defaults
    // untouched.
    if (defaults->boolForKey(VLN_Settings_PredictionMenu) != on) defaults->setBool_forKey(on, VLN_Settings_PredictionMenu);
    if (!on) {
        resetPredictionMenu();
        return;
    }
    // Switching the menu on switches auto-correction off; switching it off does not bring
    // auto-correction back. If it was off already, the keyboard needs no refresh and the round
    // trip below is skipped.
    if (!defaults->boolForKey(VLN_Settings_AutoCorrect)) return;
    defaults->setBool_forKey(false, VLN_Settings_AutoCorrect);
    auto view = pTextView.lock();
    // Without a view the new settings are stored all the same; only the refresh of the keyboard is
    // left out.
    if (!view) return;
    // The keyboard takes new typing traits only when the view becomes first
    // responder again; the delegate must not see that round trip.
    auto delegate = view->delegate();
    view->setDelegate(nullptr);
    view->resignFirstResponder();
    view->applyEditorUserSettings();
    view->becomeFirstResponder();
    view->setDelegate(delegate);
}
