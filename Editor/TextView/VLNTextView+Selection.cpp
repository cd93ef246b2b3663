// Selections the app makes: the smart setter that widens a range over
// invisible glyphs and scrolls a chosen point of it into view, the guarded
// platform setter, selections by word, sentence and paragraph, and the walk
// to the next word the dictionaries do not know.
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/FontMetrics.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

namespace {

const ns::String kNextUnknownSelector = u"selectNextUnknownDo";

// An empty range at the very end still counts as inside: {10, 0} passes in a text of 10 units,
// {10, 1} does not. The NotFound test comes before the sum is formed.
bool insideText(ns::Range range, ns::Integer length) {
    return range.location != ns::NotFound && range.location >= 0 && range.length >= 0 &&
           range.location + range.length <= length;
}

}  // namespace

// A range that is NotFound or reaches outside the text is dropped without touching the selection,
// so callers can hand over search results unchecked.
void VLNTextView::setSelectedRangeSmart_focusOn(ns::Range range, ns::Integer focus) {
    if (range.location == ns::NotFound) return;
    const ns::Integer length = textStorage()->length();
    if (!insideText(range, length)) return;
    auto layout = layoutManager();
    if (range.length > 0) {
        // One glyph per UTF-16 unit: a glyph index is a character index.
        while (range.location > 0) {
            // The left side tests the first glyph inside the range, the right side the first one
            // behind it. With {5, 3}, null glyphs at 5, 4 and 8 and visible ones at 3 and 9, this
            // loop gives {4, 4} and then {3, 5}; the next one adds the glyph at 8 and ends with
            // {3, 6}.
            const ns::Integer property = layout->propertyForGlyphAtIndex(range.location);
            if (!(property & ui::GlyphPropertyNull)) break;
            ns::Log(u"Loc: %@ == NSGlyphPropertyNull", ns::Id(property).description());
            range = {range.location - 1, range.length + 1};
        }
        while (range.location + range.length < length) {
            const ns::Integer property = layout->propertyForGlyphAtIndex(range.location + range.length);
            if (!(property & ui::GlyphPropertyNull)) break;
            ns::Log(u"Max: %@ == NSGlyphPropertyNull", ns::Id(property).description());
            range.length += 1;
        }
    }
    setSelectedRange(range);
    if (!isFirstResponder()) return;
    // For {10, 7}, a focus of -1 gives 10, 1 gives 17, and any other value the middle, 10 + 3 =
    // 13.
    const ns::Integer pointOfInterest = focus == -1  ? range.location
                                        : focus == 1 ? range.location + range.length
                                                     : range.location + range.length / 2;
    scrollPOIToVisible_withRange(pointOfInterest, range);
}

void VLNTextView::setSelectedTextRange(const ui::TextRangePtr& range) {
    if (!pEnableSelection) return;
    if (range) {
        // The qualified call goes to the platform's setter; a plain one would come back into this
        // override without end.
        ui::TextView::setSelectedTextRange(range);
    } else {
        ns::Range selection = selectedRange();
        const ns::Integer length = textStorage()->length();
        // A selection of {18, 5} in a text of 20 units ends at 23, so it becomes a caret at the
        // end, {20, 0}.
        if (selection.location + selection.length > length) {
            ns::Log(u"setSelectedTextRange fix: range is out of bounds!");
            selection = {length, 0};
        }
        auto repaired = textRangeFromNSRange(selection);
        if (!repaired) {
            ns::Log(u"setSelectedTextRange fix: can't create selection %@", ns::StringFromRange(selection));
        } else {
            ns::Log(u"setSelectedTextRange fix: nil -> %@", ns::StringFromRange(selection));
            ui::TextView::setSelectedTextRange(repaired);
        }
    }
    // The flag holds back one scroll: it is cleared right after, so the next selection change
    // scrolls again.
    if (!pSwitchingCheckbox) scrollRangeToVisible(selectedRange());
    pSwitchingCheckbox = false;
}

void VLNTextView::expandSelectionBy_withDirection(std::int16_t unit, std::int16_t direction) {
    const ns::Range grown = NSString_NYXAdditions::expandRange_by_withDirection(textStorage()->string(), selectedRange(), unit,
                                                                                direction);
    // The direction doubles as the focus: -1 scrolls to the start of the grown range, 1 to its
    // end.
    setSelectedRangeSmart_focusOn(grown, direction);
}

void VLNTextView::selectWordAtRange(ns::Range range) {
    setSelectedRangeSmart_focusOn(NSString_NYXAdditions::nearestWordRangeAt(textStorage()->string(), range), 1);
}

void VLNTextView::selectSentenceAtRange(ns::Range range) {
    const ns::String& text = textStorage()->string();
    const ns::Range word = NSString_NYXAdditions::nearestWordRangeAt(text, range);
    if (word.location == ns::NotFound) return;
    const ns::Range sentence = NSString_NYXAdditions::sentenceRangeAt(text, word);
    const ns::Range paragraph = NSString_NYXAdditions::paragraphRangeAt(text, word);
    // The shorter of the two wins, and a tie goes to the sentence: with a sentence of 80 units and
    // a paragraph of 30, the paragraph is selected. If neither is found, the setter drops the
    // NotFound range.
    if (paragraph.location != ns::NotFound && (sentence.location == ns::NotFound || paragraph.length < sentence.length)) {
        setSelectedRangeSmart_focusOn(paragraph, 1);
    } else {
        setSelectedRangeSmart_focusOn(sentence, 1);
    }
}

void VLNTextView::selectParagraphAtRange(ns::Range range) { setSelectedRangeSmart_focusOn(paragraphAtRange(range), 1); }

// ---- the next unknown word

void VLNTextView::selectNextUnknownAtRange_withDirection(ns::Range range, std::int16_t direction) {
    if (range.location == ns::NotFound) return;
    // Where a walk that has wrapped must stop. For {4, 5} that is 9 going forward and 4 going
    // backward; any direction but 1 counts as backward.
    pNextUnknownStart = direction == 1 ? range.location + range.length : range.location;
    pNextUnknownActualSelection = range;
    pNextUnknownDirection = direction;
    pNextUnknownWrapped = false;
    selectNextUnknownDo();
}

void VLNTextView::selectNextUnknownDo() {
    const ns::String& text = textStorage()->string();
    const ns::Integer length = text.length();
    const ns::Range actual = pNextUnknownActualSelection;
    const bool forward = pNextUnknownDirection == 1;
    // Steps also run on later turns, when the text may have become shorter, so stored positions
    // are clamped afresh.
    const ns::Integer start = std::clamp<ns::Integer>(pNextUnknownStart, 0, length);
    if (length == 0 || actual.location == ns::NotFound) {
        playSoundNothingFound();
        return;
    }
    ns::Integer h = std::clamp<ns::Integer>(forward ? actual.location + actual.length : actual.location, 0, length);
    ns::Range word;
    do {
        // Moves one position at a time until the nearest word is no longer the current one.
        // pNextUnknownWrapped outlives this call, so once wrapped the walk ends at
        // pNextUnknownStart however many steps it takes: with a start of 9 going forward, only
        // positions 0 to 8 are still tried.
        h += forward ? 1 : -1;
        if (h < 0) {
            pNextUnknownWrapped = true;
            h = length;
        } else if (h > length) {
            pNextUnknownWrapped = true;
            h = 0;
        }
        if (pNextUnknownWrapped && (forward ? h >= start : h <= start)) {
            playSoundNothingFound();
            return;
        }
        word = NSString_NYXAdditions::nearestWordRangeAt(text, {h, 0});
    } while (word == actual);

    if (!insideText(word, length) || word == selectedRange()) {
        playSoundNothingFound();
        return;
    }
    // Stored before the lookup, because lookUpDone selects this range and the next step moves on
    // from it.
    pNextUnknownActualSelection = word;
    auto& dictionary = VLNEditorServices::dictionary();
    const ns::String candidate = text.substringWithRange(word);
    if (dictionary.isValidLookupWord(candidate)) {
        dictionary.lookUp_operationType_startDelay_cancelPriorOperation_delegate(candidate, VLNDictionaryLookupTypeRatingOnly, 0,
                                                                                 true, self());
        return;
    }
    // The next word is tried on the next turn, so a long run of words that
    // cannot be looked up does not hold the main thread.
    auto me = self();
    std::weak_ptr<VLNTextView> weak = me;
    ns::RunLoop::main().performAfterDelay(me, kNextUnknownSelector, ns::Id(), 0, [weak] {
        if (auto view = weak.lock()) view->selectNextUnknownDo();
    });
}

void VLNTextView::lookUpDone(const VLNDictionaryLookupResult& operation) {
    // A word with a known or unclear rating, or with a Wiktionary rating, is passed over; any
    // other is selected and the walk ends there.
    if (operation.pRating == VLNDictionaryRatingKnown || operation.pRating == VLNDictionaryRatingUnclear ||
        operation.pWiktionaryRating) {
        selectNextUnknownDo();
        return;
    }
    setSelectedRangeSmart_focusOn(pNextUnknownActualSelection, pNextUnknownDirection);
}

void VLNTextView::playSoundNothingFound() {
    if (pSoundIDNothingFound && *pSoundIDNothingFound != 0) ui::SystemSounds::playSystemSound(*pSoundIDNothingFound);
}

bool VLNTextView::isCursorBehindSpace() {
    const ns::Range selection = selectedRange();
    if (selection.length != 0 || selection.location == 0) return false;
    const ns::String& text = textStorage()->string();
    // The length test guards the read. With a caret at 3 in a text of 3 units, index 2 is read; a
    // tab or no-break space there does not count.
    return selection.location <= text.length() && text.characterAtIndex(selection.location - 1) == u' ';
}
