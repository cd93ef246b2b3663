// Text views: a scroll view over styled text laid out by its own text stack
// (one text storage, one layout manager, one text container whose width
// follows the view), with a selection, typing attributes, the keyboard's
// input path, undo, the standard edit actions and the hardware keys.
//
// Every change made through the input path runs in this order: the
// delegate's should-change (NO drops it), the replacement inside one editing
// batch of the storage, the inverse registered with the view's undo manager,
// the caret moved, the caret scrolled into view, then did-change and
// did-change-selection. The whole-text setters ask nobody and register no
// undo, as on the platform.
//
// Undo steps of typing (cTypingCoalescing): characters typed one after the
// other, each at the caret the previous one left, join one undo step, and so
// do backspaces that each delete right before the previous one. The step
// ends when the selection moves by any other means, when a deletion follows
// typing or typing follows a deletion, when a line break is typed (which is
// a step of its own), on any other change, and on undo or redo.
//
// Coordinates: the layout manager works in text-container coordinates; the
// view's content coordinates add the text container inset.
//
// Example:
//   auto view = ui::TextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
//   view->setText(ns::String(u"Hello"));
//   view->becomeFirstResponder();
//   view->insertText(u"!");                 // "Hello!", caret at 6
//   view->undoManager()->undo();            // "Hello"
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/UI/ScrollView.hpp"
#include "Platform/UI/TextInput.hpp"

#include <optional>

namespace ns {
class UndoManager;
}

namespace ui {

class Font;
class LayoutManager;
class TextContainer;
class TextStorage;
class TextView;
using FontPtr = std::shared_ptr<const Font>;

// The text view's delegate is also its scroll view's delegate.
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool textView_shouldChangeTextInRange_replacementText(TextView&, ns::Range, const ns::String&) { return true; }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

// What the platform posts around editing, with the view as object.
inline const ns::String UITextViewTextDidBeginEditingNotification = u"UITextViewTextDidBeginEditingNotification";
inline const ns::String UITextViewTextDidChangeNotification = u"UITextViewTextDidChangeNotification";
inline const ns::String UITextViewTextDidEndEditingNotification = u"UITextViewTextDidEndEditingNotification";

// Inputs of hardware keys that are not characters.
inline const ns::String UIKeyInputBackspace = u"\b";
inline const ns::String UIKeyInputReturn = u"\r";
inline const ns::String UIKeyInputTab = u"\t";
inline const ns::String UIKeyInputDelete = u"UIKeyInputDelete";

class TextView : public ScrollView {
public:
    // The caret's width in points.
    static constexpr double cCaretWidth = 2.0;
    // The inset the platform puts around the text container.
    static constexpr EdgeInsets cDefaultTextContainerInset{8, 0, 8, 0};
    // See the file comment: consecutive keystrokes join one undo step.
    static constexpr bool cTypingCoalescing = true;

    TextView() : TextView(Rect{}) {}
    explicit TextView(const Rect& frame);
    ~TextView() override;
    static std::shared_ptr<TextView> textViewWithFrame(const Rect& frame) { return std::make_shared<TextView>(frame); }

    // ---- the text stack
    // The view is its storage's delegate: edits made on the storage directly
    // resize the content and keep the selection inside the text. A delegate
    // set in its place takes that over.
    const std::shared_ptr<TextStorage>& textStorage() const { return storage_; }
    const std::shared_ptr<LayoutManager>& layoutManager() const { return layoutManager_; }
    const std::shared_ptr<TextContainer>& textContainer() const { return container_; }
    EdgeInsets textContainerInset() const { return textContainerInset_; }
    void setTextContainerInset(const EdgeInsets& inset);

    // ---- text
    // Never nil: a text view without text has the empty text.
    ns::String text() const;
    // Replaces the whole text; the new text takes the view's font and text
    // colour. The caret goes to the end and the view's undo steps are
    // forgotten (they describe a text that is gone).
    void setText(const std::optional<ns::String>& text);
    // As setText, reading `text` in place (a document's whole text is not
    // copied on its way into the view).
    void setPlainText(const ns::String& text);
    const ns::AttributedString& attributedText() const;
    // Replaces the whole styled text, keeping its attributes as they are. The
    // caret goes to the end and the undo steps are forgotten.
    void setAttributedText(const ns::AttributedString& text);
    // Setting a font or a colour restyles the whole text with it.
    FontPtr font() const { return font_; }
    void setFont(FontPtr font);
    KeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(KeyboardAppearance appearance) { keyboardAppearance_ = appearance; }
    ColorPtr textColor() const { return textColor_; }
    void setTextColor(ColorPtr color);

    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    bool allowsEditingTextAttributes() const { return allowsEditingTextAttributes_; }
    void setAllowsEditingTextAttributes(bool allows) { allowsEditingTextAttributes_ = allows; }

    std::shared_ptr<TextViewDelegate> delegate() const { return textDelegate_.lock(); }
    void setDelegate(const std::shared_ptr<TextViewDelegate>& delegate);

    // ---- selection and typing attributes
    ns::Range selectedRange() const { return selection_; }
    // Clamped to the text and widened to whole characters; tells the
    // delegate when it changed.
    virtual void setSelectedRange(ns::Range range);
    TextRangePtr selectedTextRange() const { return TextRange::withRange(selection_); }
    virtual void setSelectedTextRange(const TextRangePtr& range);
    // What typed text gets: those of the character before the caret (the
    // first character at the start), the view's font and colour in an empty
    // text. Recomputed on every selection change.
    const ns::Dictionary& typingAttributes() const { return typingAttributes_; }
    virtual void setTypingAttributes(const ns::Dictionary& attributes);

    // ---- text positions (UTF-16 offsets)
    TextPositionPtr beginningOfDocument() const;
    TextPositionPtr endOfDocument() const;
    // Nil when the result lies outside the text.
    TextPositionPtr positionFromPosition_offset(const TextPositionPtr& position, ns::Integer offset) const;
    ns::Integer offsetFromPosition_toPosition(const TextPositionPtr& from, const TextPositionPtr& to) const;
    // Nil when either position is nil or outside the text.
    TextRangePtr textRangeFromPosition_toPosition(const TextPositionPtr& from, const TextPositionPtr& to) const;
    std::optional<ns::String> textInRange(const TextRangePtr& range) const;
    // Geometry in the view's content coordinates.
    virtual TextPositionPtr closestPositionToPoint(const Point& point);
    Rect caretRectForPosition(const TextPositionPtr& position);
    // The base writing direction of the paragraph at the position (Backward:
    // of the character before it): the paragraph style's when it sets one,
    // else the one its first strong character gives (Unicode's rules),
    // left to right when it has none.
    WritingDirection baseWritingDirectionForPosition_inDirection(const TextPositionPtr& position,
                                                                 TextStorageDirection direction) const;
    Rect firstRectForRange(const TextRangePtr& range);
    // The composed character under the point, or nil off the text.
    TextRangePtr characterRangeAtPoint(const Point& point);
    virtual void scrollRangeToVisible(ns::Range range);

    // ---- the keyboard's input path
    bool hasText() const;
    // Types at the selection (the typing attributes apply).
    virtual void insertText(const ns::String& text);
    // Deletes the selection, or the whole composed character before the caret.
    virtual void deleteBackward();
    // Deletes the selection, or the whole composed character after the caret.
    virtual void deleteForward();
    // Replaces the range with plain text in the attributes of the text there.
    virtual void replaceRange_withText(const TextRangePtr& range, const ns::String& text);
    // The phrases' texts joined replace the selection; empty results do nothing.
    virtual void insertDictationResult(const std::vector<DictationPhrase>& phrases);
    // The undo manager of this view (its own).
    std::shared_ptr<ns::UndoManager> undoManager() const { return undoManager_; }

    // ---- input traits and the input accessory
    TextInputTraits& inputTraits() { return traits_; }
    const TextInputTraits& inputTraits() const { return traits_; }
    ViewPtr inputAccessoryView() const { return inputAccessoryView_; }
    // Takes effect on the keyboard at the next reloadInputViews or becoming first responder.
    void setInputAccessoryView(ViewPtr view) { inputAccessoryView_ = std::move(view); }
    void reloadInputViews();

    // ---- responder
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool canPerformAction_withSender(const ns::String& action, const ns::ObjectPtr& sender) const override;
    std::vector<std::shared_ptr<KeyCommand>> keyCommands() const override;

    // ---- edit actions (the edit menu and the hardware keys send them; a
    // subclass's override is what they reach)
    virtual void copy(const ns::ObjectPtr& sender);
    virtual void cut(const ns::ObjectPtr& sender);
    virtual void paste(const ns::ObjectPtr& sender);
    virtual void select(const ns::ObjectPtr& sender);
    virtual void selectAll(const ns::ObjectPtr& sender);
    // The "delete:" action.
    virtual void delete_(const ns::ObjectPtr& sender);
    virtual void toggleBoldface(const ns::ObjectPtr& sender);
    virtual void toggleItalics(const ns::ObjectPtr& sender);
    virtual void toggleUnderline(const ns::ObjectPtr& sender);
    virtual void makeTextWritingDirectionLeftToRight(const ns::ObjectPtr& sender);
    virtual void makeTextWritingDirectionRightToLeft(const ns::ObjectPtr& sender);

    void setFrame(const Rect& frame) override;
    void layoutSubviews() override;
    ns::String description() const override;

private:
    struct Change;
    struct TypingRun;
    class StorageObserver;
    void storageDidProcessEditing();
    enum class Keystroke { None, Typing, Deleting };

    void setUpActions();
    void loadText(const ns::AttributedString& text);
    void loadText(const ns::String& text, const ns::Dictionary& attributes);
    void updateContainerWidth();
    void updateContentSize();
    ns::Dictionary defaultAttributes() const;
    void restyle(const ns::String& name, const ns::Id& value);
    void changeSelection(ns::Range range, bool notify);
    void selectionDidChange();
    ns::Range clampedRange(ns::Range range) const;

    // The shared path of every change (see the file comment); false when the
    // delegate refused it.
    // The caret goes behind the replacement unless `selectionAfter` is given.
    // Typed text takes the typing attributes as they are after the
    // delegate's answer (the delegate may change them).
    enum class Styling { AsGiven, Typed };
    bool replace(ns::Range range, const ns::AttributedString& replacement, Keystroke keystroke,
                 std::optional<ns::Range> selectionAfter = std::nullopt, Styling styling = Styling::AsGiven);
    void applyChange(const Change& change, bool forward);
    void registerUndo(const std::shared_ptr<Change>& change);
    // Registers the action that applies the change (forward: redoes it).
    void registerStep(const std::shared_ptr<Change>& change, bool forward);
    void endTypingRun();
    // After the text changed: the selection moves there, the caret is
    // scrolled into view, then did-change and did-change-selection.
    void didChange(ns::Range selection);
    void didChangeText();
    void scrollCaretToVisible();

    // Attribute edits of the selection (or of the typing attributes), undoable.
    void changeAttributes(const std::function<void(ns::MutableAttributedString&)>& edit,
                          const std::function<void(ns::Dictionary&)>& editTyping);
    void toggleFontTrait(std::uint32_t trait);
    void setWritingDirection(ns::Integer direction);

    // Caret moves of the hardware keys.
    void moveCaret(ns::Integer target, bool extend);
    // The end of the selection that Shift and the arrows move.
    ns::Integer activeEnd() const;
    ns::Integer lineBoundary(ns::Integer index, bool forward);

    std::shared_ptr<TextStorage> storage_;
    std::shared_ptr<StorageObserver> storageObserver_;
    std::shared_ptr<LayoutManager> layoutManager_;
    std::shared_ptr<TextContainer> container_;
    std::shared_ptr<ns::UndoManager> undoManager_;
    EdgeInsets textContainerInset_ = cDefaultTextContainerInset;
    FontPtr font_;
    ColorPtr textColor_;
    KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
    bool editable_ = true;
    bool selectable_ = true;
    bool allowsEditingTextAttributes_ = false;
    std::weak_ptr<TextViewDelegate> textDelegate_;
    ns::Range selection_{0, 0};
    ns::Dictionary typingAttributes_;
    TextInputTraits traits_;
    ViewPtr inputAccessoryView_;
    std::shared_ptr<TypingRun> typingRun_;
    // The anchor of a selection extended with Shift and the arrows.
    ns::Integer selectionAnchor_ = 0;
};

using TextViewPtr = std::shared_ptr<TextView>;

}  // namespace ui
