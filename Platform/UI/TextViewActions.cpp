// Text views: the standard edit actions with the platform's rules for when
// each is offered, styling of the selection, and the hardware keys.
#include "Platform/UI/TextView.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Platform/UI/MenuController.hpp"
#include "Platform/UI/Pasteboard.hpp"
#include "Platform/UI/RichTextCodec.hpp"

#include <algorithm>

namespace ui {

namespace {

// Caret moves of the arrow keys: the action, the key and the modifiers.
struct KeyBinding {
    // Has to match a name registered in setUpActions, colon included: the key command built from
    // this row carries nothing but the name.
    const char16_t* action;
    // Points at the shared input constant instead of copying it. Its address is good from program
    // start, while the string itself is built during start-up, in an order this table does not
    // control.
    const ns::String* input;
    KeyModifierFlags flags;
};

// A new row also needs a registerAction under the same name in setUpActions, and an entry in
// changesText if the action edits the text. The command shortcuts for the edit actions are in
// kCommandKeys.
const KeyBinding kKeyBindings[] = {
    {u"moveLeft:", &UIKeyInputLeftArrow, 0},
    {u"moveRight:", &UIKeyInputRightArrow, 0},
    {u"moveUp:", &UIKeyInputUpArrow, 0},
    {u"moveDown:", &UIKeyInputDownArrow, 0},
    {u"moveLeftAndModifySelection:", &UIKeyInputLeftArrow, KeyModifierShift},
    {u"moveRightAndModifySelection:", &UIKeyInputRightArrow, KeyModifierShift},
    {u"moveUpAndModifySelection:", &UIKeyInputUpArrow, KeyModifierShift},
    {u"moveDownAndModifySelection:", &UIKeyInputDownArrow, KeyModifierShift},
    {u"moveToBeginningOfLine:", &UIKeyInputLeftArrow, KeyModifierCommand},
    {u"moveToEndOfLine:", &UIKeyInputRightArrow, KeyModifierCommand},
    {u"moveToBeginningOfDocument:", &UIKeyInputUpArrow, KeyModifierCommand},
    {u"moveToEndOfDocument:", &UIKeyInputDownArrow, KeyModifierCommand},
    {u"moveToBeginningOfLineAndModifySelection:", &UIKeyInputLeftArrow, KeyModifierCommand | KeyModifierShift},
    {u"moveToEndOfLineAndModifySelection:", &UIKeyInputRightArrow, KeyModifierCommand | KeyModifierShift},
    {u"moveToBeginningOfDocumentAndModifySelection:", &UIKeyInputUpArrow, KeyModifierCommand | KeyModifierShift},
    {u"moveToEndOfDocumentAndModifySelection:", &UIKeyInputDownArrow, KeyModifierCommand | KeyModifierShift},
    {u"insertNewline:", &UIKeyInputReturn, 0},
    {u"insertTab:", &UIKeyInputTab, 0},
    {u"deleteBackward:", &UIKeyInputBackspace, 0},
    {u"deleteForward:", &UIKeyInputDelete, 0},
};

// The command-key shortcuts of the edit actions.
const std::pair<const char16_t*, const char16_t*> kCommandKeys[] = {
    {u"z", u"undo:"},   {u"a", u"selectAll:"},      {u"c", u"copy:"},          {u"x", u"cut:"},
    {u"v", u"paste:"},  {u"b", u"toggleBoldface:"}, {u"i", u"toggleItalics:"}, {u"u", u"toggleUnderline:"},
};

// Actions that change the text.
bool changesText(const ns::String& action) {
    // These names are refused in a view that is not editable. Caret moves, copying and selecting
    // are absent, so they stay available for reading. Undo and redo are absent too and depend on
    // the undo manager alone.
    static const char16_t* const changing[] = {u"cut:",           u"paste:",           u"delete:",          u"toggleBoldface:",
                                               u"toggleItalics:", u"toggleUnderline:", u"insertNewline:",   u"insertTab:",
                                               u"deleteBackward:", u"deleteForward:",  u"makeTextWritingDirectionLeftToRight:",
                                               u"makeTextWritingDirectionRightToLeft:"};
    return std::any_of(std::begin(changing), std::end(changing), [&](const char16_t* a) { return action == a; });
}

// Plain strings are asked for first, then the type of each registered codec, the same types that
// copy writes and paste looks for.
bool pasteboardOffersText() {
    auto board = Pasteboard::generalPasteboard();
    if (board->hasStrings()) return true;
    for (const auto& codec : RichTextCodecRegistry::codecs())
        if (board->containsPasteboardTypes({codec->pasteboardType()})) return true;
    return false;
}

}  // namespace

// Ties action names to code. The edit actions are given as pointers to virtual methods, so a call
// through them reaches a subclass's override. The key actions are lambdas that work out a target
// and hand it to moveCaret.
void TextView::setUpActions() {
    registerAction(u"copy:", &TextView::copy);
    registerAction(u"cut:", &TextView::cut);
    registerAction(u"paste:", &TextView::paste);
    registerAction(u"select:", &TextView::select);
    registerAction(u"selectAll:", &TextView::selectAll);
    registerAction(u"delete:", &TextView::delete_);
    registerAction(u"toggleBoldface:", &TextView::toggleBoldface);
    registerAction(u"toggleItalics:", &TextView::toggleItalics);
    registerAction(u"toggleUnderline:", &TextView::toggleUnderline);
    registerAction(u"makeTextWritingDirectionLeftToRight:", &TextView::makeTextWritingDirectionLeftToRight);
    registerAction(u"makeTextWritingDirectionRightToLeft:", &TextView::makeTextWritingDirectionRightToLeft);

    // The key actions; the table lives in this object, so `this` stays good.
    auto move = [this](const ns::String& name, auto target, bool extend) {
        // `target` is a function, called when the key is pressed and not at registration, so it
        // sees the selection of that moment.
        registerAction(name, [this, target, extend](const ns::ObjectPtr&) { moveCaret(target(), extend); });
    };
    // Each move is registered twice: with false it becomes "moveLeft:" and drops the selection,
    // with true "moveLeftAndModifySelection:" and stretches it.
    for (bool extend : {false, true}) {
        const ns::String suffix = extend ? u"AndModifySelection:" : u":";
        auto named = [&](const char16_t* base) { return ns::String(base).stringByAppendingString(suffix); };
        registerAction(named(u"moveLeft"), [this, extend](const ns::ObjectPtr&) {
            // Without Shift, an existing selection collapses to its near edge and the caret goes
            // no further: from {3, 4}, left gives 3 and right gives 7.
            if (!extend && selection_.length > 0) return moveCaret(selection_.location, false);
            ns::Integer at = activeEnd();
            // Steps over a whole composed character, so the caret cannot land inside a surrogate
            // pair: with a pair at 4 and 5 and the caret at 6, looking up index 5 gives {4, 2} and
            // the target 4. At 0 there is no character before the caret to look up.
            moveCaret(at == 0 ? 0 : storage_->string().rangeOfComposedCharacterSequenceAtIndex(at - 1).location, extend);
        });
        registerAction(named(u"moveRight"), [this, extend](const ns::ObjectPtr&) {
            if (!extend && selection_.length > 0) return moveCaret(selection_.max(), false);
            ns::Integer at = activeEnd();
            // At the end of the text there is no character to look up, so the target is the
            // present offset.
            moveCaret(at >= storage_->length() ? at : storage_->string().rangeOfComposedCharacterSequenceAtIndex(at).max(), extend);
        });
        for (bool down : {false, true}) {
            registerAction(named(down ? u"moveDown" : u"moveUp"), [this, extend, down](const ns::ObjectPtr&) {
                // Up and down probe a point just outside the caret's rectangle, one point above or
                // below it, and take the text position nearest to it. The x comes from the present
                // caret at each press; no column is remembered from earlier presses.
                Rect caret = caretRectForPosition(std::make_shared<TextPosition>(activeEnd()));
                Rect used = layoutManager_->usedRectForTextContainer(*container_);
                double y = down ? caret.maxY() + 1 : caret.minY() - 1;
                ns::Integer target;
                // The used rectangle is in container coordinates and the caret in content
                // coordinates, hence the added top inset. With an inset of 8 and text starting at
                // 0, a caret at y 8 probes y 7, which is above the text, so the target is the
                // start.
                if (y < used.minY() + textContainerInset_.top) {
                    target = 0;
                } else if (y >= used.maxY() + textContainerInset_.top) {
                    // Down from the last line goes to the end of the text, as up from the first
                    // goes to its start.
                    target = storage_->length();
                } else {
                    target = closestPositionToPoint({caret.minX(), y})->offset();
                }
                moveCaret(target, extend);
            });
        }
        move(named(u"moveToBeginningOfLine"), [this] { return lineBoundary(activeEnd(), false); }, extend);
        move(named(u"moveToEndOfLine"), [this] { return lineBoundary(activeEnd(), true); }, extend);
        move(named(u"moveToBeginningOfDocument"), [] { return ns::Integer(0); }, extend);
        move(named(u"moveToEndOfDocument"), [this] { return storage_->length(); }, extend);
    }
    // The Return key arrives as "\r" but types "\n", the line break that setWritingDirection looks
    // for between paragraphs. Going through insertText keeps the delegate, the undo steps and
    // subclass overrides in play.
    registerAction(u"insertNewline:", [this](const ns::ObjectPtr&) { insertText(u"\n"); });
    registerAction(u"insertTab:", [this](const ns::ObjectPtr&) { insertText(u"\t"); });
    // Wrapped in a lambda because the method takes no sender; the call is still virtual.
    registerAction(u"deleteBackward:", [this](const ns::ObjectPtr&) { deleteBackward(); });
    registerAction(u"deleteForward:", [this](const ns::ObjectPtr&) { deleteForward(); });
    registerAction(u"undo:", [this](const ns::ObjectPtr&) {
        // The typing run ends first, so that characters typed after the undo open a new step
        // instead of joining one that was just taken back.
        endTypingRun();
        if (undoManager_->canUndo()) undoManager_->undo();
    });
    registerAction(u"redo:", [this](const ns::ObjectPtr&) {
        endTypingRun();
        if (undoManager_->canRedo()) undoManager_->redo();
    });
}

// ---- when actions are offered -------------------------------------------------------------

bool TextView::canPerformAction_withSender(const ns::String& action, const ns::ObjectPtr& sender) const {
    // The sender's type tells where the question comes from. A null sender, or one of another
    // type, leaves both flags false, and then the style actions need a selection.
    bool fromMenu = std::dynamic_pointer_cast<MenuController>(sender) != nullptr;
    bool fromKey = std::dynamic_pointer_cast<KeyCommand>(sender) != nullptr;
    bool selected = selection_.length > 0;
    bool hasText = storage_->length() > 0;
    // Tested before the single actions, so the cases below need not ask about editing again. In a
    // read-only view with a selection, "cut:" is refused here while "copy:" is still offered.
    if (changesText(action) && !editable_) return false;
    if (action == u"copy:") return selected;
    if (action == u"cut:" || action == u"delete:") return selected;
    if (action == u"paste:") return pasteboardOffersText();
    if (action == u"select:") return !selected && hasText;
    // No longer offered once everything is selected: in a text of 5 units, {0, 4} still offers it
    // and {0, 5} does not.
    if (action == u"selectAll:") return hasText && selection_ != ns::Range{0, storage_->length()};
    if (action == u"toggleBoldface:" || action == u"toggleItalics:" || action == u"toggleUnderline:") {
        // The menu offers styles for a selection; the keys also style what is typed next.
        return allowsEditingTextAttributes_ && (selected || (fromKey && !fromMenu));
    }
    if (action == u"makeTextWritingDirectionLeftToRight:" || action == u"makeTextWritingDirectionRightToLeft:") {
        // Needs no selection, since the action works on the whole paragraph around the caret.
        return allowsEditingTextAttributes_ && hasText;
    }
    if (action == u"undo:") return undoManager_->canUndo();
    if (action == u"redo:") return undoManager_->canRedo();
    // Names not handled above, such as the caret moves and "insertNewline:" in an editable view,
    // are left to the base class.
    return ScrollView::canPerformAction_withSender(action, sender);
}

std::vector<std::shared_ptr<KeyCommand>> TextView::keyCommands() const {
    // Without the focus the view claims no keys, so arrows and shortcuts are not taken from the
    // view that has it.
    if (!isFirstResponder()) return {};
    std::vector<KeyCommandPtr> commands;
    for (const auto& binding : kKeyBindings)
        commands.push_back(KeyCommand::keyCommandWithInput_modifierFlags_action(*binding.input, binding.flags, binding.action));
    // kCommandKeys has no column for modifiers and its rows get Command alone, so redo with its
    // extra Shift is added by hand.
    commands.push_back(KeyCommand::keyCommandWithInput_modifierFlags_action(u"z", KeyModifierCommand | KeyModifierShift, u"redo:"));
    for (const auto& [input, action] : kCommandKeys)
        commands.push_back(KeyCommand::keyCommandWithInput_modifierFlags_action(input, KeyModifierCommand, action));
    return commands;
}

// ---- caret moves -------------------------------------------------------------------------

ns::Integer TextView::activeEnd() const {
    // The anchor stays put and the other end moves. For the selection {2, 3}, an anchor at 2 gives
    // 5 and an anchor at 5 gives 2. With an empty selection both branches give the caret.
    return selectionAnchor_ == selection_.location ? selection_.max() : selection_.location;
}

ns::Integer TextView::lineBoundary(ns::Integer index, bool forward) {
    ns::Integer length = storage_->length();
    if (length == 0) return 0;
    ns::Range line;
    // The offset is capped because no character lies at `length`. It is passed as a glyph index
    // and the range that comes back is read as text offsets, so this counts on both being numbered
    // alike.
    layoutManager_->lineFragmentRectForGlyphAtIndex_effectiveRange(std::min(index, length - 1), &line);
    // Behind a final line break the caret stands on an empty last line, but the capped lookup
    // found the line before it. For "ab\n" at 3 it found {0, 3}; both boundaries of the empty line
    // are 3.
    if (index == length && length > 0 && (storage_->string().characterAtIndex(length - 1) == u'\n')) return length;
    if (!forward) return line.location;
    ns::Integer end = line.max();
    // The end of a line is before its line break, or before the space it wrapped at.
    while (end > line.location) {
        // In "ab\ncd" the first line is {0, 3} and the break is stripped, giving 2. If "hello
        // world" wraps after the space, {0, 6} gives 5. A space that ends the whole text is kept,
        // because there `end` equals `length`.
        ns::unichar c = storage_->string().characterAtIndex(end - 1);
        if (c != u'\n' && c != u'\r' && c != 0x2028 && c != 0x2029 && !(end < length && c == u' ')) break;
        --end;
    }
    return end;
}

void TextView::moveCaret(ns::Integer target, bool extend) {
    NS_ASSERT_MAIN_THREAD();
    // Any caret move closes the undo step of typing, even one that leaves the caret where it was.
    endTypingRun();
    target = std::clamp<ns::Integer>(target, 0, storage_->length());
    if (extend) {
        // The anchor is saved and put back around changeSelection, so that activeEnd can still
        // tell which end moves at the next press. With the anchor at 5, a target of 2 selects {2,
        // 3} and a later target of 7 selects {5, 2}.
        ns::Integer anchor = selectionAnchor_;
        changeSelection({std::min(anchor, target), std::abs(target - anchor)}, true);
        selectionAnchor_ = anchor;
    } else {
        changeSelection({target, 0}, true);
    }
    scrollCaretToVisible();
}

// ---- edit actions ------------------------------------------------------------------------

void TextView::copy(const ns::ObjectPtr&) {
    if (selection_.length == 0) return;
    ns::AttributedString selected = storage_->attributedSubstringFromRange(selection_);
    PasteboardItem item;
    // One item carries the same text in several forms: plain text first, then whatever each codec
    // can produce. A codec that returns no data is left out.
    item.setObject_forKey(selected.string(), UTTypeUTF8PlainText);
    for (const auto& codec : RichTextCodecRegistry::codecs())
        if (auto data = codec->dataFromAttributedString(selected)) item.setObject_forKey(*data, codec->pasteboardType());
    Pasteboard::generalPasteboard()->setItems({item});
}

void TextView::cut(const ns::ObjectPtr& sender) {
    if (selection_.length == 0 || !editable_) return;
    // Has to come before the replacement, since copy reads the selected text from the storage. If
    // the delegate then refuses the change, the text stays but the pasteboard already holds the
    // copy.
    copy(sender);
    endTypingRun();
    replace(selection_, ns::AttributedString(), Keystroke::None);
}

void TextView::paste(const ns::ObjectPtr&) {
    if (!editable_) return;
    auto board = Pasteboard::generalPasteboard();
    std::optional<ns::AttributedString> pasted;
    // Styled text first, when the view takes styles.
    if (allowsEditingTextAttributes_) {
        for (const auto& codec : RichTextCodecRegistry::codecs()) {
            auto data = board->dataForPasteboardType(codec->pasteboardType());
            if (!data) continue;
            ns::ErrorPtr error;
            // The first codec that can read its data wins, so the registry's order is the order of
            // preference. A failed decode is not reported; the next codec is tried, and in the end
            // the plain text.
            if ((pasted = codec->attributedStringFromData(*data, &error))) break;
        }
    }
    if (!pasted) {
        auto plain = board->string();
        // With nothing to insert, the method leaves before ending the typing run, so the undo step
        // stays open.
        if (!plain) return;
        endTypingRun();
        // Plain text takes the typing attributes, read after the delegate has answered. Styled
        // text, below, keeps the attributes it came with.
        replace(selection_, ns::AttributedString(*plain), Keystroke::None, std::nullopt, Styling::Typed);
        return;
    }
    endTypingRun();
    replace(selection_, *pasted, Keystroke::None);
}

void TextView::select(const ns::ObjectPtr&) {
    const ns::String& units = storage_->string();
    ns::Integer length = units.length();
    if (length == 0) return;
    auto word = ns::CharacterSet::alphanumericCharacterSet();
    // The search grows both ways from the start of the selection; its length is ignored. In "one
    // two" with the caret at 5, start goes back to 4 and end forward to 7, which selects {4, 3}.
    ns::Integer start = selection_.location;
    ns::Integer end = start;
    while (start > 0 && word.characterIsMember(units.characterAtIndex(start - 1))) --start;
    while (end < length && word.characterIsMember(units.characterAtIndex(end))) ++end;
    // Not in a word: the character before the caret.
    if (start == end) {
        // At the very start there is no character before the caret, so the first one is selected.
        // The empty text was ruled out above.
        if (start == 0) return setSelectedRange(units.rangeOfComposedCharacterSequenceAtIndex(0));
        return setSelectedRange(units.rangeOfComposedCharacterSequenceAtIndex(start - 1));
    }
    setSelectedRange({start, end - start});
}

void TextView::selectAll(const ns::ObjectPtr&) { setSelectedRange({0, storage_->length()}); }

void TextView::delete_(const ns::ObjectPtr&) {
    // Checked here as well as in canPerformAction_withSender, because the method can be called
    // directly.
    if (selection_.length == 0 || !editable_) return;
    endTypingRun();
    replace(selection_, ns::AttributedString(), Keystroke::None);
}

// Shared by the style toggles. With a selection, `edit` works on a copy that then replaces the
// original through replace, so the delegate is asked and the change is one undo step. `edit` must
// change attributes only, never the length.
void TextView::changeAttributes(const std::function<void(ns::MutableAttributedString&)>& edit,
                                const std::function<void(ns::Dictionary&)>& editTyping) {
    NS_ASSERT_MAIN_THREAD();
    if (!editable_) return;
    if (selection_.length == 0) {
        // With only a caret there is no text to restyle, so the style goes into the typing
        // attributes. It registers no undo step here, and the next selection change recomputes
        // those attributes.
        ns::Dictionary typing = typingAttributes_;
        editTyping(typing);
        setTypingAttributes(typing);
        return;
    }
    endTypingRun();
    ns::MutableAttributedString styled(storage_->attributedSubstringFromRange(selection_));
    edit(styled);
    // The selection is passed a second time as the one to keep; otherwise the caret would go
    // behind the restyled text. It still fits because the length is unchanged.
    replace(selection_, styled, Keystroke::None, selection_);
}

void TextView::toggleFontTrait(std::uint32_t trait) {
    // Falls back from the attribute's font to the view's font and then to the system font, so the
    // code below has a font to work from even in unstyled text.
    auto fontOf = [this](const ns::Id& value) {
        auto font = value.objectAs<Font>();
        return font ? font : (font_ ? font_ : Font::systemFontOfSize(Font::cDefaultPointSize));
    };
    // The first character decides whether the trait goes on or off.
    ns::Id first = selection_.length > 0 ? storage_->attribute_atIndex_effectiveRange(ns::FontAttributeName, selection_.location, nullptr)
                                         : typingAttributes_.objectForKey(ns::FontAttributeName);
    // One decision for the whole selection: if the first character is bold and the rest is not,
    // bold goes off everywhere, and a second toggle puts it on everywhere.
    bool on = !(fontOf(first)->symbolicTraits() & trait);
    auto toggled = [on, trait](const FontPtr& font) -> FontPtr {
        std::uint32_t traits = on ? (font->symbolicTraits() | trait) : (font->symbolicTraits() & ~trait);
        // Only the bold and italic bits are passed on to the descriptor. When no matching
        // descriptor exists, the run keeps the font it has; otherwise the new font keeps the old
        // point size.
        auto descriptor = font->fontDescriptor().fontDescriptorWithSymbolicTraits(traits & (FontDescriptorTraitBold | FontDescriptorTraitItalic));
        return descriptor ? Font::fontWithDescriptor_size(*descriptor, font->pointSize()) : font;
    };
    changeAttributes(
        [&](ns::MutableAttributedString& text) {
            // The new fonts are collected first and set after the walk, so that the attribute runs
            // do not change while they are being enumerated. Each run is converted from its own
            // font, which keeps mixed sizes apart.
            std::vector<std::pair<ns::Range, FontPtr>> fonts;
            text.enumerateAttribute_inRange_options_usingBlock(ns::FontAttributeName, {0, text.length()}, {},
                                                               [&](const ns::Id& value, ns::Range range, bool&) {
                                                                   fonts.emplace_back(range, toggled(fontOf(value)));
                                                               });
            for (const auto& [range, font] : fonts) text.addAttribute_value_range(ns::FontAttributeName, font, range);
        },
        [&](ns::Dictionary& typing) { typing.setObject_forKey(toggled(fontOf(typing.objectForKey(ns::FontAttributeName))), ns::FontAttributeName); });
}

void TextView::toggleBoldface(const ns::ObjectPtr&) { toggleFontTrait(FontDescriptorTraitBold); }

void TextView::toggleItalics(const ns::ObjectPtr&) { toggleFontTrait(FontDescriptorTraitItalic); }

void TextView::toggleUnderline(const ns::ObjectPtr&) {
    ns::Id first = selection_.length > 0
                       ? storage_->attribute_atIndex_effectiveRange(ns::UnderlineStyleAttributeName, selection_.location, nullptr)
                       : typingAttributes_.objectForKey(ns::UnderlineStyleAttributeName);
    // Any style other than 0 counts as underlined, so a first character with another underline
    // style also turns the underline off.
    bool on = first.integerValue() == 0;
    changeAttributes(
        [on](ns::MutableAttributedString& text) {
            if (on) {
                text.addAttribute_value_range(ns::UnderlineStyleAttributeName, 1, {0, text.length()});
            } else {
                text.removeAttribute_range(ns::UnderlineStyleAttributeName, {0, text.length()});
            }
        },
        [on](ns::Dictionary& typing) {
            if (on) {
                typing.setObject_forKey(1, ns::UnderlineStyleAttributeName);
            } else {
                typing.removeObjectForKey(ns::UnderlineStyleAttributeName);
            }
        });
}

void TextView::setWritingDirection(ns::Integer direction) {
    // Unlike the style toggles, this does nothing in an empty text and leaves the typing
    // attributes alone.
    if (!editable_ || storage_->length() == 0) return;
    // Whole paragraphs change direction.
    const ns::String& units = storage_->string();
    ns::Integer start = selection_.location;
    // The range grows to whole paragraphs, the closing break included: in "ab\ncd\nef" a caret at
    // 4 gives {3, 3}, which is "cd\n". The `end == start` test matters for a caret at 3, where the
    // break just before it would otherwise stop the search at once. A selection that ends right
    // behind a break does not take in the next paragraph.
    ns::Integer end = selection_.max();
    while (start > 0 && units.characterAtIndex(start - 1) != u'\n') --start;
    while (end < units.length() && (end == start || units.characterAtIndex(end - 1) != u'\n')) ++end;
    endTypingRun();
    ns::MutableAttributedString paragraphs(storage_->attributedSubstringFromRange({start, end - start}));
    std::vector<std::pair<ns::Range, ParagraphStylePtr>> styles;
    paragraphs.enumerateAttribute_inRange_options_usingBlock(
        ns::ParagraphStyleAttributeName, {0, paragraphs.length()}, {}, [&](const ns::Id& value, ns::Range range, bool&) {
            auto style = value.objectAs<ParagraphStyle>();
            // The style is copied before it is changed, because the same object may be shared by
            // other text. Runs without a style start from the default one.
            auto changed = style ? style->mutableCopy() : ParagraphStyle::defaultParagraphStyle()->mutableCopy();
            changed->setBaseWritingDirection(static_cast<WritingDirection>(direction));
            styles.emplace_back(range, changed);
        });
    for (const auto& [range, style] : styles) paragraphs.addAttribute_value_range(ns::ParagraphStyleAttributeName, style, range);
    // The replaced range can be wider than the selection. Without this the caret from the example
    // above would jump from 4 to 6, behind the paragraph.
    ns::Range keep = selection_;
    replace({start, end - start}, paragraphs, Keystroke::None, keep);
}

void TextView::makeTextWritingDirectionLeftToRight(const ns::ObjectPtr&) { setWritingDirection(WritingDirectionLeftToRight); }

void TextView::makeTextWritingDirectionRightToLeft(const ns::ObjectPtr&) { setWritingDirection(WritingDirectionRightToLeft); }

}  // namespace ui
