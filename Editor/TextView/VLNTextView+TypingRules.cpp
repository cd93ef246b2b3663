// What the editor does to a change before the text system applies it: a
// return continues or ends a list, repeats a line's prefix or clears an
// empty prefixed line; the first letter of a new item is capitalised on
// older systems; typing after sub- or superscript keeps the right font. Also
// the case toggle, dictation results and the keyboard-language test.
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Text/RegularExpression.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Device.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"

#include <cstdlib>

namespace {

// The short list paragraph loses its typing style a little later, once the
// return has been applied.
constexpr double kClearListStyleDelay = 0.2;

// Reading stops at the first character that is not a digit, so "12.4.1" gives 12. A text without a
// leading number gives 0 and counts as older than any version tested for.
int systemMajorVersion() { return std::atoi(ui::Device::systemVersion().UTF8String().c_str()); }

// Only a tab or a plain space counts as blank. The empty text is answered first because it has no
// last character to look at.
bool endsWithBlank(const ns::String& text) {
    if (text.length() == 0) return false;
    const auto last = text.characterAtIndex(text.length() - 1);
    return last == u'\t' || last == u' ';
}

}  // namespace

// ---- the should-change answer

bool VLNTextView::shouldChangeTextInRange_replacementText(ns::Range range, const ns::String& text) {
    // The flag is up while the capitalised replacement further down runs. A change proposed from
    // inside that replacement is refused here, and the refusal uses the flag up, so it stops one
    // nested call and not the user's next key.
    if (pNoRecallFlag) {
        pNoRecallFlag = false;
        return false;
    }
    // Only a lone line break counts as a return; a longer text that contains one is handled like
    // ordinary typing.
    if (text == u"\n") return shouldChangeForReturn(range);

    // Typing right after sub- or superscript: the typing font is the small one.
    ns::Dictionary typing = typingAttributes();
    auto typingFont = NSAttributedString_NYXAdditions::fontAttribute(typing);
    if (typingFont && pBaseFont && typingFont->pointSize() < pBaseFont->pointSize()) {
        const ns::Integer length = textStorage()->length();
        // Without any character there is no script run to continue, so typing starts again in the
        // base font.
        if (length == 0) {
            typing[ns::FontAttributeName] = pBaseFont;
        } else {
            const ns::Integer caret = selectedRange().location;
            // The character before the caret decides, held inside the text: caret 5 in a text of 5
            // looks at index 4, caret 0 at index 0.
            const ns::Integer at = std::min(caret > 0 ? caret - 1 : 0, length - 1);
            ns::Range script{0, 0};
            const ns::Id value = textStorage()->attribute_atIndex_longestEffectiveRange_inRange(
                ns::SuperscriptAttributeName, at, &script, {at, length - at});
            if (!value.isNil() && value.integerValue() != 0) {
                if (caret > script.max()) {
                    typing[ns::FontAttributeName] = pBaseFont;
                } else {
                    // The small font and the raised or lowered position belong together, so the
                    // run's value goes into the typing attributes as well.
                    typing[ns::SuperscriptAttributeName] = value;
                }
            }
        }
        setTypingAttributes(typing);
    }
    // Deleting something ends the wait for a first letter; what is typed next keeps its case.
    if (range.length > 0 && text.length() == 0) pCapitalizeListItem = false;
    if (!pCapitalizeListItem) return true;

    // The first letter typed into a new item.
    pNoRecallFlag = true;
    // The replacement brings its own attributes, so they are taken from the user's settings here.
    // The capitalisation works word by word: "w" becomes "W", and a whole suggestion such as "new
    // idea" becomes "New Idea".
    const ns::Dictionary attributes = setTypingAttributesToUserSettings();
    replaceRange_withAttributedString_moveCursor(range, ns::AttributedString(text.capitalizedString(), attributes),
                                                 VLNTextViewCursorMoveBehindInsertion);
    pCapitalizeListItem = false;
    scheduleDidChange();
    pNoRecallFlag = false;
    // The text is already in place, so the text system must not insert it a second time.
    return false;
}

// Answers true to let the text system insert the plain line break, and false once the method has
// made the change itself. List paragraphs are settled first; only other paragraphs reach the
// prefix rule, which also depends on a user setting.
bool VLNTextView::shouldChangeForReturn(ns::Range range) {
    const ns::Dictionary typing = setTypingAttributesToUserSettings();
    const ns::String& text = textStorage()->string();
    const ns::Range paragraph = paragraphAtRange(range);
    const bool hasParagraph = paragraph.location != ns::NotFound;
    const ns::String paragraphText = hasParagraph ? text.substringWithRange(paragraph) : ns::String();
    // Before version 13 the keyboard does not capitalise a new item itself.
    const bool capitalize = systemMajorVersion() < 13 &&
                            inputTraits().autocapitalizationType == ui::TextAutocapitalizationType::Sentences;
    // The delayed call holds a strong reference, so the view still exists when it runs.
    auto me = self();
    auto clearListStyle = [me](double delay) {
        ns::RunLoop::main().performAfterDelay(me, u"clearParagraphListStyleFromTypingAttributes", ns::Id(), delay,
                                              [me] { me->clearParagraphListStyleFromTypingAttributes(); });
    };

    if (NSAttributedString_NYXAdditions::isParagraphListStyle(NSAttributedString_NYXAdditions::paragraphStyleAttribute(typing).get())) {
        if (!hasParagraph || paragraph.length < 2) {
            clearListStyle(kClearListStyleDelay);
            return true;
        }
        // An empty last item (with or without its line break) ends the list.
        const bool emptyItem = paragraphText == cListBullet;
        if (emptyItem || paragraphText == cListBullet.stringByAppendingString(u"\n")) {
            // With a line break the whole item shrinks to that break and the caret goes in front
            // of it, staying on the emptied line. Without one nothing is left of the item.
            replaceRange_withString_moveCursor(paragraph, emptyItem ? u"" : u"\n",
                                               emptyItem ? VLNTextViewCursorMoveBehindInsertion : VLNTextViewCursorMoveToRangeStart);
            pCapitalizeListItem = false;
            clearListStyle(0);
            scheduleDidChange();
            return false;
        }
        // A return inside an item splits it: the text after the caret moves behind the new bullet.
        // Selected text is replaced along with it.
        replaceRange_withString_moveCursor(range, ns::String(u"\n").stringByAppendingString(cListBullet),
                                           VLNTextViewCursorMoveBehindInsertion);
        // Set after the replacement, since a changedSelection call during it would clear the flag
        // again.
        pCapitalizeListItem = capitalize;
        scheduleDidChange();
        return false;
    }

    const ns::Integer caret = selectedRange().location;
    // With the caret at the very start of a line, return just pushes the line down and no prefix
    // is repeated.
    if (range.location == 0 || !hasParagraph || paragraph.length == 0 || caret <= paragraph.location) return true;
    // One character past the caret is taken in so that a line break right behind it is seen. For a
    // paragraph at 10 with 7 characters and the caret at 16, min(16 - 10 + 1, 7) gives all 7,
    // break included.
    const ns::Integer upTo = std::min(caret - paragraph.location + 1, paragraph.length);
    const ns::Range ownRange{paragraph.location, upTo};
    const ns::String own = text.substringWithRange(ownRange);
    if (own == u"\n" || !ns::UserDefaults::standardUserDefaults()->boolForKey(VLN_Settings_AutoPrefix)) return true;
    // Compiled at the first use and kept for all views. If the pattern cannot be compiled, the
    // null result is kept too and return stays plain.
    static const auto prefix = ns::RegularExpression::regularExpressionWithPattern_options_error(
        VLNTextRules::cPrefixPattern, static_cast<ns::RegularExpressionOptions>(0), nullptr);
    if (!prefix) return true;
    const ns::Range match = prefix->rangeOfFirstMatchInString_options_range(own, {}, {0, own.length()});
    // The prefix has to open the line; a match further in, or an empty one, does not count.
    if (match.location != 0 || match.length == 0) return true;
    const ns::String marker = own.substringWithRange(match);

    if (own == marker || own == marker.stringByAppendingString(u"\n")) {
        // A line holding only its prefix: cleared when the prefix ends in a blank.
        if (!endsWithBlank(marker)) return true;
        const bool lineBreak = own != marker;
        replaceRange_withString_moveCursor(ownRange, lineBreak ? u"\n" : u"",
                                           lineBreak ? VLNTextViewCursorMoveToRangeStart : VLNTextViewCursorMoveBehindInsertion);
        pCapitalizeListItem = false;
    } else {
        // The marker is repeated character for character; nothing in it is counted up.
        replaceRange_withString_moveCursor(range, ns::String(u"\n").stringByAppendingString(marker),
                                           VLNTextViewCursorMoveBehindInsertion);
        pCapitalizeListItem = capitalize;
    }
    scheduleDidChange();
    return false;
}

// The notice goes through the main run loop instead of being sent from within the should-change
// answer.
void VLNTextView::scheduleDidChange() {
    auto me = self();
    ns::RunLoop::main().performAfterDelay(me, u"sendtextViewDidChange:", ns::Id(), 0, [me] { me->sendtextViewDidChange(*me); });
}

void VLNTextView::sendtextViewDidChange(ui::TextView& view) {
    if (auto delegate = this->delegate()) delegate->textViewDidChange(view);
}

// A moved caret has left the place where the new item's first letter was due. The x target of a
// series of vertical moves survives only while pVerticalFlag is up; -1 means there is none.
void VLNTextView::changedSelection() {
    pCapitalizeListItem = false;
    if (!pVerticalFlag) pVerticalXTarget = -1;
}

void VLNTextView::changedText() {
    forceCursorToBeVisible();
    if (!pVerticalFlag) pVerticalXTarget = -1;
}

// ---- dictation

void VLNTextView::insertDictationResult(const std::vector<ui::DictationPhrase>& phrases) {
    ns::String joined;
    for (const auto& phrase : phrases) joined = joined.stringByAppendingString(phrase.text);
    // An empty result must not replace the selection, which would delete it.
    if (joined.length() == 0) return;
    replaceRange_withString_moveCursor(selectedRange(), joined, VLNTextViewCursorMoveBehindInsertion);
}

void VLNTextView::dictationRecognitionFailed() { ns::Log(u"dictationRecognitionFailed"); }

void VLNTextView::dictationRecordingDidEnd() { ns::Log(u"dictationRecordingDidEnd"); }

// ---- case toggle

void VLNTextView::toggleCaseAtRange(ns::Range range) {
    const ns::String& all = textStorage()->string();
    // The range is checked before the substring is taken; one that is negative or reaches past the
    // end changes nothing.
    if (range.location == ns::NotFound || range.location < 0 || range.length < 0 || range.max() > all.length()) return;
    const ns::String text = all.substringWithRange(range);
    const ns::String lower = text.lowercaseString();
    const ns::String capitalized = text.capitalizedString();
    ns::String changed;
    // pLastCaseToggle remembers the form left behind, which tells the two cycles apart. From
    // "word": "Word" (remembers "word"), then "WORD" (remembers "Word"), then "word". From "Word":
    // "word" (remembers "Word"), then "WORD" (remembers "word"), then "Word".
    if (text == lower) {
        changed = pLastCaseToggle == capitalized ? text.uppercaseString() : capitalized;
        pLastCaseToggle = lower;
    } else if (text == capitalized) {
        // For a single letter the capitalised and the uppercase form are the same, so it goes back
        // to lowercase instead of standing still.
        changed = text.length() > 1 && pLastCaseToggle == lower ? text.uppercaseString() : lower;
        pLastCaseToggle = text;
    } else {
        changed = pLastCaseToggle == lower ? capitalized : lower;
        // For a longer word the uppercase form equals neither the lowercase nor the capitalised
        // one, so the next toggle begins a new round.
        pLastCaseToggle = changed.uppercaseString();
    }
    replaceRange_withString_moveCursor(range, changed, VLNTextViewCursorMoveNone);
}

// ---- keyboard languages

bool VLNTextView::hasKeyboardLanguage(const ns::String& code) {
    ns::String list;
    for (const auto& language : ui::Device::profile().keyboardLanguages)
        list = list.stringByAppendingString(language).stringByAppendingString(u"+");
    // Languages "en-US" and "de-DE" give "en_US+de_DE+". Codes therefore have to be written with
    // an underscore; one with a hyphen finds nothing.
    list = list.stringByReplacingOccurrencesOfString_withString(u"-", u"_");
    return code.length() > 0 && list.rangeOfString(code).location != ns::NotFound;
}
