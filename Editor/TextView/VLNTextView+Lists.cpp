// Lists and check boxes: paragraphs become bullet-list items and back by
// rewriting their start ("•\t" behind one tab per level) and setting the list
// paragraph style; an item under an item is indented one level deeper; and
// taps on "◻️" and "☑️" tick and untick them, undoably and without scrolling.
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/RegularExpression.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

#include <algorithm>

namespace {

const ns::String kListPrefix = u"\u2022\t";
// Both boxes are two UTF-16 units, a symbol and the variation selector U+FE0F, so swapping one for
// the other shifts no position behind it.
const ns::String kUncheckedBox = u"\u25FB\uFE0F";
const ns::String kCheckedBox = u"\u2611\uFE0F";
// A leading bullet with the blanks around it, a run of leading tabs, or two
// or more leading spaces.
const ns::String kLeadingPattern = u"^[\t ]*[\u2022\u25E6\u2043][\t ]*|^[\t]+|^[ ][ ]+";
// A line break with the bullet or the tabs behind it.
const ns::String kLineStartPattern = u"\n[\t ]*[\u2022\u25E6\u2043][\t ]*|\n[\t]*";
const ns::String kClearTypingSelector = u"clearParagraphListStyleFromTypingAttributes";

bool isLineBreak(char16_t character) { return ns::CharacterSet::newlineCharacterSet().characterIsMember(character); }

std::shared_ptr<ns::RegularExpression> expression(const ns::String& pattern) {
    ns::ErrorPtr error;
    return ns::RegularExpression::regularExpressionWithPattern_options_error(pattern, static_cast<ns::RegularExpressionOptions>(0),
                                                                             &error);
}

// Replaces the first match by `replacement`, then searches on from behind
// the inserted text; a pattern that cannot be made changes nothing.
void replaceEachMatch(const ns::String& pattern, ns::MutableAttributedString& text, const ns::String& replacement) {
    auto regex = expression(pattern);
    if (!regex) return;
    ns::Integer from = 0;
    while (from <= text.length()) {
        auto match = regex->firstMatchInString_options_range(text.string(), {}, {from, text.length() - from});
        if (!match) break;
        text.replaceCharactersInRange_withString(match->range(), replacement);
        // Searching on from the match itself would find the "\n" of an inserted "\n•\t" again and
        // never end. Both patterns match at least one character, so the unsearched rest shrinks
        // with each round.
        from = match->range().location + replacement.length();
    }
}

ns::Integer leadingTabs(const ns::String& text, ns::Integer from) {
    ns::Integer count = 0;
    while (from + count < text.length() && text.characterAtIndex(from + count) == u'\t') ++count;
    return count;
}

}  // namespace

// Callers test the location for NotFound, which they get for an empty text and for a range that is
// not inside the text. A caret at the very end, {length, 0}, passes.
ns::Range VLNTextView::paragraphAtRange(ns::Range range) {
    const ns::String& text = textStorage()->string();
    if (text.length() == 0 || range.location == ns::NotFound || range.location < 0 || range.length < 0 ||
        range.location + range.length > text.length())
        return ns::Range::none();
    return NSString_NYXAdditions::paragraphRangeAt(text, range);
}

ns::Dictionary VLNTextView::getParagraphListStyle() { return VLNTextRules::getParagraphListStyle(); }

// A paragraph counts as an item if each of its style runs has the list style; the first run
// without it ends the walk. An empty paragraph has no run that could clear the flag, so it is
// turned away up front as not a list.
bool VLNTextView::isParagraphListStyleAtRange(ns::Range range) {
    const ns::Range paragraph = paragraphAtRange(range);
    if (paragraph.location == ns::NotFound || paragraph.length == 0) return false;
    bool list = true;
    textStorage()->enumerateAttribute_inRange_options_usingBlock(
        ns::ParagraphStyleAttributeName, paragraph, ns::AttributedStringEnumerationLongestEffectiveRangeNotRequired,
        [&list](const ns::Id& value, ns::Range, bool& stop) {
            auto style = value.objectAs<const ui::ParagraphStyle>();
            if (!NSAttributedString_NYXAdditions::isParagraphListStyle(style.get())) {
                list = false;
                stop = true;
            }
        });
    return list;
}

// Each call takes one of three steps: plain text becomes an item, an item deeper than the one
// above it becomes plain text, and another item moves in by one tab. Under "•\ta", toggling "b"
// three times gives "•\tb", "\t•\tb" and "b" again.
void VLNTextView::toggleParagraphListStyle_atRange(ns::UInteger kind, ns::Range range) {
    if (!isParagraphListStyleAtRange(range)) {
        setParagraphListStyle_atRange_to(kind, range, true);
        return;
    }
    const ns::String& text = textStorage()->string();
    const ns::Integer start = paragraphAtRange(range).location;
    const ns::Integer depth = leadingTabs(text, start);
    // With no item above, -1 makes even an item of depth 0 count as deeper, so it leaves the list.
    ns::Integer previousDepth = -1;
    if (start > 1 && isParagraphListStyleAtRange({start - 1, 1}))
        previousDepth = leadingTabs(text, paragraphAtRange({start - 1, 1}).location);
    if (depth > previousDepth) {
        setParagraphListStyle_atRange_to(kind, range, false);
    } else {
        // Under an item at least as deep: one level deeper.
        replaceRange_withString_moveCursor({start, 0}, u"\t", VLNTextViewCursorMoveKeepSelection);
    }
}

void VLNTextView::setParagraphListStyle_atRange_to(ns::UInteger, ns::Range range, bool on) {
    const ns::Range paragraph = paragraphAtRange(range);
    if (paragraph.location == ns::NotFound) return;
    ns::Range rewritten;
    if (on) {
        // The keyboard capitalises a new item by itself.
        if (paragraph.length == 0) pCapitalizeListItem = false;
        rewritten = setParagraphListStylePrefix_atRange(kListPrefix, paragraph);
        // A paragraph has one paragraph style, its closing line break included.
        ns::Range styled = rewritten;
        const ns::String& text = textStorage()->string();
        // The rewritten range stops before the line break: "milk\n" at 0 becomes "•\tmilk" with
        // range {0, 6}, and the style goes on {0, 7}.
        if (styled.max() < text.length() && isLineBreak(text.characterAtIndex(styled.max()))) styled.length += 1;
        applyAttributes_atRange_keepFontTraits(getParagraphListStyle(), styled, false);
    } else {
        pCapitalizeListItem = false;
        // The style has to go before the text is rewritten, because paragraph still holds the old
        // length; once the bullets are gone it would reach into the next paragraph.
        removeAttributes_atRange({ns::ParagraphStyleAttributeName}, paragraph);
        rewritten = setParagraphListStylePrefix_atRange(u"", paragraph);
        const ns::Integer caret = selectedRange().location;
        if (caret >= rewritten.location && caret <= rewritten.max()) {
            // The delay of 0 leaves the call to a later turn of the run loop, so it works on the
            // typing attributes as they are after the selection is set below. The weak pointer
            // lets it pass without effect if the view is gone by then.
            auto me = self();
            std::weak_ptr<VLNTextView> weak = me;
            ns::RunLoop::main().performAfterDelay(me, kClearTypingSelector, ns::Id(), 0, [weak] {
                if (auto view = weak.lock()) view->clearParagraphListStyleFromTypingAttributes();
            });
        }
    }
    setSelectedRange({rewritten.max(), 0});
}

// Gives back the range of the new text without its closing line break; for a paragraph of fewer
// than two characters, it covers the prefix alone. An empty prefix takes the bullets away.
ns::Range VLNTextView::setParagraphListStylePrefix_atRange(const ns::String& prefix, ns::Range range) {
    const ns::Integer location = range.location;
    ns::Integer length = range.length;
    ns::Range result;
    if (length < 2) {
        if (location > 0) {
            replaceRange_withString_moveCursor({location, 0}, prefix, VLNTextViewCursorMoveBehindInsertion);
        } else {
            replaceRange_withAttributedString_moveCursor({0, 0}, ns::AttributedString(prefix, {{ns::FontAttributeName, pBaseFont}}),
                                                        VLNTextViewCursorMoveBehindInsertion);
        }
        result = {location, prefix.length()};
    } else {
        // The closing break stays out of the rewriting, or the line-start pattern would match it
        // and put a bullet at the start of the following paragraph.
        if (isLineBreak(textStorage()->string().characterAtIndex(location + length - 1))) length -= 1;
        ns::MutableAttributedString rewritten(textStorage()->attributedSubstringFromRange({location, length}));
        rewritten.beginEditing();
        // "^" also matches where each later search starts, so blanks right
        // behind an inserted prefix are replaced as well.
        replaceEachMatch(kLeadingPattern, rewritten, prefix);
        if (!rewritten.string().hasPrefix(prefix) && prefix.length() > 0)
            rewritten.replaceCharactersInRange_withString({0, 0}, prefix);
        // Handles the further lines of a longer range: "•\ta\n\tb" becomes "•\ta\n•\tb". A bare
        // line break matches too, so empty lines in between also get the prefix.
        replaceEachMatch(kLineStartPattern, rewritten, ns::String(u"\n").stringByAppendingString(prefix));
        rewritten.endEditing();
        replaceRange_withAttributedString_moveCursor({location, length}, rewritten, VLNTextViewCursorMoveBehindInsertion);
        result = {location, rewritten.length()};
    }
    const ns::Integer textLength = textStorage()->length();
    if (selectedRange().location > textLength) setSelectedRange({textLength, 0});
    return result;
}

void VLNTextView::applyAttributes_toParagraphAtRange(const ns::Dictionary& attributes, ns::Range range) {
    ns::Range paragraph = paragraphAtRange(range);
    if (paragraph.location == ns::NotFound) return;
    if (paragraph.length >= 2 && isLineBreak(textStorage()->string().characterAtIndex(paragraph.max() - 1))) paragraph.length -= 1;
    applyAttributes_atRange_keepFontTraits(attributes, paragraph, false);
}

void VLNTextView::clearParagraphListStyleFromTypingAttributes() {
    ns::Dictionary attributes = typingAttributes();
    auto current = NSAttributedString_NYXAdditions::paragraphStyleAttribute(attributes);
    // Works on a copy of the current style, so that settings other than the two indents and the
    // tabs carry over to the next typed text.
    auto style = std::make_shared<ui::MutableParagraphStyle>(current ? *current : *ui::ParagraphStyle::defaultParagraphStyle());
    style->setFirstLineHeadIndent(0);
    style->setHeadIndent(0);
    addDefaultTabsToParagraphStyle(*style);
    attributes[ns::ParagraphStyleAttributeName] = std::static_pointer_cast<const ui::ParagraphStyle>(style);
    setTypingAttributes(attributes);
}

// ---- check boxes

ui::TextPositionPtr VLNTextView::closestPositionToPoint(const ui::Point& point) {
    const ns::Range selection = selectedRange();
    if (!isFirstResponder() && selection.length > 0) setSelectedRange({selection.location, 0});
    ui::TextPositionPtr position = ui::TextView::closestPositionToPoint(point);
    const ui::Rect caret = caretRectForPosition(position);
    const double size = pBaseFont ? pBaseFont->pointSize() : 0;
    // A closest position exists however far away the tap is, so the tap must also lie near the
    // caret drawn there. For a caret at x 100, 2 wide, and a 16 point font, the zone runs from 84
    // to 118.
    const ui::Rect zone = ui::MakeRect(caret.minX() - size, caret.minY() - 3, caret.width() + 2 * size, caret.height());
    if (point.x >= zone.minX() && point.x <= zone.maxX() && point.y >= zone.minY() && point.y <= zone.maxY())
        handleInteractiveCheckboxAt(position->offset());
    return position;
}

bool VLNTextView::handleInteractiveCheckboxAt(ns::Integer position) {
    pSwitchingCheckbox = false;
    if (!isFirstResponder()) return false;
    const ns::String& text = textStorage()->string();
    const ns::Integer length = text.length();
    // For position 10 the window is {7, 5}, which holds a whole box that starts anywhere from 7 to
    // 10, so a tap on either side of it counts.
    ns::Range window = position >= 3 ? ns::Range{position - 3, 5} : ns::Range{position, 2};
    if (window.location < 0 || window.location >= length) return false;
    window.length = std::min(window.length, length - window.location);
    if (window.length <= 0) return false;
    const ns::String part = text.substringWithRange(window);
    // A ticked box is unticked first, the other box in the window stays.
    const bool ticked = part.containsString(kCheckedBox);
    if (!ticked && !part.containsString(kUncheckedBox)) return false;
    const ns::Range found = part.rangeOfString(ticked ? kCheckedBox : kUncheckedBox);
    // The match is relative to the window, so the window's start is added. Asking for no cursor
    // move leaves the caret and the scroll position alone.
    replaceRange_withString_moveCursor({window.location + found.location, found.length}, ticked ? kUncheckedBox : kCheckedBox,
                                       VLNTextViewCursorMoveNone);
    pSwitchingCheckbox = true;
    return pSwitchingCheckbox;
}
