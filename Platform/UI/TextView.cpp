// Text views: the text stack, the whole-text setters, the selection with its
// typing attributes, and the geometry of positions.
#include "Platform/UI/TextView.hpp"

#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/TextContainer.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <unicode/ubidi.h>

#include <algorithm>

namespace ui {

// Passes finished storage edits on to the view. The ranges are dropped because the view reads the
// new length from the storage itself. The view cannot give out a shared_ptr to itself while it is
// being constructed, but it can give out this object.
class TextView::StorageObserver : public TextStorageDelegate {
public:
    explicit StorageObserver(TextView* view) : view_(view) {}
    void textStorage_didProcessEditing_range_changeInLength(TextStorage&, ns::UInteger, ns::Range, ns::Integer) override {
        view_->storageDidProcessEditing();
    }

private:
    TextView* view_;  // the view owns this observer
};

TextView::TextView(const Rect& frame) : ScrollView(frame) {
    storage_ = std::make_shared<TextStorage>();
    storageObserver_ = std::make_shared<StorageObserver>(this);
    storage_->setDelegate(storageObserver_);
    layoutManager_ = std::make_shared<LayoutManager>();
    // The width of 0 is a placeholder until updateContainerWidth below sets it from the frame.
    // That call must come before updateContentSize, which measures the text laid out at that
    // width.
    container_ = std::make_shared<TextContainer>(Size{0, TextContainer::cUnboundedHeight});
    container_->setWidthTracksTextView(true);
    layoutManager_->addTextContainer(container_);
    storage_->addLayoutManager(layoutManager_);
    undoManager_ = std::make_shared<ns::UndoManager>();
    setUpActions();
    updateContainerWidth();
    updateContentSize();
}

TextView::~TextView() {
    // The undo actions refer to this view weakly; drop them with it.
    undoManager_->removeAllActions();
}

ns::String TextView::description() const {
    return ns::stringWithFormat("<%@: frame %@; text length %ld; selection %@>", className(), ns::StringFromRect(frame()),
                                storage_->length(), ns::StringFromRange(selection_));
}

// ---- the stack and its geometry ----------------------------------------------------------

void TextView::updateContainerWidth() {
    // A container that does not track the view keeps the width it was given.
    if (!container_->widthTracksTextView()) return;
    // A frame 320 wide with insets of 5 on both sides leaves 310 for the text; insets wider than
    // the frame leave 0, never a negative width.
    double width = std::max(0.0, frame().size.width - textContainerInset_.left - textContainerInset_.right);
    if (container_->size().width != width) container_->setSize({width, container_->size().height});
}

// The content is as wide as the frame, so text scrolls vertically only. Its height is the bottom
// of the used rect plus both insets: 40 with insets of 8 and 8 gives 56.
void TextView::updateContentSize() {
    Rect used = layoutManager_->usedRectForTextContainer(*container_);
    setContentSize({frame().size.width, used.maxY() + textContainerInset_.top + textContainerInset_.bottom});
}

void TextView::setFrame(const Rect& frame) {
    NS_ASSERT_MAIN_THREAD();
    // The base class stores the frame first, because both updates below read it back through
    // frame().
    ScrollView::setFrame(frame);
    updateContainerWidth();
    updateContentSize();
}

void TextView::setTextContainerInset(const EdgeInsets& inset) {
    NS_ASSERT_MAIN_THREAD();
    textContainerInset_ = inset;
    updateContainerWidth();
    updateContentSize();
}

// ---- whole text ---------------------------------------------------------------------------

ns::String TextView::text() const { return storage_->string(); }

const ns::AttributedString& TextView::attributedText() const { return *storage_; }

// The style of text that brings none of its own. An unset font or colour is left out, so its key
// is absent instead of holding nil.
ns::Dictionary TextView::defaultAttributes() const {
    ns::Dictionary attributes;
    if (font_) attributes.setObject_forKey(font_, ns::FontAttributeName);
    if (textColor_) attributes.setObject_forKey(textColor_, ns::ForegroundColorAttributeName);
    return attributes;
}

void TextView::storageDidProcessEditing() {
    // The layout managers hear of the edit after the delegate: the content
    // size follows when layout requests are served, at the end of the turn.
    setNeedsLayout();
    // A selection that still fits is left where it is, even if text before it changed. When 10
    // units shrink to 4, {8, 2} becomes {4, 0}. The delegate is not told, and the typing
    // attributes are not refreshed here; whoever edits the storage does that through
    // changeSelection or selectionDidChange.
    if (selection_.max() > storage_->length()) selection_ = clampedRange(selection_);
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Does the measuring that storageDidProcessEditing put off, when the layout managers know of
    // the edit.
    updateContentSize();
}

// Replaces the whole text. The caret goes to the end without a word to the delegate.
void TextView::loadText(const ns::AttributedString& text) {
    NS_ASSERT_MAIN_THREAD();
    endTypingRun();
    // Undo actions recorded for the old text would apply their ranges to the new one, so they go
    // first. A view not yet owned by a shared_ptr has no target to look up, and the step is
    // skipped.
    if (auto self = weak_from_this().lock()) undoManager_->removeAllActionsWithTarget(self);
    storage_->beginEditing();
    storage_->setAttributedString(text);
    storage_->endEditing();
    // Measured at once instead of at the next layout, so a caller can read the right content size
    // straight after setting the text.
    updateContentSize();
    changeSelection({storage_->length(), 0}, false);
    setNeedsDisplay();
}

// As loading the attributed text of `text` in `attributes`, without making it first.
void TextView::loadText(const ns::String& text, const ns::Dictionary& attributes) {
    NS_ASSERT_MAIN_THREAD();
    endTypingRun();
    // As above, undo actions for the replaced text must not survive it.
    if (auto self = weak_from_this().lock()) undoManager_->removeAllActionsWithTarget(self);
    storage_->beginEditing();
    storage_->setString_attributes(text, attributes);
    storage_->endEditing();
    updateContentSize();
    changeSelection({storage_->length(), 0}, false);
    setNeedsDisplay();
}

void TextView::setText(const std::optional<ns::String>& text) {
    // Nil is treated as empty text; the defaults still matter then, as the typing attributes come
    // from them.
    if (text) loadText(*text, defaultAttributes());
    else loadText(ns::String(), defaultAttributes());
}

void TextView::setPlainText(const ns::String& text) { loadText(text, defaultAttributes()); }

void TextView::setAttributedText(const ns::AttributedString& text) { loadText(text); }

// Sets one attribute over the whole text, replacing differing values of single runs, or removes it
// when the value is nil. Callers store the new font or colour in its member first, because with
// empty text selectionDidChange reads it from there through defaultAttributes.
void TextView::restyle(const ns::String& name, const ns::Id& value) {
    NS_ASSERT_MAIN_THREAD();
    if (storage_->length() > 0) {
        storage_->beginEditing();
        if (value.isNil()) {
            storage_->removeAttribute_range(name, {0, storage_->length()});
        } else {
            storage_->addAttribute_value_range(name, value, {0, storage_->length()});
        }
        storage_->endEditing();
        updateContentSize();
    }
    // Runs for empty text too, so that the next typed character has the new style.
    selectionDidChange();
    setNeedsDisplay();
}

void TextView::setFont(FontPtr font) {
    font_ = std::move(font);
    restyle(ns::FontAttributeName, font_);
}

void TextView::setTextColor(ColorPtr color) {
    textColor_ = std::move(color);
    restyle(ns::ForegroundColorAttributeName, textColor_);
}

void TextView::setEditable(bool editable) {
    NS_ASSERT_MAIN_THREAD();
    // Editing ends (and the keyboard goes) before the view stops being editable.
    if (!editable && isFirstResponder()) resignFirstResponder();
    editable_ = editable;
}

void TextView::setDelegate(const std::shared_ptr<TextViewDelegate>& delegate) {
    // The delegate is registered twice: here for the text callbacks and in the base class for the
    // scrolling ones. Both must name the same object.
    textDelegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

// ---- selection -----------------------------------------------------------------------------

ns::Range TextView::clampedRange(ns::Range range) const {
    // Read around the ends only: the whole text would take in what was just typed.
    const ns::Integer length = storage_->length();
    // The length counts from the clamped start: in 10 units {8, 5} becomes {8, 2}, while {-3, 5}
    // becomes {0, 5}. A negative length gives an empty range at the start.
    ns::Integer start = std::clamp<ns::Integer>(range.location, 0, length);
    ns::Integer end = std::clamp<ns::Integer>(range.length < 0 ? start : start + range.length, start, length);
    // Never between the halves of a composed character.
    if (start > 0 && start < length) start = storage_->rangeOfComposedCharacterSequenceAtIndex(start).location;
    // The start moves back and the end moves forward, so a half-covered character is taken whole.
    // With a surrogate pair at units 1 and 2, {2, 1} becomes {1, 2}.
    if (end > 0 && end < length) {
        ns::Range composed = storage_->rangeOfComposedCharacterSequenceAtIndex(end);
        if (composed.location != end) end = composed.location + composed.length;
    }
    return {start, end - start};
}

void TextView::selectionDidChange() {
    // Typing goes on in the style of the text before the caret.
    ns::Integer length = storage_->length();
    if (length == 0) {
        typingAttributes_ = defaultAttributes();
    } else {
        // The selection {5, 2} takes the style of unit 4; at the start of the text there is
        // nothing before, so the first character's style serves.
        ns::Integer at = selection_.location > 0 ? selection_.location - 1 : 0;
        typingAttributes_ = storage_->attributesAtIndex_effectiveRange(std::min(at, length - 1), nullptr);
    }
    layoutManager_->setTypingAttributes(typingAttributes_);
}

// The common end of selection changes: it clamps, resets the anchor to the start and renews the
// typing attributes, even when the range stays the same. Attributes set through
// setTypingAttributes are therefore lost on any call.
void TextView::changeSelection(ns::Range range, bool notify) {
    ns::Range clamped = clampedRange(range);
    bool changed = clamped != selection_;
    selection_ = clamped;
    selectionAnchor_ = clamped.location;
    selectionDidChange();
    // Compared after clamping, so a range that clamps back to the current selection is no change.
    // The state is complete by now, and the delegate may read it or set another selection.
    if (changed && notify) {
        if (auto d = delegate()) d->textViewDidChangeSelection(*this);
    }
}

void TextView::setSelectedRange(ns::Range range) {
    NS_ASSERT_MAIN_THREAD();
    endTypingRun();
    changeSelection(range, true);
}

void TextView::setSelectedTextRange(const TextRangePtr& range) {
    if (range) setSelectedRange(range->range());
}

// Holds only until the next selectionDidChange, which takes the style from the text again.
void TextView::setTypingAttributes(const ns::Dictionary& attributes) {
    NS_ASSERT_MAIN_THREAD();
    typingAttributes_ = attributes;
    layoutManager_->setTypingAttributes(attributes);
}

// ---- positions -----------------------------------------------------------------------------

TextPositionPtr TextView::beginningOfDocument() const { return std::make_shared<TextPosition>(0); }

TextPositionPtr TextView::endOfDocument() const { return std::make_shared<TextPosition>(storage_->length()); }

// Out of range gives nil instead of the nearest position. With 5 units, offset 5 is valid as the
// end of the document and 6 is not. The offset counts UTF-16 units, so the result may lie inside a
// composed character.
TextPositionPtr TextView::positionFromPosition_offset(const TextPositionPtr& position, ns::Integer offset) const {
    if (!position) return nullptr;
    ns::Integer at = position->offset() + offset;
    if (at < 0 || at > storage_->length()) return nullptr;
    return std::make_shared<TextPosition>(at);
}

ns::Integer TextView::offsetFromPosition_toPosition(const TextPositionPtr& from, const TextPositionPtr& to) const {
    if (!from || !to) return 0;
    return to->offset() - from->offset();
}

TextRangePtr TextView::textRangeFromPosition_toPosition(const TextPositionPtr& from, const TextPositionPtr& to) const {
    if (!from || !to) return nullptr;
    ns::Integer length = storage_->length();
    ns::Integer a = from->offset();
    ns::Integer b = to->offset();
    // Positions are plain offsets and may have been made before the text got shorter, hence the
    // check against the present length.
    if (a < 0 || b < 0 || a > length || b > length) return nullptr;
    // The order of the two does not matter: from 7 to 3 gives {3, 4}.
    return TextRange::withRange({std::min(a, b), std::abs(b - a)});
}

std::optional<ns::String> TextView::textInRange(const TextRangePtr& range) const {
    if (!range) return std::nullopt;
    ns::Range r = range->range();
    // A range reaching past the text, or one whose end lies before its start, gives nil; it is not
    // cut to fit.
    if (r.location < 0 || r.length < 0 || r.location + r.length > storage_->length()) return std::nullopt;
    return storage_->string().substringWithRange(r);
}

TextPositionPtr TextView::closestPositionToPoint(const Point& point) {
    NS_ASSERT_MAIN_THREAD();
    Point inContainer{point.x - textContainerInset_.left, point.y - textContainerInset_.top};
    double fraction = 0;
    ns::Integer index =
        layoutManager_->characterIndexForPoint_inTextContainer_fractionOfDistanceBetweenInsertionPoints(inContainer, *container_, &fraction);
    ns::Integer length = storage_->length();
    // Past the middle of a character the position is behind it, and behind all of it when
    // composed: index 1 of a pair at units 1 and 2 gives 3. An index equal to the length has no
    // character to ask about.
    if (index < length && fraction > 0.5) {
        ns::Range composed = storage_->string().rangeOfComposedCharacterSequenceAtIndex(index);
        index = composed.location + composed.length;
    }
    return std::make_shared<TextPosition>(std::clamp<ns::Integer>(index, 0, length));
}

Rect TextView::caretRectForPosition(const TextPositionPtr& position) {
    NS_ASSERT_MAIN_THREAD();
    // A nil position counts as the start of the document, and one beyond the text as its end.
    ns::Integer at = position ? std::clamp<ns::Integer>(position->offset(), 0, storage_->length()) : 0;
    // The layout manager answers in container coordinates; adding the insets brings the box into
    // the view's. Only its origin and height are used, since a caret has a fixed width.
    Rect box = layoutManager_->boundingRectForGlyphRange_inTextContainer({at, 0}, *container_);
    return MakeRect(box.minX() + textContainerInset_.left, box.minY() + textContainerInset_.top, cCaretWidth, box.height());
}

WritingDirection TextView::baseWritingDirectionForPosition_inDirection(const TextPositionPtr& position,
                                                                      TextStorageDirection direction) const {
    const ns::String& text = storage_->string();
    const ns::Integer length = text.length();
    if (length == 0 || !position) return WritingDirectionLeftToRight;
    ns::Integer at = std::clamp<ns::Integer>(position->offset(), 0, length);
    // Backward looks at the character before the position. At the end of the text there is none
    // after it, so Forward takes the last one: in 5 units both directions ask about unit 4 from
    // position 5.
    if (direction == TextStorageDirection::Backward && at > 0) at -= 1;
    if (at >= length) at = length - 1;
    if (auto style = std::dynamic_pointer_cast<const ParagraphStyle>(
            storage_->attribute_atIndex_effectiveRange(ns::ParagraphStyleAttributeName, at, nullptr).object())) {
        // An explicit direction in the paragraph style wins; natural leaves the answer to the
        // text.
        if (style->baseWritingDirection() != WritingDirectionNatural) return style->baseWritingDirection();
    }
    const ns::Range paragraph = text.paragraphRangeForRange({at, 0});
    // A view into the string's own units, valid only while text lives and stays unchanged.
    const std::u16string_view units = text.view().substr(static_cast<size_t>(paragraph.location),
                                                         static_cast<size_t>(paragraph.length));
    // The paragraph's first strongly directional character decides. Digits are not strong, so "12"
    // before a Hebrew letter still gives right to left; a paragraph without strong characters
    // comes back neutral and counts as left to right.
    const UBiDiDirection found = ubidi_getBaseDirection(reinterpret_cast<const UChar*>(units.data()),
                                                        static_cast<int32_t>(units.size()));
    return found == UBIDI_RTL ? WritingDirectionRightToLeft : WritingDirectionLeftToRight;
}

Rect TextView::firstRectForRange(const TextRangePtr& range) {
    NS_ASSERT_MAIN_THREAD();
    if (!range) return {};
    ns::Range r = clampedRange(range->range());
    if (r.length == 0) return caretRectForPosition(range->start());
    // Only the part on the range's first line.
    ns::Range line;
    layoutManager_->lineFragmentRectForGlyphAtIndex_effectiveRange(r.location, &line);
    // For the range {3, 10} on a line {0, 8} the end is 8, so {3, 5} is measured.
    ns::Integer end = std::min(r.location + r.length, line.location + line.length);
    Rect box = layoutManager_->boundingRectForGlyphRange_inTextContainer({r.location, end - r.location}, *container_);
    return MakeRect(box.minX() + textContainerInset_.left, box.minY() + textContainerInset_.top, box.width(), box.height());
}

// The character under the point, or nil above or below the text, where closestPositionToPoint
// would still give a position. Only the height is checked against the used rect.
TextRangePtr TextView::characterRangeAtPoint(const Point& point) {
    NS_ASSERT_MAIN_THREAD();
    if (storage_->length() == 0) return nullptr;
    Point inContainer{point.x - textContainerInset_.left, point.y - textContainerInset_.top};
    Rect used = layoutManager_->usedRectForTextContainer(*container_);
    if (inContainer.y < used.minY() || inContainer.y >= used.maxY()) return nullptr;
    ns::Integer glyph = layoutManager_->glyphIndexForPoint_inTextContainer(inContainer, *container_);
    if (glyph < 0 || glyph >= storage_->length()) return nullptr;
    // The glyph index serves directly as a character index, so this relies on the layout manager
    // numbering glyphs like UTF-16 units.
    return TextRange::withRange(storage_->string().rangeOfComposedCharacterSequenceAtIndex(glyph));
}

void TextView::scrollRangeToVisible(ns::Range range) {
    NS_ASSERT_MAIN_THREAD();
    ns::Range r = clampedRange(range);
    Rect start = caretRectForPosition(std::make_shared<TextPosition>(r.location));
    Rect end = caretRectForPosition(std::make_shared<TextPosition>(r.location + r.length));
    // Spans the carets at both ends, not the full lines between them. A start caret at x 200, y 0
    // and an end caret at x 40 whose bottom is 60 give a rect from {40, 0}, 60 high, reaching
    // right to the edge of the first caret.
    Rect target = MakeRect(std::min(start.minX(), end.minX()), start.minY(), std::max(start.maxX(), end.maxX()) - std::min(start.minX(), end.minX()),
                           end.maxY() - start.minY());
    scrollRectToVisible_animated(target, false);
}

void TextView::scrollCaretToVisible() {
    // With text selected, the end of the selection is what gets shown.
    Rect caret = caretRectForPosition(std::make_shared<TextPosition>(selection_.location + selection_.length));
    scrollRectToVisible_animated(caret, false);
}

}  // namespace ui
