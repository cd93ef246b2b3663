// The prediction menu: while the user writes, the edit menu over the word at
// the caret offers its completions, corrections and synonyms (or, one blank
// after a word, the next words), followed by special buttons:
//   "↺"   undo the last menu use (only at the same word, while undo is possible)
//   "←"   insert a blank before the word (only with the caret at its start)
//   "Aa"  toggle the word's case
//   "…"   open the dictionary panel (only while the bar shows its More button)
//   the localised "Off"  switch the menu off
//
// One second after the caret comes to rest (`updateMenu` is debounced with
// three cancellable delayed steps on the main run loop) the word is looked
// up with a prediction lookup, or the finished lookup of the same word is
// reused, and the items are shown with the word framed in white. A tap runs
// the item's callback on the word range remembered when the menu was built;
// a range that no longer lies inside the text (the text changed between
// showing and tapping) is left alone with a log line.
//
// Button widths: the width budget sizes each entry as a system-type button
// titled with its full word. The default measurer uses the platform's font
// metrics for the system font at 15 points (under the fixed model 0.6 em per
// visible UTF-16 unit, 0.3 em per blank), so the budget does not depend on
// installed fonts; tests inject their own.
//
// Example:
//   auto menu = VLNDictionaryPredictionMenu::getInstance();
//   menu->updateMenu(*textView);         // caret after "the quick bro"
//   ns::RunLoop::main().advanceBy(1.0);  // lookup, then the menu shows "broke", "brown", …
//   menu->doPredictionMenuActionWithIndex_andSender(1, nullptr);   // "brown" replaces "bro"
#pragma once

#include "Dictionary/Operation/VLNDictionaryDelegate.hpp"
#include "Dictionary/Prediction/VLNDictionaryPredictionMenuItem.hpp"
#include "Dictionary/Entry/VLNDictionaryEntry.hpp"

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/Types.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VLNTextView;
class VLNDictionaryOperation;

namespace ns {
class Notification;
}

// Where the selection lies relative to the word (VLNPredictionCursorPosition).
enum VLNPredictionCursorPosition : std::int64_t {
    VLNPredictionCursorPositionUnset = -2,
    VLNPredictionCursorPositionBeforeWord = -1,
    VLNPredictionCursorPositionWordStart = 0,
    VLNPredictionCursorPositionInWord = 1,
    VLNPredictionCursorPositionNextWord = 2,
    VLNPredictionCursorPositionAfterWord = 3,
};

// What the menu asks of the keyboard accessory bar, which sits above the
// dictionary and registers itself; without it no panel is open, no More
// button is shown and "…" has nowhere to go.
class VLNPredictionMenuBar {
public:
    virtual ~VLNPredictionMenuBar() = default;
    virtual bool hasMoreButton() const { return false; }
    virtual bool isPopoverOpen() const { return false; }
    virtual void openDictionaryView() {}
};

class VLNDictionaryPredictionMenu : public ns::Object {
public:
    static constexpr double cUpdateDelay = 1.0;
    static constexpr double cReshowDelay = 0.001;
    static constexpr std::size_t cMaximumItems = 20;
    static constexpr double cButtonPadding = 36;
    static constexpr double cTitleFontSize = 15;
    static constexpr ns::Integer cNotFoundAfterBlank = ns::NotFound - 1;
    static inline const ns::String cHighlightID = u"VLNDictionaryPredictionMenu";
    static inline const ns::String cActionFormat = u"doPredictionMenuAction_%@:";

    // The width of a button titled so; see the header comment.
    using TitleMeasurer = std::function<double(const ns::String& title)>;
    // Starts the lookup of a word for the menu (type prediction, no delay,
    // cancelling the prior one); the answer comes to `delegate`.
    using Lookup = std::function<void(const ns::String& word, std::shared_ptr<VLNDictionaryDelegate> delegate)>;

    static std::shared_ptr<VLNDictionaryPredictionMenu> getInstance();
    // Drops the shared menu (tests, the end of a scripted session).
    static void releaseInstance();
    static bool supportsPredictionMenu() { return true; }
    // The bar registers itself; null restores the plain answers.
    static void setBar(std::shared_ptr<VLNPredictionMenuBar> bar);
    static VLNPredictionMenuBar& bar();
    static double defaultTitleWidth(const ns::String& title);

    VLNDictionaryPredictionMenu();
    ~VLNDictionaryPredictionMenu() override;
    ns::String className() const override { return u"VLNDictionaryPredictionMenu"; }

    void setTitleMeasurer(TitleMeasurer measurer) { measurer_ = std::move(measurer); }
    void setLookup(Lookup lookup) { lookup_ = std::move(lookup); }

    // ---- called from outside
    void updateMenu(VLNTextView& textView);
    void setNaturalMenuChangedSelection();
    void prepareMenuForSizeChange();
    void switchMenuOnAndShow_forTextView(const std::shared_ptr<VLNDictionaryOperation>& operation, VLNTextView& textView);
    void doPredictionMenuActionWithIndex_andSender(ns::Integer index, const ns::ObjectPtr& sender);
    bool usesPredictionMenu() const;
    void switchMenuOn(bool on);
    // The word at the caret is being looked up (its answer, and so the menu, is still to come).
    bool isLookingUp() const { return pCurrentWord.has_value() && !pCurrentOperation && lookup_ != nullptr; }

    // ---- lookup answers (the dictionary delegate's messages)
    void lookUpDone(VLNDictionaryOperation& operation);
    void lookUpUpdate(VLNDictionaryOperation&) {}
    void lookUpCanceled(VLNDictionaryOperation& operation);

    // ---- steps
    static VLNPredictionCursorPosition relativePositionFor_onRange(ns::Range selection, ns::Range word);
    static bool isRelativePositionOnWord(std::int64_t position) { return position == 0 || position == 1; }
    void updateMenulookUpWord();
    void updateMenuShowCurrentPredictionMenu() { showPredictionMenuWithItems(std::nullopt); }
    void updateMenuShowContentForCurrentOperation();
    void showContentForOperation(VLNDictionaryOperation& operation);
    std::vector<ui::MenuItemPtr> convertDictionaryEntries_withCallback(const VLNDictionaryEntries& entries,
                                                                       VLNDictionaryPredictionMenuItem::Callback callback,
                                                                       std::vector<ui::MenuItemPtr> items) const;
    void showPredictionMenuWithItems(const std::optional<std::vector<ui::MenuItemPtr>>& items);
    void showPredictionMenu();
    void resetPredictionMenu();
    bool isCurrentPredictionMenu() const;
    void onMenuDidHide(const ns::Notification& notification);

    // ---- item callbacks (each with the item's full word)
    void menuCallbackReplaceWord(const ns::String& word);
    void menuCallbackAppendAdjacent(const ns::String& word);
    void menuCallbackSpecialButton(const ns::String& title);

    // ---- the content steps, each on its own so tests can reach them
    // The word list of the cursor position (step 1 of the content).
    VLNDictionaryEntries wordListForOperation(VLNDictionaryOperation& operation) const;
    // The special buttons for the current word (may set pButtonUsagePosition).
    VLNDictionaryEntries specialList();
    // The width budget of the view's frame on the current device.
    static double widthBudgetForFrameWidth(double width);
    // Cuts `words` to what fits beside `specials` (at least two words given).
    void applyWidthBudget(VLNDictionaryEntries& words, const VLNDictionaryEntries& specials, double frameWidth) const;
    // Case- and diacritic-insensitive, by the current language's collation.
    static void sortByWord(VLNDictionaryEntries& entries);

    // ---- state
    std::weak_ptr<VLNTextView> pTextView;
    ns::Range pCurrentWordRange = ns::Range::none();
    std::optional<ns::String> pCurrentWord;
    std::optional<ns::String> pCurrentWordWaiting;
    std::shared_ptr<VLNDictionaryOperation> pCurrentOperation;
    std::int64_t pCursorPosition = VLNPredictionCursorPositionUnset;
    bool pKeepMenuIntact = false;
    bool pPrepareMenuForSizeChange = false;
    bool pNaturalMenuChangedSelection = false;
    ns::Integer pButtonUsagePosition = ns::NotFound;
    std::optional<ns::String> pCorrectedRightWord;

private:
    std::shared_ptr<VLNDictionaryPredictionMenu> self();
    void performAfterDelay(const char16_t* selector, double delay, void (VLNDictionaryPredictionMenu::*step)());
    void cancelDelayed(const char16_t* selector);
    // The view when the remembered word range still lies inside its text.
    std::shared_ptr<VLNTextView> textViewForCallback(const char* what) const;
    std::shared_ptr<VLNDictionaryDelegate> lookupDelegate();

    TitleMeasurer measurer_;
    Lookup lookup_;
    std::shared_ptr<VLNDictionaryDelegate> lookupDelegate_;
    ns::ObjectPtr hideObserver_;
};
