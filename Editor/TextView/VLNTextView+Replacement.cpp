// Undoable replacement: every change the app makes to the editor's text goes
// through here so that it can be undone and redone, with the caret placed as
// the caller asks and the page's delegate told of the change.
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNProgressOverlay.hpp"
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"

namespace {

const ns::String kPlainReplacementName = u"replaceRange:withString:moveCursor:";
const ns::String kStyledReplacementName = u"replaceRange:withAttributedString:moveCursor:";
// Punctuation after which an inserted word starts a sentence or clause.
const ns::String kPunctuation = u",.:!?\u2026";

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A position between the two halves of a surrogate pair moves to the pair's start.
ns::Integer toCharacterStart(const ns::String& text, ns::Integer position) {
    // The bounds are tested first, so neither read leaves the text. In "a😀b" the pair takes up 1
    // and 2, so position 2 becomes 1 while 1 and 3 stay.
    if (position > 0 && position < text.length() && isLowSurrogate(text.characterAtIndex(position)) &&
        isHighSurrogate(text.characterAtIndex(position - 1)))
        return position - 1;
    return position;
}

// Nil when the range does not lie inside the text; else the range with its
// ends on whole characters.
std::optional<ns::Range> rangeInside(const ns::String& text, ns::Range range) {
    // Comparing with what is left behind location, instead of adding the two numbers, cannot
    // overflow; it relies on the tests before it.
    if (range.location < 0 || range.length < 0 || range.location > text.length() ||
        range.length > text.length() - range.location)
        return std::nullopt;
    // Both ends move towards the start. In "a😀b" the range {2, 1} grows to {1, 2} and takes the
    // whole pair, while {1, 1} shrinks to {1, 0}.
    const ns::Integer start = toCharacterStart(text, range.location);
    const ns::Integer end = toCharacterStart(text, range.location + range.length);
    return ns::Range{start, end - start};
}

bool isMember(const ns::String& set, char16_t character) {
    for (ns::Integer i = 0; i < set.length(); ++i)
        if (set.characterAtIndex(i) == character) return true;
    return false;
}

}  // namespace

// Undo and redo swap roles each time: the manager files whatever is registered during an undo as a
// redo, so the block first registers itself with the two exchanged and then runs its own half. One
// call thus serves any number of undos and redos.
void VLNTextView::registerUndoWithName_undoBlock_redoBlock(const ns::String& name, std::function<void()> undo,
                                                           std::function<void()> redo) {
    std::weak_ptr<VLNTextView> weak = self();
    undoManager()->registerUndoWithTarget_selector_object(self(), u"performBlock:", ns::Id(),
                                                          [weak, name, undo, redo](const ns::Id&) {
                                                              auto view = weak.lock();
                                                              if (!view) return;
                                                              view->registerUndoWithName_undoBlock_redoBlock(name, redo, undo);
                                                              undo();
                                                          });
}

void VLNTextView::tellDelegateDidChange() {
    if (auto delegate = this->delegate()) delegate->textViewDidChange(*this);
}

void VLNTextView::moveCursorAfterReplacement(ns::UInteger moveCursor, ns::Range range, ns::Integer newLength,
                                             ns::Range before) {
    switch (moveCursor) {
    case VLNTextViewCursorMoveToRangeStart: setSelectedRange({range.location, 0}); break;
    case VLNTextViewCursorMoveBehindInsertion:
        setSelectedRange({range.location + newLength, 0});
        scrollRangeToVisible(range);
        break;
    case VLNTextViewCursorMoveSelectInsertion: setSelectedRange({range.location, newLength}); break;
    case VLNTextViewCursorMoveKeepSelection:
        // A selection at or behind the end of the replaced range moves by the difference in
        // length: with one tab inserted at {4, 0}, {9, 2} becomes {10, 2}. One that starts earlier
        // is not set anew.
        if (before.location >= range.location + range.length)
            setSelectedRange({before.location + newLength - range.length, before.length});
        break;
    default: break;
    }
}

// Makes one closure for the change and one for its reversal. edit must put exactly newText in
// place of range, since the reversal cuts out as many characters as newText has.
void VLNTextView::replaceUndoably(const ns::String& name, ns::Range range, const ns::String& newText,
                                  ns::UInteger moveCursor, std::function<void(ui::TextStorage&)> edit) {
    // The undo puts the replaced characters back with their own styles, not
    // as plain text in the styles around them.
    const ns::AttributedString old = textStorage()->attributedSubstringFromRange(range);
    const ns::Range selectionBefore = selectedRange();
    // Compares characters alone, so a replacement that alters nothing but styles can be undone yet
    // is not reported to the delegate.
    const bool changes = newText != old.string();
    const ns::Integer newLength = newText.length();
    std::weak_ptr<VLNTextView> weak = self();

    auto apply = [weak, range, newLength, moveCursor, changes, edit = std::move(edit)] {
        auto view = weak.lock();
        if (!view) return;
        const ns::Range selection = view->selectedRange();
        auto storage = view->textStorage();
        storage->beginEditing();
        edit(*storage);
        storage->endEditing();
        view->moveCursorAfterReplacement(moveCursor, range, newLength, selection);
        if (changes) view->tellDelegateDidChange();
    };
    auto revert = [weak, range, old, selectionBefore, changes, newLength] {
        auto view = weak.lock();
        if (!view) return;
        auto storage = view->textStorage();
        storage->beginEditing();
        // The range has the new length: if 7 characters replaced {5, 3}, undo swaps {5, 7} for the
        // 3 old ones.
        storage->replaceCharactersInRange_withAttributedString({range.location, newLength}, old);
        storage->endEditing();
        view->setSelectedRange(selectionBefore);
        if (changes) view->tellDelegateDidChange();
    };
    // Registered before the change is made, so that a further replacement by the delegate during
    // apply lies later in the undo history and is undone first. Redo runs the same closure as the
    // first pass.
    registerUndoWithName_undoBlock_redoBlock(name, revert, apply);
    apply();
}

void VLNTextView::replaceRange_withString_moveCursor(ns::Range range, const ns::String& string, ns::UInteger moveCursor) {
    auto inside = rangeInside(textStorage()->string(), range);
    if (!inside) return;
    range = *inside;
    std::weak_ptr<VLNTextView> weak = self();
    replaceUndoably(kPlainReplacementName, range, string, moveCursor, [range, string, weak](ui::TextStorage& storage) {
        // Also true for an insertion into an empty text, where {0, 0} is the whole text and there
        // are no styles to take on.
        if (range.location == 0 && range.length == storage.length()) {
            // A whole new text starts afresh in the base font and the theme's colour.
            auto color = VLNEditorServices::appShell().pTextViewTextColor();
            // The undo history keeps this closure, so a strong pointer would keep the view alive
            // as long as the entry exists.
            auto view = weak.lock();
            ns::Dictionary attributes{{ns::FontAttributeName, view ? view->pBaseFont : nullptr},
                                      {ns::ForegroundColorAttributeName, color ? color : ui::Color::blackColor()}};
            storage.setAttributedString(ns::AttributedString(string, attributes));
        } else {
            storage.replaceCharactersInRange_withString(range, string);
        }
    });
}

void VLNTextView::replaceRange_withAttributedString_moveCursor(ns::Range range, const ns::AttributedString& text,
                                                               ns::UInteger moveCursor) {
    auto inside = rangeInside(textStorage()->string(), range);
    if (!inside) return;
    range = *inside;
    // The copy leaves the caller's text as it was. The theme's colour covers the whole of it,
    // replacing colours it came with, while fonts and paragraph styles stay. It is looked up here
    // once, so a redo brings back the same colour.
    ns::MutableAttributedString copy(text);
    if (auto color = VLNEditorServices::appShell().pTextViewTextColor())
        NSMutableAttributedString_NYXAdditions::applyAttributes_atRange(copy, {{ns::ForegroundColorAttributeName, color}},
                                                                        {0, copy.length()});
    const ns::AttributedString inserted(copy);
    replaceUndoably(kStyledReplacementName, range, inserted.string(), moveCursor,
                    [range, inserted](ui::TextStorage& storage) { storage.replaceCharactersInRange_withAttributedString(range, inserted); });
}

void VLNTextView::replaceRange_withString_moveCursor_keepCapitalization(ns::Range range, const ns::String& string,
                                                                        ns::UInteger moveCursor, bool keepCapitalization) {
    const ns::String& text = textStorage()->string();
    if (!rangeInside(text, range)) return;
    ns::String replacement = string;
    if (keepCapitalization && range.length > 0 && string.length() > 0) {
        const ns::String word = text.substringWithRange(range);
        // The first test that fits decides. For "world" as the replacement, "HELLO" gives "WORLD"
        // and "Hello" gives "World"; a mixed "hEllo" fits none, and the replacement stays as
        // given.
        const ns::Locale locale(VLNEditorServices::dictionary().getCurrentLanguage());
        // Capitalising breaks words at white space only, so "o'neill" and
        // "hello-world" keep their inner letters as they are.
        if (word == word.lowercaseStringWithLocale(&locale))
            replacement = string.lowercaseStringWithLocale(&locale);
        else if (word == word.uppercaseStringWithLocale(&locale))
            replacement = string.uppercaseStringWithLocale(&locale);
        else if (word == word.capitalizedStringWithLocale(&locale))
            replacement = string.capitalizedStringWithLocale(&locale);
    }
    replaceRange_withString_moveCursor(range, replacement, moveCursor);
}

// Puts word behind the one at range, past separators standing between it and the caret. With
// "Hello. ", range {0, 5} and the caret at 7, "world" gives "Hello. World ": the full stop
// capitalises it, the existing blank saves adding one, and a blank follows.
void VLNTextView::insertAdjacent_forWordAtRange(const ns::String& word, ns::Range range) {
    const ns::String& text = textStorage()->string();
    const ns::Integer length = text.length();
    if (!rangeInside(text, range)) return;
    const auto whitespace = ns::CharacterSet::whitespaceCharacterSet();
    // The whitespace set holds no line breaks, so a scan stops at the end of the line.
    auto isSeparator = [&](char16_t c) { return whitespace.characterIsMember(c) || isMember(kPunctuation, c); };

    ns::String inserted = word;
    bool spaceBefore = true;
    ns::Integer end = range.location + range.length;
    const ns::Integer selectionStart = selectedRange().location;
    if (end < length && selectionStart > end) {
        char16_t punctuation = u' ';
        char16_t last = 0;
        ns::Integer scan = end;
        while (scan < selectionStart && scan < length && isSeparator(text.characterAtIndex(scan))) {
            last = text.characterAtIndex(scan);
            if (isMember(kPunctuation, last)) punctuation = last;
            ++scan;
        }
        if (scan > end) {
            end = scan;
            if (whitespace.characterIsMember(last)) spaceBefore = false;
            if (punctuation != u' ' && punctuation != u',') inserted = word.capitalizedString();
        }
    }
    // At the end of the text, or in front of a letter, a blank is added to keep the word apart
    // from what follows; in front of a blank or punctuation none is.
    const ns::String suffix = (end < length && isSeparator(text.characterAtIndex(end))) ? ns::String() : ns::String(u" ");
    const ns::Range grown{range.location, end - range.location};
    const ns::String formatted = text.substringWithRange(grown)
                                     .stringByAppendingString(spaceBefore ? ns::String(u" ") : ns::String())
                                     .stringByAppendingString(inserted)
                                     .stringByAppendingString(suffix);
    replaceRange_withString_moveCursor(grown, formatted, VLNTextViewCursorMoveBehindInsertion);
}

void VLNTextView::beginMassiveUndo(const ns::String& message) { registerMassiveUndo_withHUDMessage(true, message); }

void VLNTextView::endMassiveUndo(const ns::String& message) { registerMassiveUndo_withHUDMessage(false, message); }

// Begin and end must come in pairs: replacements in between join one undo group, so a single undo
// takes all of them back. The message is shown at the beginning and ignored at the end.
void VLNTextView::registerMassiveUndo_withHUDMessage(bool begin, const ns::String& message) {
    if (begin) {
        undoManager()->beginUndoGrouping();
        ns::Log(u"Show HUD");
        pProgressHUD = VLNProgressOverlay::showOverlayAddedTo(self(), message);
        return;
    }
    // The overlay also marks an open group, so an end without a beginning, or a second end, does
    // not close a group that was not opened here.
    if (!pProgressHUD) return;
    undoManager()->endUndoGrouping();
    ns::Log(u"Hide HUD");
    pProgressHUD->hideAfterDelay(cProgressOverlayHideDelay);
    pProgressHUD = nullptr;
}
