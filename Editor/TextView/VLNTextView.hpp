// The editor of every text page: a text view on the platform's text stack
// that follows the user's editor settings, lays out with the editor's
// paragraph style, relayouts long texts when their page is left (take
// breath), shows no-break spaces as middle dots on request, answers the
// geometric questions of the other editor parts and scrolls, and makes every
// change the app (not the keyboard) makes undoable.
//
// Sources: VLNTextView.cpp (set-up, settings, fonts, take breath, glyphs),
// VLNTextView+Geometry.cpp (lines, rectangles, scrolling),
// VLNTextView+Replacement.cpp (undoable replacement, massive undo).
//
// Example:
//   auto view = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
//   view->setText(ns::String(u"Hello world"));
//   view->replaceRange_withString_moveCursor({6, 5}, u"there", VLNTextViewCursorMoveBehindInsertion);
//   view->undoManager()->undo();   // "Hello world", the old selection back
#pragma once

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/UI/SystemSound.hpp"
#include "Platform/UI/TextView.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ui {
class PinchGestureRecognizer;
}

class VLNProgressOverlay;

namespace ns {
class Notification;
}

// Where the caret goes after an editor replacement.
enum VLNTextViewCursorMove : ns::UInteger {
    VLNTextViewCursorMoveNone = 0,
    VLNTextViewCursorMoveToRangeStart = 1,
    VLNTextViewCursorMoveBehindInsertion = 2,
    VLNTextViewCursorMoveSelectInsertion = 3,
    VLNTextViewCursorMoveKeepSelection = 4,
};

// The settings keys the editor reads, and the broadcast of a changed one
// (its object is the key).
inline const ns::String kAppSettingChanged = u"kAppSettingChanged";
inline const ns::String VLN_Settings_FontFace = u"VLN_Settings_FontFace";
inline const ns::String VLN_Settings_FontFaceExtended = u"VLN_Settings_FontFaceExtended";
inline const ns::String VLN_Settings_FontSize = u"VLN_Settings_FontSize";
inline const ns::String VLN_Settings_ParagraphSpacing = u"VLN_Settings_ParagraphSpacing";
inline const ns::String VLN_Settings_LineSpacing = u"VLN_Settings_LineSpacing";
inline const ns::String VLN_Settings_AutoCapital = u"VLN_Settings_AutoCapital";
inline const ns::String VLN_Settings_AutoCorrect = u"VLN_Settings_AutoCorrect";
inline const ns::String VLN_Settings_PredictionMenu = u"VLN_Settings_PredictionMenu";
inline const ns::String VLN_Settings_AllowFontSizePinching = u"VLN_Settings_AllowFontSizePinching";
inline const ns::String VLN_Settings_ShowNBSP = u"VLN_Settings_ShowNBSP";
inline const ns::String VLNAccessoryToolbarDidChangeNotification = u"VLNAccessoryToolbarDidChangeNotification";
inline const ns::String VLNThemeManagerDidChangeThemeNotification = u"VLNThemeManagerDidChangeThemeNotification";

class VLNTextView : public ui::TextView, public ui::LayoutManagerDelegate {
public:
    // Take breath: texts longer than this are relaid out when their page is
    // left, at most once per cTakeBreathInterval per view.
    static constexpr ns::Integer cTakeBreathLength = 50000;
    static constexpr double cTakeBreathInterval = 600.0;
    static constexpr double cTakeBreathCleanupDelay = 7.5;
    static constexpr double cTakeBreathDoneDelay = 5.0;
    // Tab stops every cTabInterval points, cTabCount of them.
    static constexpr double cTabInterval = 38.0;
    static constexpr int cTabCount = 54;
    // Smallest automatic base font size.
    static constexpr ns::Integer cMinimumAutomaticFontSize = 8;
    // How often a scroll with completion looks whether scrolling came to rest.
    static constexpr double cScrollCompletionPoll = 0.1;
    // The progress overlay of a massive undo hides this long after the group closed.
    static constexpr double cProgressOverlayHideDelay = 0.25;

    explicit VLNTextView(const ui::Rect& frame);
    ~VLNTextView() override;
    // initWithFrame: the platform view, then initInstance.
    static std::shared_ptr<VLNTextView> textViewWithFrame(const ui::Rect& frame);
    ns::String className() const override { return u"VLNTextView"; }

    // ---- fields (plain properties)
    ui::FontPtr pBaseFont;
    bool pEnableSelection = false;
    ns::Date pLastMemoryCleanup;
    std::shared_ptr<ui::PinchGestureRecognizer> aPinchGesture;
    double pFontSizePinchStartSize = 0;
    double pFontSizePinchCurrentSize = 0;
    bool pNoRecallFlag = false;
    bool pCapitalizeListItem = false;
    ns::String pLastCaseToggle;
    double pVerticalXTarget = -1;
    bool pVerticalFlag = false;
    bool pBlockScrolling = false;
    std::function<void()> pScrollCompletion;
    double pScrollCompletionLastPosition = 0;
    std::vector<ns::ObjectPtr> pHighlightLayers;
    std::vector<ns::ObjectPtr> pFadingHighlightLayers;
    std::shared_ptr<VLNProgressOverlay> pProgressHUD;
    std::optional<ui::SystemSoundID> pSoundIDNothingFound;
    bool pSwitchingCheckbox = false;
    ns::Range pDragRange{0, 0};
    ns::UInteger pDropProcedureID = 0;
    bool pDropFlyingAbove = false, pDropIsTextPaste = false, pDropViewSameAsDrag = false, pDropWithDialog = false,
         pDropIsReceiver = false, pDropKeyboardWasOpen = false, pDragKeyboardWasOpen = false,
         pDropIsContentEvaluated = false, pDropFixForIOS13 = false;

    // ---- life cycle
    void viewWillAppear();
    void viewWillDisappear() {}
    bool becomeFirstResponder() override;

    // ---- settings
    void applyEditorUserSettings();
    void applyAllowFontSizePinchingUserSettings();
    // Re-reads the base font and relays the text out with the settings.
    virtual void restyleTextWithUserSettings();
    void settingDidChange(const ns::Notification& notification);
    void toolbarDidChange(const ns::Notification& notification);
    void onThemeDidChangeNotification(const ns::Notification&) {}

    // ---- class operations
    static ui::FontPtr getUserSettingsBaseFont();
    static double getUserSettingsLineSpacing();
    static double getUserSettingsParagraphSpacing();
    static void addDefaultTabsToParagraphStyle(ui::MutableParagraphStyle& style);
    // Level 0 to 3; other levels answer the base font.
    static ui::FontPtr getHeadlineFont_withBaseFont(ns::Integer level, const ui::FontPtr& baseFont);
    // The editor's paragraph style, built afresh from the settings.
    static ui::ParagraphStylePtr defaultParagraphStyle();
    // Makes the editor's paragraph style the app's default (at start).
    static void installDefaultParagraphStyle();

    // ---- take breath
    void takeBreathIfNeeded();
    void takeBreathCleanup();
    void takeBreathDone();

    // ---- glyphs: no-break spaces shown as middle dots
    ns::UInteger layoutManager_shouldGenerateGlyphs_properties_characterIndexes_font_forGlyphRange(
        ui::LayoutManager& layoutManager, std::span<const ui::Glyph> glyphs, std::span<const ns::Integer> properties,
        std::span<const ns::UInteger> characterIndexes, const std::shared_ptr<const ui::Font>& font,
        ns::Range glyphRange) override;
    static ui::Glyph getGlyphFor_andFont(const ns::String& character, const ui::FontPtr& font);

    // ---- geometry and scrolling (VLNTextView+Geometry.cpp)
    ns::Range rangeOfLineAtCharacterPosition(ns::Integer position);
    ns::Integer lineNumberAtCharacterPosition(ns::Integer position);
    ns::Integer countLines();
    ui::Rect rectOfRange(ns::Range range);
    // The platform's rectangle strings, one per laid-out line.
    std::vector<ns::String> rectsOfRange(ns::Range range);
    ns::Range rangeFromUITextRange(const ui::TextRangePtr& range) const;
    ui::TextRangePtr textRangeFromNSRange(ns::Range range) const;
    bool isCursorVisible();
    bool isSelectionVisible();
    void forceCursorToBeVisible();
    void ensureLayout();
    void scrollRangeToVisible(ns::Range range) override;
    void scrollRangeToVisible_withCompletion(ns::Range range, std::function<void()> completion);
    void scrollPOIToVisible_withRange(ns::Integer pointOfInterest, ns::Range range);
    void setContentOffset(const ui::Point& offset) override;
    void setContentOffset_animated(const ui::Point& offset, bool animated) override;
    void stopScrolling();
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView);

    // ---- undoable replacement (VLNTextView+Replacement.cpp)
    void replaceRange_withString_moveCursor(ns::Range range, const ns::String& string, ns::UInteger moveCursor);
    void replaceRange_withString_moveCursor_keepCapitalization(ns::Range range, const ns::String& string,
                                                               ns::UInteger moveCursor, bool keepCapitalization);
    void replaceRange_withAttributedString_moveCursor(ns::Range range, const ns::AttributedString& text,
                                                      ns::UInteger moveCursor);
    void insertAdjacent_forWordAtRange(const ns::String& word, ns::Range range);
    // Registers `undo`; undoing registers the swapped pair, so redo works.
    void registerUndoWithName_undoBlock_redoBlock(const ns::String& name, std::function<void()> undo,
                                                  std::function<void()> redo);
    void beginMassiveUndo(const ns::String& message);
    void endMassiveUndo(const ns::String& message);
    bool isMassiveUndoInProgress() const { return pProgressHUD != nullptr; }
    void registerMassiveUndo_withHUDMessage(bool begin, const ns::String& message);

private:
    void initInstance();
    std::shared_ptr<VLNTextView> self();
    void pollScrollCompletion();
    // The caret after a replacement of (location, oldLength) by newLength units.
    void moveCursorAfterReplacement(ns::UInteger moveCursor, ns::Range range, ns::Integer newLength, ns::Range before);
    void tellDelegateDidChange();
    // Registers the undo of replacing `range` by `newText` through `edit`,
    // then runs the edit (its redo) once.
    void replaceUndoably(const ns::String& name, ns::Range range, const ns::String& newText, ns::UInteger moveCursor,
                         std::function<void(ui::TextStorage&)> edit);
    std::vector<ns::ObjectPtr> observers_;
};
