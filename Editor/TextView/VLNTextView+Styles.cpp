// Character styles and marker colours: bold, italic, underline,
// strike-through, sub- and superscript and the markers, set run by run
// through one undoable primitive, so that one undo gives back the exact
// previous attributes, fonts included.
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/FontDescriptor.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>

namespace {

const ns::String kSetAttributesName = u"setAttributes:atRange:";
const ns::String kUncheckedBox = u"\u25FB\uFE0F";
const ns::String kCheckedBox = u"\u2611\uFE0F";
const ns::String kEmojiFamily = u"Apple Color Emoji";
// Sub- and superscript are this much smaller than the text around them.
constexpr double kScriptReduction = NSAttributedString_NYXAdditions::cScriptSizeReduction;

using NSAttributedString_NYXAdditions::fontAttribute;

ns::Integer scriptValue(const ns::Dictionary& attributes) {
    return attributes.objectForKey(ns::SuperscriptAttributeName).integerValue();
}

// The font at `size` in its own family and traits; never smaller than a point.
ui::FontPtr resized(const ui::Font& font, double size) {
    return UIFont_NYXAdditions::convertToFontWithFamilyName_andSize(font, std::nullopt, std::max(1.0, size));
}

// The face of the same family with `trait` set or cleared, at the same size;
// nil when the family has no such face.
ui::FontPtr withTrait(const ui::Font& font, std::uint32_t trait, bool on) {
    // Only the bit of `trait` changes, so a bold italic face loses bold and keeps italic.
    const std::uint32_t traits = on ? (font.symbolicTraits() | trait) : (font.symbolicTraits() & ~trait);
    auto descriptor = font.fontDescriptor().fontDescriptorWithSymbolicTraits(traits);
    if (!descriptor) return nullptr;
    return ui::Font::fontWithDescriptor_size(*descriptor, font.pointSize());
}

}  // namespace

// ---- queries

std::optional<ns::Dictionary> VLNTextView::attributesAtIndex_effectiveRange(ns::Integer index, ns::Range* effectiveRange) {
    const auto& storage = *textStorage();
    const ns::Integer length = storage.length();
    // Must come before the clamp, which needs an upper bound of at least 0. For an empty text
    // callers get no attributes, and effectiveRange is not written.
    if (length == 0) return std::nullopt;
    // The position behind the last character reads that character: in a text of 5 units, index 5
    // becomes 4, and -1 becomes 0.
    index = std::clamp<ns::Integer>(index, 0, length - 1);
    ns::Dictionary attributes = storage.attributesAtIndex_effectiveRange(index, effectiveRange);
    if (attributes.empty()) ns::Log(u"Unexpected empty attributes directory!");
    return attributes;
}

ui::FontPtr VLNTextView::getFontAtPosition(ns::Integer index) {
    auto attributes = attributesAtIndex_effectiveRange(index, nullptr);
    return attributes ? fontAttribute(*attributes) : nullptr;
}

ui::ColorPtr VLNTextView::getBackgroundColorAtPosition(ns::Integer index) {
    auto attributes = attributesAtIndex_effectiveRange(index, nullptr);
    return attributes ? attributes->objectForKey(ns::BackgroundColorAttributeName).objectAs<const ui::Color>() : nullptr;
}

bool VLNTextView::isStrikethroughAtPosition(ns::Integer index) {
    auto attributes = attributesAtIndex_effectiveRange(index, nullptr);
    return attributes && attributes->objectForKey(ns::StrikethroughStyleAttributeName).integerValue() != 0;
}

bool VLNTextView::isHeadlineFont(const ui::Font& font) const {
    if (!pBaseFont) return false;
    const double base = pBaseFont->pointSize();
    // Sizes are compared exactly. With a base of 17 points, 17 and 17 - kScriptReduction are body
    // text, and any other size, a smaller one too, counts as a headline.
    return font.pointSize() != base && font.pointSize() != base - kScriptReduction;
}

// ---- the primitive

void VLNTextView::setAttributes_atRange(const ns::Dictionary& attributes, ns::Range range) {
    const ns::Integer length = textStorage()->length();
    // The length is compared with the room left, so that no sum can overflow; testing the location
    // first keeps that room from being negative. In a text of 10 units, {8, 2} passes and {8, 3}
    // does not.
    if (range.location < 0 || range.length < 0 || range.location > length || range.length > length - range.location) return;
    // Taken before the change: an undo puts these characters back with their attributes, run
    // boundaries included. Since the range is fixed, undo steps must run in reverse order, when it
    // covers the same characters again.
    const ns::AttributedString old = textStorage()->attributedSubstringFromRange(range);
    std::weak_ptr<VLNTextView> weak = self();
    // Both ends count: for {5, 3}, a caret anywhere from 5 to 8 touches the range, and then the
    // typing attributes follow the change.
    auto caretTouches = [range](const VLNTextView& view) {
        const ns::Range selection = view.selectedRange();
        return selection.length == 0 && selection.location >= range.location && selection.location <= range.max();
    };
    auto apply = [weak, attributes, range, caretTouches] {
        auto view = weak.lock();
        if (!view) return;
        auto storage = view->textStorage();
        storage->beginEditing();
        // Replaces the whole dictionary instead of merging, so callers must pass every attribute
        // the range is to keep.
        storage->setAttributes_range(attributes, range);
        storage->endEditing();
        if (caretTouches(*view)) view->setTypingAttributes(attributes);
        view->tellDelegateDidChange();
    };
    auto revert = [weak, old, range, caretTouches] {
        auto view = weak.lock();
        if (!view) return;
        auto storage = view->textStorage();
        storage->beginEditing();
        storage->replaceCharactersInRange_withAttributedString(range, old);
        storage->endEditing();
        // An empty range leaves `old` without a character to read attributes from.
        if (caretTouches(*view) && old.length() > 0) view->setTypingAttributes(old.attributesAtIndex_effectiveRange(0, nullptr));
        view->tellDelegateDidChange();
    };
    // The same `apply` serves the first run and a redo, and both blocks tell the delegate, so it
    // hears of an undo as well. They hold the view weakly and do nothing once it is gone.
    registerUndoWithName_undoBlock_redoBlock(kSetAttributesName, revert, apply);
    apply();
}

std::vector<VLNTextView::Run> VLNTextView::runsForStyling(ns::Range range) {
    const auto& storage = *textStorage();
    const ns::Integer length = storage.length();
    if (range.location == ns::NotFound || range.location < 0 || range.location > length) return {};
    // In a text of 300 units, {290, 50} is cut to {290, 10}. This comes before the empty test, so
    // a range starting at the end of the text is treated as a caret.
    range.length = std::clamp<ns::Integer>(range.length, 0, length - range.location);
    if (range.length == 0) {
        const ns::Range selection = selectedRange();
        // An empty range has a run only where the caret stands; the typing attributes belong to no
        // other place.
        if (selection.length == 0 && selection.location == range.location) return {{typingAttributes(), range}};
        return {};
    }
    // Runs are copied out before anything is changed, so callers can restyle the storage while
    // walking the list. Neighbours with equal attributes may arrive as separate runs.
    std::vector<Run> runs;
    storage.enumerateAttributesInRange_options_usingBlock(
        range, ns::AttributedStringEnumerationLongestEffectiveRangeNotRequired,
        [&runs](const ns::Dictionary& attributes, ns::Range run, bool&) { runs.push_back({attributes, run}); });
    return runs;
}

void VLNTextView::restyleRuns(const std::vector<Run>& runs,
                              const std::function<std::optional<ns::Dictionary>(const Run&)>& change) {
    // Restyling touches attributes, not characters, so the ranges of later runs stay valid. Each
    // changed run with characters registers its own undo through setAttributes_atRange; a run for
    // which `change` returns nothing is left as it is.
    for (const auto& run : runs) {
        auto attributes = change(run);
        if (!attributes) continue;
        if (run.range.length == 0) {
            // The caret's run: what is typed next takes the style; nothing to undo.
            setTypingAttributes(*attributes);
        } else {
            setAttributes_atRange(*attributes, run.range);
        }
    }
}

// ---- changes

void VLNTextView::copyAttributesFrom_to(ns::Integer index, ns::Range range) {
    auto attributes = attributesAtIndex_effectiveRange(index, nullptr);
    if (!attributes) return;
    // One dictionary goes over the whole range, so differences between its runs are gone until an
    // undo.
    setAttributes_atRange(*attributes, range);
}

void VLNTextView::applyAttributes_atRange_keepFontTraits(const ns::Dictionary& attributes, ns::Range range,
                                                         bool keepFontTraits) {
    const ui::FontPtr font = fontAttribute(attributes);
    restyleRuns(runsForStyling(range), [&](const Run& run) -> std::optional<ns::Dictionary> {
        ns::Dictionary merged = run.attributes;
        for (const auto& [key, value] : attributes) merged[key] = value;
        if (font) {
            // The given font is taken as the size for normal text: at 17 points, a sub- or
            // superscript run gets 17 - kScriptReduction.
            ui::FontPtr newFont = scriptValue(run.attributes) != 0 ? resized(*font, font->pointSize() - kScriptReduction) : font;
            const ui::FontPtr oldFont = fontAttribute(run.attributes);
            if (keepFontTraits && oldFont) {
                if (UIFont_NYXAdditions::isBold(*oldFont)) {
                    newFont = UIFont_NYXAdditions::getBoldFont(*newFont);
                } else if (UIFont_NYXAdditions::isItalic(*oldFont)) {
                    newFont = UIFont_NYXAdditions::getItalicsFont(*newFont);
                }
            }
            // Overwrites the unadjusted font that the merge above has put in.
            merged[ns::FontAttributeName] = newFont;
        }
        return merged;
    });
}

void VLNTextView::removeAttributes_atRange(const std::vector<ns::String>& keys, ns::Range range) {
    restyleRuns(runsForStyling(range), [&](const Run& run) -> std::optional<ns::Dictionary> {
        ns::Dictionary remaining = run.attributes;
        bool removed = false;
        // `|=` evaluates its right side each time, so every key is erased even after the first
        // hit.
        for (const auto& key : keys) removed |= remaining.erase(key) > 0;
        // Runs without any of the keys get no undo step.
        if (!removed) return std::nullopt;
        return remaining;
    });
}

void VLNTextView::removeStylesAtRange(ns::Range range) {
    // Without a base font the size compared with is 0, so bold stays on text of any real size.
    const double base = pBaseFont ? pBaseFont->pointSize() : 0;
    restyleRuns(runsForStyling(range), [&](const Run& run) -> std::optional<ns::Dictionary> {
        ns::Dictionary plain = run.attributes;
        plain.erase(ns::UnderlineStyleAttributeName);
        plain.erase(ns::StrikethroughStyleAttributeName);
        plain.erase(ns::BackgroundColorAttributeName);
        if (auto font = fontAttribute(run.attributes)) {
            // Headings and sub- or superscript keep their bold.
            std::uint32_t cleared = cFontTraitItalic;
            // With a base of 17 points, bold italic at 17 loses both traits; at 22 it loses italic
            // only.
            if (font->pointSize() == base) cleared |= cFontTraitBold;
            auto descriptor = font->fontDescriptor().fontDescriptorWithSymbolicTraits(font->symbolicTraits() & ~cleared);
            // If the family has no such face, the run keeps its font and loses the other styles
            // all the same.
            if (descriptor) plain[ns::FontAttributeName] = ui::Font::fontWithDescriptor_size(*descriptor, font->pointSize());
        }
        return plain;
    });
}

void VLNTextView::setBackgroundColor_atRange(const ui::ColorPtr& color, ns::Range range) {
    if (color) {
        applyAttributes_atRange_keepFontTraits({{ns::BackgroundColorAttributeName, color}}, range, true);
    } else {
        removeAttributes_atRange({ns::BackgroundColorAttributeName}, range);
    }
}

void VLNTextView::setSuperscript_atRange(ns::Integer value, ns::Range range) {
    if (range.length <= 0) return;
    auto first = attributesAtIndex_effectiveRange(range.location, nullptr);
    if (!first) return;
    // The first character speaks for the range: its attributes, changed below, are written over
    // all of it.
    ns::Dictionary attributes = *first;
    const ui::FontPtr font = fontAttribute(attributes);
    const ns::Integer script = scriptValue(attributes);
    if (value != 0) {
        // Switching between sub- and superscript does not shrink twice.
        if (script == 0 && font) attributes[ns::FontAttributeName] = resized(*font, font->pointSize() - kScriptReduction);
        attributes[ns::SuperscriptAttributeName] = value;
    } else {
        // Gives back what the shrink took: 17 points became 17 - kScriptReduction and are 17
        // again. Text that was not sub- or superscript keeps its size.
        if (script != 0 && font) attributes[ns::FontAttributeName] = resized(*font, font->pointSize() + kScriptReduction);
        attributes.erase(ns::SuperscriptAttributeName);
    }
    setAttributes_atRange(attributes, range);
}

void VLNTextView::toggleUnderlineAtRange(ns::Range range) { toggleAttribute_atRange(ns::UnderlineStyleAttributeName, range); }

void VLNTextView::toggleStrikethroughAtRange(ns::Range range) {
    toggleAttribute_atRange(ns::StrikethroughStyleAttributeName, range);
}

void VLNTextView::toggleAttribute_atRange(const ns::String& key, ns::Range range) {
    if (key != ns::UnderlineStyleAttributeName && key != ns::StrikethroughStyleAttributeName) return;
    const auto runs = runsForStyling(range);
    if (runs.empty()) return;
    // The first run decides.
    const bool remove = runs.front().attributes.objectForKey(key).integerValue() != 0;
    restyleRuns(runs, [&](const Run& run) -> std::optional<ns::Dictionary> {
        const bool has = run.attributes.objectForKey(key).integerValue() != 0;
        // Runs already in the target state are skipped. If the first run is underlined and the
        // second is not, the first loses its line and the second is untouched; the other way
        // round, only the first gains one.
        if (has != remove) return std::nullopt;
        ns::Dictionary changed = run.attributes;
        if (remove) {
            changed.erase(key);
        } else {
            changed[key] = ns::Integer(1);
        }
        return changed;
    });
}

void VLNTextView::toggleFontTrait_atRange(std::uint32_t trait, ns::Range range) {
    const ns::String& text = textStorage()->string();
    auto skipped = [&](const Run& run) {
        const ui::FontPtr font = fontAttribute(run.attributes);
        if (!font) return true;
        if (trait == cFontTraitBold && isHeadlineFont(*font)) return true;
        if (font->familyName() == kEmojiFamily) return true;
        // The caret's run has no characters to search for boxes.
        if (run.range.length == 0) return false;
        const ns::String characters = text.substringWithRange(run.range);
        return characters.containsString(kUncheckedBox) || characters.containsString(kCheckedBox);
    };
    const auto runs = runsForStyling(range);
    // The first run that can change decides for all, so a leading emoji run has no say. When every
    // run is skipped, nothing happens.
    auto decider = std::find_if(runs.begin(), runs.end(), [&](const Run& run) { return !skipped(run); });
    if (decider == runs.end()) return;
    // The font is present here, because `skipped` is true for a run without one.
    const bool add = !UIFont_NYXAdditions::hasTrait(*fontAttribute(decider->attributes), trait);
    restyleRuns(runs, [&](const Run& run) -> std::optional<ns::Dictionary> {
        if (skipped(run)) return std::nullopt;
        const ui::FontPtr font = fontAttribute(run.attributes);
        if (UIFont_NYXAdditions::hasTrait(*font, trait) == add) return std::nullopt;
        ui::FontPtr changed = withTrait(*font, trait, add);
        if (!changed) return std::nullopt;
        const ns::String name = changed->fontName();
        // Tested on the new face: if its name contains either string, in upper or lower case, the
        // font is rebuilt from its family name before it is stored.
        if (name.rangeOfString_options(u"Medium", ns::CaseInsensitiveSearch).location != ns::NotFound ||
            name.rangeOfString_options(u"Avenir-Book", ns::CaseInsensitiveSearch).location != ns::NotFound)
            changed = UIFont_NYXAdditions::convertToFontWithFamilyName_andSize(*changed, changed->familyName(), 0);
        ns::Dictionary attributes = run.attributes;
        attributes[ns::FontAttributeName] = changed;
        return attributes;
    });
}
