// The search and replace row of the accessory bar: a search field, a replace
// field (on the pad; phones replace with the pasteboard's text), a label
// that switches case sensitivity and whole words, and buttons for the
// previous, next, first and last hit, replace, replace and find next, and
// replace all. Its own view is never shown: the bar takes the items of the
// toolbar in its interface file "VLNAccessorySearchToolbar" and hands its
// row back (setupSearchBarFor_withToolbar).
//
// Sources: VLNAccessorySearchViewController.cpp (loading, fields, switch,
// sizing), +Search.cpp (search, replace, replace all),
// VLNAccessorySearchToolbarNib.cpp (the interface file).
//
// Example:
//   auto search = VLNAccessorySearchViewController::initWithNibName_bundle();
//   search->setupSearchBarFor_withToolbar(textView, row);
//   search->pSearchField->setText(u"grep:colou?r");
//   search->triggerSearchWithMode(VLNAccessorySearchViewController::cNextTag);   // selects the next hit
#pragma once

#include "Accessory/TextSearch/VLNAccessorySearchPattern.hpp"
#include "Shell/Themes/VLNViewController.hpp"

#include "Platform/UI/Label.hpp"
#include "Platform/UI/TextField.hpp"
#include "Platform/UI/Toolbar.hpp"

#include <memory>
#include <optional>
#include <vector>

class VLNTextView;
class VLNAccessoryViewController;

class VLNAccessorySearchViewController : public VLNViewController, public ui::TextFieldDelegate {
public:
    // Tags of the row's items; the buttons' tags are their search and replace modes.
    static constexpr ns::Integer cSearchFieldTag = 50;
    static constexpr ns::Integer cReplaceFieldTag = 51;
    static constexpr ns::Integer cSwitchTag = 52;
    static constexpr ns::Integer cPreviousTag = 53;
    static constexpr ns::Integer cNextTag = 54;
    static constexpr ns::Integer cFirstTag = 55;
    static constexpr ns::Integer cLastTag = 56;
    static constexpr ns::Integer cReplaceTag = 57;
    static constexpr ns::Integer cReplaceFindTag = 58;
    static constexpr ns::Integer cReplaceAllTag = 59;
    static constexpr ns::Integer cCountOnly = 0;
    // Replace all above this many hits shows a progress display first and
    // starts the work this much later, so that the display is on screen.
    static constexpr ns::UInteger cMassiveReplaceCount = 50;
    static constexpr double cMassiveReplaceDelay = 1.0;
    // The confirmation shows a replacement longer than this cut to its first
    // cShortReplacementLength characters and "…".
    static constexpr ns::Integer cLongReplacementLength = 20;
    static constexpr ns::Integer cShortReplacementLength = 18;
    // The switch label fits into this box.
    static constexpr double cSwitchMaxWidth = 150;
    static constexpr double cRowHeight = 44;

    VLNAccessorySearchViewController() : VLNViewController(ns::String(u"VLNAccessorySearchToolbar")) {}
    ~VLNAccessorySearchViewController() override;
    // Loads the interface file; nil when it yields no toolbar as the first subview.
    static std::shared_ptr<VLNAccessorySearchViewController> initWithNibName_bundle();
    ns::String className() const override { return u"VLNAccessorySearchViewController"; }

    std::shared_ptr<ui::Toolbar> pToolbarTemplate, pToolbar;
    std::shared_ptr<ui::TextField> pSearchField, pReplaceField;  // no replace field: the one-field version
    std::shared_ptr<ui::Label> pCustomSwitch;
    // What a screen reader says of the switch: both switches and their states.
    ns::String pCustomSwitchAccessibilityValue;
    std::vector<ui::BarButtonItemPtr> pPortraitHideButtons;
    std::shared_ptr<VLNTextView> pTextView;
    double pFieldWidthLandscape = 0;
    bool pCaseSensitive = false;
    bool pEntireWord = false;
    // The bar that hosts the row (beeps, the field-to-field focus flag); may be nil.
    std::weak_ptr<VLNAccessoryViewController> pBar;
    // The last search's failure (an invalid or too slow pattern), for callers that report it.
    VLNAccessorySearchFailure pLastFailure = VLNAccessorySearchFailure::None;
    ns::Integer pLastFailureOffset = 0;

    void viewDidLoad() override;
    void setupSearchBarFor_withToolbar(const std::shared_ptr<VLNTextView>& textView, const std::shared_ptr<ui::Toolbar>& toolbar);
    void colorThemeDidChange(const ns::Notification& notification);
    void setTextView(const std::shared_ptr<VLNTextView>& textView) { pTextView = textView; }
    void updateSearchBarForSize(const ui::Size& size);
    void setCurrentToSearchField();
    void setCurrentToReplaceField();
    void setNearestWordToField(ui::TextField& field);

    // ---- search and replace (+Search.cpp)
    void triggerSearch(const ns::ObjectPtr& sender);
    // Answers the number of hits in the whole text.
    ns::UInteger triggerSearchWithMode(ns::Integer mode);
    ns::UInteger countHits() { return triggerSearchWithMode(cCountOnly); }
    void triggerReplace(const ns::ObjectPtr& sender);
    void triggerReplaceWithMode(ns::Integer mode);
    // With the number of hits confirmed, or nil to count them first.
    void replaceAll(std::optional<ns::UInteger> hits);
    // Replaces every hit now, in one undo group; answers how many.
    ns::UInteger replaceAllNow();
    void replaceAndTrim();
    ns::Integer replaceAndTrimAt_moveCursor(ns::Range range, ns::UInteger moveCursor);
    void buttonAction(const ns::ObjectPtr& button);
    void customSwitchAction();
    void updateButtons();
    ns::String getCurrentSearchPattern();
    ns::RegularExpressionOptions getCurrentRegularExpressionOptions() const;
    // Nil after an alert about an invalid or too slow pattern.
    std::shared_ptr<ns::RegularExpression> getCurrentGrep();
    ns::String getReplaceString() const;
    ns::String getReplaceStringShort() const;
    bool isOneFieldVersion() const { return pReplaceField == nullptr; }
    void noFurtherHit();

    // ---- the fields' delegate
    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    bool textFieldShouldEndEditing(ui::TextField& field) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;  // searchBarSearchButtonClicked:

    // Every hit of the current pattern in the text, in order; nil after a
    // failure (alerted, and kept in pLastFailure).
    std::optional<std::vector<ns::Range>> currentHits();

private:
    void reportFailure(VLNAccessorySearchFailure failure, ns::Integer offset);
    std::shared_ptr<VLNAccessorySearchViewController> self();
    std::vector<ns::ObjectPtr> observers_;
    // Replace all's hits as confirmed, and the text they were found in.
    std::optional<ns::String> replaceAllText_;
    std::vector<ns::Range> replaceAllHits_;
};
