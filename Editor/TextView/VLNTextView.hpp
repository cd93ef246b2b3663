// The editor of every text page: a text view on the platform's text stack
// that follows the user's editor settings, lays out with the editor's
// paragraph style, relayouts long texts when their page is left (take
// breath), shows no-break spaces as middle dots on request, answers the
// geometric questions of the other editor parts and scrolls, and makes every
// change the app (not the keyboard) makes undoable.
//
// Sources: VLNTextView.cpp (set-up, settings, fonts, take breath, glyphs),
// VLNTextView+Geometry.cpp (lines, rectangles, scrolling),
// VLNTextView+Replacement.cpp (undoable replacement, massive undo),
// VLNTextView+TextInOut.cpp (loading, export, clean-up of foreign text),
// VLNTextView+Clipboard.cpp (copy and paste with the private markup type),
// VLNTextView+TypingRules.cpp (return in lists and prefixed lines, case toggle),
// VLNTextView+EditMenu.cpp (edit menu, prediction slots, key commands),
// VLNTextView+DragDrop.cpp (drag and drop delegates, post-drop steps),
// VLNTextView+DropPaste.cpp (dropped and pasted items, separators, the move).
//
// Example:
//   auto view = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
//   view->setText(ns::String(u"Hello world"));
//   view->replaceRange_withString_moveCursor({6, 5}, u"there", VLNTextViewCursorMoveBehindInsertion);
//   view->undoManager()->undo();   // "Hello world", the old selection back
#pragma once

#include "Editor/TextRules/VLNTextRules.hpp"
#include "Editor/TextView/VLNTextViewHighlightLayer.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/UI/SystemSound.hpp"
#include "Platform/UI/TextDragDrop.hpp"
#include "Platform/UI/TextView.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ui {
struct RTFColorTable;
class Button;
class GestureRecognizer;
class PinchGestureRecognizer;
}

class VLNProgressOverlay;
class VLNTextViewDropState;
struct VLNDictionaryLookupResult;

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

class VLNTextView : public ui::TextView,
                    public ui::LayoutManagerDelegate,
                    public ui::TextDragDelegate,
                    public ui::TextDropDelegate,
                    public ui::TextPasteDelegate {
public:
    // Take breath: texts longer than this are relaid out when their page is
    // left, at most once per cTakeBreathInterval per view.
    static constexpr ns::Integer cTakeBreathLength = 50000;
    static constexpr double cTakeBreathInterval = 600.0;
    static constexpr double cTakeBreathCleanupDelay = 7.5;
    static constexpr double cTakeBreathDoneDelay = 5.0;
    // Tab stops, the smallest automatic font size: the text rules'.
    static constexpr double cTabInterval = VLNTextRules::cTabInterval;
    static constexpr int cTabCount = VLNTextRules::cTabCount;
    static constexpr ns::Integer cMinimumAutomaticFontSize = VLNTextRules::cMinimumAutomaticFontSize;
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
    std::shared_ptr<ui::Button> pFontSizePinchDisplay;
    bool pNoRecallFlag = false;
    bool pCapitalizeListItem = false;
    ns::String pLastCaseToggle;
    double pVerticalXTarget = -1;
    bool pVerticalFlag = false;
    bool pBlockScrolling = false;
    std::function<void()> pScrollCompletion;
    double pScrollCompletionLastPosition = 0;
    std::vector<VLNTextViewHighlightLayerPtr> pHighlightLayers;
    std::vector<VLNTextViewHighlightLayerPtr> pFadingHighlightLayers;
    std::shared_ptr<VLNProgressOverlay> pProgressHUD;
    std::optional<ui::SystemSoundID> pSoundIDNothingFound;
    bool pSwitchingCheckbox = false;
    // The object whose actions replace the edit menu (the prediction menu
    // while it shows its suggestions); nil for the standard menu.
    ns::ObjectPtr pCustomMenuTarget;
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

    // ---- class operations: the text rules (VLNTextRules), under the view's names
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

    // ---- cursor and selection moves (VLNTextView+Moves.cpp, VLNTextView+Selection.cpp)
    // A series of up and down moves keeps its x target this long after the last one.
    static constexpr double cVerticalMoveSeriesTimeout = 2.0;
    // Selects the range widened over null glyphs; focus -1 scrolls its start
    // into view, 1 its end, anything else its middle.
    void setSelectedRangeSmart_focusOn(ns::Range range, ns::Integer focus);
    // Honoured only while pEnableSelection; a nil range is repaired.
    void setSelectedTextRange(const ui::TextRangePtr& range) override;
    void cursorLeft();
    void cursorRight();
    void cursorLeftIgnoreWritingDirection();
    void cursorRightIgnoreWritingDirection();
    void cursorWordLeft();
    void cursorWordRight();
    void cursorSentenceLeft();
    void cursorSentenceRight();
    void cursorSentenceLeftIgnoreWritingDirection();
    void cursorSentenceRightIgnoreWritingDirection();
    void cursorUp();
    void cursorDown();
    void cursorVerticalFlagReset();
    // unit: 1 character, 2 word, 3 sentence, 4 paragraph; direction -1 or 1.
    void expandSelectionBy_withDirection(std::int16_t unit, std::int16_t direction);
    void selectWordAtRange(ns::Range range);
    void selectSentenceAtRange(ns::Range range);
    void selectParagraphAtRange(ns::Range range);
    void selectNextUnknownAtRange_withDirection(ns::Range range, std::int16_t direction);
    void selectNextUnknownDo();
    void lookUpDone(const VLNDictionaryLookupResult& operation);
    void playSoundNothingFound();
    bool isCursorBehindSpace();
    ns::Integer pNextUnknownStart = 0;
    ns::Range pNextUnknownActualSelection{0, 0};
    std::int16_t pNextUnknownDirection = 1;
    bool pNextUnknownWrapped = false;

    // ---- character styles and marker colours (VLNTextView+Styles.cpp)
    // Symbolic-trait bits of a font.
    static constexpr std::uint32_t cFontTraitItalic = 1;
    static constexpr std::uint32_t cFontTraitBold = 2;
    // Nil for an empty text; at or past the end, the last character's.
    std::optional<ns::Dictionary> attributesAtIndex_effectiveRange(ns::Integer index, ns::Range* effectiveRange);
    ui::FontPtr getFontAtPosition(ns::Integer index);
    ui::ColorPtr getBackgroundColorAtPosition(ns::Integer index);
    bool isStrikethroughAtPosition(ns::Integer index);
    ui::FontPtr getBaseFont() const { return pBaseFont; }
    // A size other than the base's and the base's minus 7 (sub- and superscript).
    bool isHeadlineFont(const ui::Font& font) const;
    // The one undoable primitive: the range's attributes become exactly these.
    void setAttributes_atRange(const ns::Dictionary& attributes, ns::Range range);
    void copyAttributesFrom_to(ns::Integer index, ns::Range range);
    void applyAttributes_atRange_keepFontTraits(const ns::Dictionary& attributes, ns::Range range, bool keepFontTraits);
    void removeAttributes_atRange(const std::vector<ns::String>& keys, ns::Range range);
    void removeStylesAtRange(ns::Range range);
    // Nil removes the marker.
    void setBackgroundColor_atRange(const ui::ColorPtr& color, ns::Range range);
    // -1 subscript, 0 none, 1 superscript.
    void setSuperscript_atRange(ns::Integer value, ns::Range range);
    void toggleBoldAtRange(ns::Range range) { toggleFontTrait_atRange(cFontTraitBold, range); }
    void toggleItalicAtRange(ns::Range range) { toggleFontTrait_atRange(cFontTraitItalic, range); }
    void toggleUnderlineAtRange(ns::Range range);
    void toggleStrikethroughAtRange(ns::Range range);
    // The underline and strike-through keys only.
    void toggleAttribute_atRange(const ns::String& key, ns::Range range);
    void toggleFontTrait_atRange(std::uint32_t trait, ns::Range range);

    // ---- font size, restyling and pinch zoom (VLNTextView+FontSize.cpp)
    // The whole text in the base font, each run kept at its distance from
    // the old base; spacing from the arguments (list items keep none between
    // paragraphs); then the typing attributes and pBaseFont.
    void restyleTextWithFont_andParagraphSpacing_andLineSpacing(const ui::FontPtr& font, double paragraphSpacing,
                                                                double lineSpacing);
    // 0: automatic (the platform's body size + 1, at least 8). Nothing when
    // the base font already has the size.
    void setFontSize(ns::UInteger size);
    ns::Dictionary setTypingAttributesToFont_andParagraphSpacing_andLineSpacing(const ui::FontPtr& font,
                                                                               double paragraphSpacing, double lineSpacing);
    ns::Dictionary setTypingAttributesToUserSettings();
    void dynamicTextSizeChanged(const ns::Notification& notification);
    void handlePinchGesture(ui::GestureRecognizer& recognizer);
    void handlePinchGestureUpdateDisplay(bool show);
    // The size a pinch to `scale` chooses from the size table.
    static double pinchTargetSize(double scale, double baseSize);

    // ---- lists and check boxes (VLNTextView+Lists.cpp)
    // The paragraph of the range with its closing line break; none for an
    // empty text or a range outside it.
    ns::Range paragraphAtRange(ns::Range range);
    // The list paragraph style with no spacing between paragraphs.
    static ns::Dictionary getParagraphListStyle();
    bool isParagraphListStyleAtRange(ns::Range range);
    // Not an item: an item. An item under an item at least as deep: one
    // level deeper. Otherwise: no item any more. The kind is ignored.
    void toggleParagraphListStyle_atRange(ns::UInteger kind, ns::Range range);
    void setParagraphListStyle_atRange_to(ns::UInteger kind, ns::Range range, bool on);
    // Rewrites the start of the paragraph (and of every line in it) to the
    // prefix; answers the rewritten paragraph's range.
    ns::Range setParagraphListStylePrefix_atRange(const ns::String& prefix, ns::Range range);
    void applyAttributes_toParagraphAtRange(const ns::Dictionary& attributes, ns::Range range);
    void clearParagraphListStyleFromTypingAttributes();
    // The tap-to-position hook: a tap close to the resolved caret switches
    // a check box in the five characters around it.
    ui::TextPositionPtr closestPositionToPoint(const ui::Point& point) override;
    bool handleInteractiveCheckboxAt(ns::Integer position);

    // ---- visual highlights (VLNTextView+Highlights.cpp)
    static constexpr double cHighlightFadeInterval = 0.04;
    static constexpr float cHighlightFadeStep = 0.0475f;
    void showHighlight_withColor_atRange_clear_fadeOut_ID(ns::UInteger type, const ui::ColorPtr& color, ns::Range range,
                                                          bool clear, bool fadeOut, const std::optional<ns::String>& ID);
    void showHighlight_withColor_atRange_clear_fadeOut(ns::UInteger type, const ui::ColorPtr& color, ns::Range range,
                                                       bool clear, bool fadeOut) {
        showHighlight_withColor_atRange_clear_fadeOut_ID(type, color, range, clear, fadeOut, std::nullopt);
    }
    void clearHighlight(const ns::String& ID);
    void clearHighlights();
    void fadeHighlights();
    void addFrameHighlight_toLayer_withColor_fadeOut(const ui::Rect& rect, const VLNTextViewHighlightLayerPtr& layer,
                                                    const ui::ColorPtr& color, bool fadeOut);
    void addBulletHighlight_toLayer_withColor_fadeOut(const ui::Rect& rect, const VLNTextViewHighlightLayerPtr& layer,
                                                     const ui::ColorPtr& color, bool fadeOut);
    // The orange caret dot while the user drags the text (forwarded by the page).
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView);
    void scrollViewDidEndDragging_willDecelerate(ui::ScrollView& scrollView, bool decelerate);
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView);

    // ---- text in and out (VLNTextView+TextInOut.cpp)
    // Markup (ending with the marker comment) is read as styled text, any
    // other text shown as it is. Hides the platform's plain setter.
    void setText(const std::optional<ns::String>& text);
    // The platform's plain setter.
    void setTextWithPlain(const std::optional<ns::String>& text);
    // Nil gives NO and changes nothing; pBaseFont stays.
    bool setTextWithZVMarkdown(const std::optional<ns::String>& markup);
    // Stores the base font, then moves every run to the user's base font,
    // keeping its size distance from the stored one.
    void setAttributedText_withBaseFont(const ns::AttributedString& text, const ui::FontPtr& baseFont);
    ns::String getPlainText() const { return text(); }
    bool isStyledText() const;
    // With the marker comment.
    ns::String getZVMarkdown() const;
    // The title is escaped where it enters the page.
    ns::String getHTMLWithTitle(const ns::String& title) const;
    // RTF of the cleaned text with the fixed colour table; nil (after the
    // alert "VLN_ConversionError_RTF_Title") when the conversion failed.
    std::optional<ns::Data> getRTF() const;
    // The colour table every RTF of the editor carries (entries 1 to 16).
    static const ui::RTFColorTable& rtfColorTable();
    // Foreign styled text in the editor's styles: body text in the user's
    // base font, larger sizes as headings, markers snapped, the rest dropped.
    static ns::MutableAttributedString cleanupAttributedStringForZV(const ns::AttributedString& text);
    // The theme's text colour over the whole text (unchanged without one).
    static ns::MutableAttributedString correctViewColor(const ns::AttributedString& text);
    static ns::MutableAttributedString cleanupAttributedStringForZVWithViewColor(const ns::AttributedString& text);

    // ---- clipboard (VLNTextView+Clipboard.cpp)
    // The private pasteboard type of copied markup (UTF-8, no marker comment).
    static const ns::String cMarkdownPasteboardType;
    // Pasted markup larger than this is refused: reading it would hold the
    // main thread for long.
    static constexpr ns::Integer cLargestPaste = 20 * 1024 * 1024;
    void copy(const ns::ObjectPtr& sender) override;
    void cut(const ns::ObjectPtr& sender) override;
    void paste(const ns::ObjectPtr& sender) override;
    // The whole text as the pasteboard's string, plus its markup.
    void copyAll();
    // Nil text: the selection's. Clear: the markup item is the only one.
    void copyMarkdownToPasteboard_clearPasteboard(const std::optional<ns::AttributedString>& text, bool clear);
    bool pasteMarkdownFromPasteboard();
    static bool prepareStandardPasteboardForPaste();
    static bool hasMarkdownPasteboard();
    static void debugPasteboardContent(const ns::String& label);

    // ---- typing rules (VLNTextView+TypingRules.cpp)
    // The bullet of a new list item.
    static inline const ns::String& cListBullet = VLNTextRules::cListBullet;
    // NO when a rule made its own change (or refused a re-entrant one).
    bool shouldChangeTextInRange_replacementText(ns::Range range, const ns::String& text);
    void sendtextViewDidChange(ui::TextView& view);
    void changedSelection();
    void changedText();
    void insertDictationResult(const std::vector<ui::DictationPhrase>& phrases) override;
    void dictationRecognitionFailed();
    void dictationRecordingDidEnd();
    // word -> Word -> WORD -> word; Word -> word -> WORD -> Word.
    void toggleCaseAtRange(ns::Range range);
    // "en" matches any active English keyboard, "en_US" the one of that region.
    static bool hasKeyboardLanguage(const ns::String& code);

    // ---- edit menu and key commands (VLNTextView+EditMenu.cpp)
    static constexpr int cPredictionMenuSlots = 20;
    bool canPerformAction_withSender(const ns::String& action, const ns::ObjectPtr& sender) const override;
    // Slot N stands for the edit-menu item at position N.
    void doPredictionMenuAction(ns::Integer slot, const ns::ObjectPtr& sender);
    void select(const ns::ObjectPtr& sender) override;
    void selectAll(const ns::ObjectPtr& sender) override;
    void toggleBoldface(const ns::ObjectPtr& sender) override;
    void toggleItalics(const ns::ObjectPtr& sender) override;
    void toggleUnderline(const ns::ObjectPtr& sender) override;
    // The style action on the selection, or on the word nearest the caret.
    void actionRedirect_withSender(const ns::String& action, const ns::ObjectPtr& sender);
    // The platform's keys, and while first responder with the main screen up
    // the seven Command commands the root controller executes.
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;

    // ---- drag, drop and paste (VLNTextView+DragDrop.cpp, VLNTextView+DropPaste.cpp)
    // The setting of the drop procedure: 0 exactly, 2 new line, 3 new
    // paragraph, 4 ask each time; missing means 0.
    static const ns::String cSettingTextDrop;
    // pDropProcedureID after Cancel in the drop dialog.
    static constexpr ns::UInteger cDropProcedureCancelled = 100;
    static constexpr ns::Integer cDropProcedureAsk = 4;
    // The follow-up steps of a drop (space fix, removal of the moved
    // source, keyboard reopen) run this long after it.
    static constexpr double cPostDropDelay = 0.66;
    // View animations stay off this long after a drop proposal closed the keyboard.
    static constexpr double cAnimationsOffDelay = 0.1;
    std::vector<ui::DragItemPtr> textDraggableView_itemsForDrag(ui::TextView& view, const ui::TextDragRequest& request) override;
    void textDraggableView_dragSessionWillBegin(ui::TextView& view, ui::DragSession& session) override;
    ui::TextDropEditability textDroppableView_willBecomeEditableForDrop(ui::TextView& view,
                                                                       const ui::TextDropRequest& request) override;
    ui::TextDropProposal textDroppableView_proposalForDrop(ui::TextView& view, const ui::TextDropRequest& request) override;
    void textDroppableView_willPerformDrop(ui::TextView& view, const ui::TextDropRequest& request) override;
    void textDroppableView_dropSessionDidEnter(ui::TextView& view, ui::DropSession& session) override;
    void textDroppableView_dropSessionDidExit(ui::TextView& view, ui::DropSession& session) override;
    void textDroppableView_dropSessionDidEnd(ui::TextView& view, ui::DropSession& session) override;
    void animationsOn();
    void textPasteConfigurationSupporting_transformPasteItem(ui::TextView& view, const ui::TextPasteItemPtr& item) override;
    // Called on the item loader's thread with the loaded string or styled string.
    void textPaste_forItem(const ui::ItemProviderObject& content, const ui::TextPasteItemPtr& item);
    // Main thread: the procedure at once from the setting, or after the
    // drop dialog's answer (asked once per drop).
    void textPasteGetProcedureWithCompletion(ns::Block<void(ns::UInteger)> completion);
    ns::AttributedString textPasteConfigurationSupporting_combineItemAttributedStrings_forRange(
        ui::TextView& view, const std::vector<ns::AttributedString>& strings, const ui::TextRangePtr& range) override;
    bool textPasteConfigurationSupporting_shouldAnimatePasteOfAttributedString_toRange(ui::TextView& view,
                                                                                    const ns::AttributedString& text,
                                                                                    const ui::TextRangePtr& range) override;
    // Schedules the follow-up steps of the drop for the inserted range; each
    // runs once per drop.
    bool shouldAnimateFixForiOS13(ns::Range range);
    void doPostDropStuff();
    void reopenKeyboardAfterDrop();
    // The drop dialog is on screen.
    bool isDropDialogShown() const;

private:
    // Dropped content in the editor's styles as the item's result (main thread).
    void evaluateDroppedContent(const ui::ItemProviderObject& content, const ui::TextPasteItemPtr& item, ns::UInteger procedure);
    void scheduleDropStep(int kind, ns::Range range);
    void runDropStep(int kind, std::uint64_t step);
    std::shared_ptr<VLNTextViewDropState> dropState_;

    void initInstance();
    // The edit actions of the prediction slots.
    void registerPredictionMenuActions();
    // Return in a list paragraph or after a prefix; nil when no rule applies.
    bool shouldChangeForReturn(ns::Range range);
    void scheduleDidChange();
    std::shared_ptr<VLNTextView> self();
    void pollScrollCompletion();
    // Restarts the one fading chain: the next step after cHighlightFadeInterval.
    void scheduleFadeHighlights();
    // The caret after a replacement of (location, oldLength) by newLength units.
    void moveCursorAfterReplacement(ns::UInteger moveCursor, ns::Range range, ns::Integer newLength, ns::Range before);
    void tellDelegateDidChange();
    // A run of the text as it was before a style command changed anything.
    struct Run {
        ns::Dictionary attributes;
        ns::Range range;
    };
    // The runs of the range (clamped to the text). An empty range at an empty
    // selection stands for the typing attributes: one run of length 0.
    std::vector<Run> runsForStyling(ns::Range range);
    // Each run's new attributes, or nil to leave it: through the primitive,
    // or into the typing attributes for the caret's run.
    void restyleRuns(const std::vector<Run>& runs, const std::function<std::optional<ns::Dictionary>(const Run&)>& change);
    // Registers the undo of replacing `range` by `newText` through `edit`,
    // then runs the edit (its redo) once.
    void replaceUndoably(const ns::String& name, ns::Range range, const ns::String& newText, ns::UInteger moveCursor,
                         std::function<void(ui::TextStorage&)> edit);
    std::vector<ns::ObjectPtr> observers_;
    // While a cut runs, the platform's copy inside it adds no markup: the cut
    // adds the removed text's own.
    bool cutting_ = false;
};
