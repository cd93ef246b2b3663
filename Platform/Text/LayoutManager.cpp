// The layout manager's glyphs, invalidation and the lazy layout pass; the
// geometric questions are in LayoutManagerGeometry.cpp.
#include "Platform/Text/LayoutManager.hpp"

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/TextContainer.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace ui {

namespace {

// Lines reserved for a text laid out from its start: one per so many characters.
constexpr ns::Integer cCharactersPerLineReserved = 16;

// The units first read for a paragraph; a longer one is read in pieces of
// at least the second size, which leaves room for ICU's look ahead.
constexpr ns::Integer cParagraphPiece = 512;
constexpr ns::Integer cLongParagraphPiece = 4 * ParagraphLayout::cBreakLookahead;

// How far before an edit the break opportunities may change with it: ICU's
// rules look a few characters ahead (a number after a currency sign, marks
// after a letter). Layout starts again a line before the one holding the
// unit so far before the edit.
constexpr ns::Integer cBreakContext = 8;

// The most glyphs proposed to the delegate at once.
constexpr ns::Integer cGlyphBatch = 16384;

std::shared_ptr<const Font> defaultFont() {
    static const std::shared_ptr<const Font> font = [] {
        auto named = Font::fontWithName_size(u"Helvetica", Font::cDefaultPointSize);
        return named ? named : Font::systemFontOfSize(Font::cDefaultPointSize);
    }();
    return font;
}

}  // namespace

void LayoutManager::setTextStorage(const std::shared_ptr<TextStorage>& storage) {
    textStorage_ = storage;
    invalidateAll();
}

void LayoutManager::addTextContainer(const std::shared_ptr<TextContainer>& container) {
    if (!container || std::find(textContainers_.begin(), textContainers_.end(), container) != textContainers_.end()) return;
    textContainers_.push_back(container);
    container->setLayoutManager(std::static_pointer_cast<LayoutManager>(shared_from_this()));
    invalidateAll();
}

void LayoutManager::setDelegate(const std::shared_ptr<LayoutManagerDelegate>& delegate) {
    delegate_ = delegate;
    // The delegate may choose other glyphs.
    invalidateAll();
}

void LayoutManager::setTypingAttributes(const ns::Dictionary& attributes) { typingAttributes_ = attributes; }

bool LayoutManager::hasNonContiguousLayout() const { return allowsNonContiguousLayout_ && laidUpTo_ < textLength(); }

ns::Integer LayoutManager::textLength() const {
    auto storage = textStorage_.lock();
    return storage ? storage->length() : 0;
}

ParagraphLayout::Units LayoutManager::paragraphUnits(ns::Integer start, ns::Integer from, ns::Integer piece,
                                                    std::u16string& scratch) const {
    auto storage = textStorage_.lock();
    if (!storage) return {{}, start, true};
    const ns::Integer length = storage->length();
    const auto units = storage->charactersInRange(ns::MakeRange(start, std::min(piece, length - start)), scratch);
    const auto size = static_cast<ns::Integer>(units.size());
    const ns::Integer end = ParagraphLayout::paragraphEnd(units, from - start);
    bool ends = end < size || start + size == length;
    // A separator at the piece's very end counts, unless it is a "\r" that
    // may be the first half of "\r\n".
    if (!ends && end > from - start) ends = units[static_cast<size_t>(end - 1)] == u'\n' || units[static_cast<size_t>(end - 1)] == 0x2029;
    return {units.substr(0, static_cast<size_t>(end)), start, ends};
}

TextContainer* LayoutManager::container() const { return textContainers_.empty() ? nullptr : textContainers_.front().get(); }

std::shared_ptr<const Font> LayoutManager::fontAt(ns::Integer index) const {
    auto storage = textStorage_.lock();
    if (storage && index >= 0 && index < storage->length()) {
        if (auto font = storage->attribute_atIndex_effectiveRange(ns::FontAttributeName, index, nullptr).objectAs<Font>()) return font;
    }
    return defaultFont();
}

std::shared_ptr<const ParagraphStyle> LayoutManager::paragraphStyleAt(ns::Integer index) const {
    auto storage = textStorage_.lock();
    if (storage && index >= 0 && index < storage->length()) {
        auto value = storage->attribute_atIndex_effectiveRange(ns::ParagraphStyleAttributeName, index, nullptr);
        if (auto style = value.objectAs<ParagraphStyle>()) return style;
    }
    if (!defaultStyle_) defaultStyle_ = ParagraphStyle::defaultParagraphStyle();
    return defaultStyle_;
}

void LayoutManager::checkGlyphIndex(ns::Integer glyphIndex, const char* operation) const {
    if (glyphIndex < 0 || glyphIndex >= glyphs_.count()) {
        ns::Exception::raise(ns::NSRangeException, ns::stringWithFormat("*** -[NSLayoutManager %s]: glyph index %ld out of bounds; "
                                                                        "number of glyphs %ld",
                                                                        operation, glyphIndex, glyphs_.count()));
    }
}

// ---- glyphs

void LayoutManager::invalidateAll() {
    const auto length = textLength();
    glyphs_.reset(length);
    dirtyGlyphs_ = ns::MakeRange(0, length);
    changedSlots_ = ns::Range::none();
    ++layoutGeneration_;
    lines_.clear();
    laidUpTo_ = 0;
}

void LayoutManager::ensureGlyphs() {
    // Slots out of step with the text (the storage went away, or was edited
    // while detached) are all made again.
    if (glyphs_.count() != textLength()) invalidateAll();
    if (dirtyGlyphs_.isNotFound()) return;
    const auto range = ns::IntersectionRange(dirtyGlyphs_, ns::MakeRange(0, glyphs_.count()));
    dirtyGlyphs_ = ns::Range::none();
    if (range.length > 0) generateGlyphs(range);
    invalidateLayoutOfChangedSlots();
}

void LayoutManager::noteChangedSlots(ns::Range slots) {
    if (slots.length == 0) return;
    ++layoutGeneration_;
    changedSlots_ = changedSlots_.isNotFound() ? slots : ns::UnionRange(changedSlots_, slots);
}

void LayoutManager::invalidateLayoutOfChangedSlots() {
    const auto changed = changedSlots_;
    changedSlots_ = ns::Range::none();
    if (changed.isNotFound()) return;
    // Lines depend on the slots' properties and fonts, not on the glyphs
    // themselves: glyphs made again equal keep the lines holding them.
    // Kept lines are in text order: the first ending after the change's start
    // is the only one that may hold a changed slot first.
    const ns::Integer laid = lines_.laidCount();
    const ns::Integer kept = lines_.partitionPoint(lines_.count(), [&](ns::Integer k) {
        return k < laid || lines_.locationAt(k) + lines_.at(k).glyphRange.length <= changed.location;
    });
    const bool laidOut = changed.location < laidUpTo_ ||
                         (kept < lines_.count() && ns::IntersectionRange(lines_.at(kept).glyphRange, changed).length > 0);
    if (laidOut) invalidateLayoutFrom(changed, 0);
}

void LayoutManager::generateGlyphs(ns::Range range) {
    const auto metrics = FontMetrics::current();
    auto delegate = delegate_.lock();
    ns::Integer position = range.location;
    // The proposal of each run, in buffers kept from run to run.
    std::vector<Glyph> glyphs;
    std::vector<ns::Integer> properties;
    std::vector<ns::UInteger> characterIndexes;
    std::u16string unitsScratch;
    while (position < range.max()) {
        // One run per font, as the delegate gets one font per call.
        auto storage = textStorage_.lock();
        if (!storage) return;
        ns::Range fontRange;
        storage->attribute_atIndex_effectiveRange(ns::FontAttributeName, position, &fontRange);
        // Long runs go in pieces, so the proposal stays small whatever the text.
        const auto run = ns::IntersectionRange(ns::IntersectionRange(fontRange, ns::MakeRange(position, range.max() - position)),
                                               ns::MakeRange(position, cGlyphBatch));
        const auto font = fontAt(position);
        // A unit's glyph and property depend on its neighbours (surrogate
        // pairs): the run is read with one unit either side.
        const ns::Integer unitsStart = std::max<ns::Integer>(0, run.location - 1);
        const auto units = storage->charactersInRange(
            ns::MakeRange(unitsStart, std::min(run.max() + 1, storage->length()) - unitsStart), unitsScratch);
        const auto unitAt = [&](ns::Integer i) { return units[static_cast<size_t>(i - unitsStart)]; };
        const ns::Integer unitsEnd = unitsStart + static_cast<ns::Integer>(units.size());
        glyphs.resize(static_cast<size_t>(run.length));
        properties.resize(glyphs.size());
        characterIndexes.resize(glyphs.size());
        for (ns::Integer i = run.location; i < run.max(); ++i) {
            const auto slot = static_cast<size_t>(i - run.location);
            char32_t c = unitAt(i);
            const bool pairs = U16_IS_LEAD(c) && i + 1 < unitsEnd && U16_IS_TRAIL(unitAt(i + 1));
            if (pairs) c = U16_GET_SUPPLEMENTARY(c, unitAt(i + 1));
            const bool trailOfPair = U16_IS_TRAIL(c) && i > 0 && U16_IS_LEAD(unitAt(i - 1));
            glyphs[slot] = trailOfPair ? 0 : metrics->glyphForCharacter(c, *font);
            properties[slot] = glyphPropertyOfCodeUnit(units, i - unitsStart);
            characterIndexes[slot] = static_cast<ns::UInteger>(i);
        }
        noteChangedSlots(glyphs_.setFontIndex(run, glyphs_.indexOfFont(font)));
        const ns::UInteger taken =
            delegate ? delegate->layoutManager_shouldGenerateGlyphs_properties_characterIndexes_font_forGlyphRange(
                           *this, glyphs, properties, characterIndexes, font, run)
                     : 0;
        if (taken == 0) setGlyphs_properties_characterIndexes_font_forGlyphRange(glyphs, properties, characterIndexes, font, run);
        position = run.max();
    }
}

void LayoutManager::setGlyphs_properties_characterIndexes_font_forGlyphRange(std::span<const Glyph> glyphs,
                                                                             std::span<const ns::Integer> properties,
                                                                             std::span<const ns::UInteger> /*characterIndexes*/,
                                                                             const std::shared_ptr<const Font>& font,
                                                                             ns::Range glyphRange) {
    // Slots stay one per character, so the character indexes are implied.
    const auto count = static_cast<size_t>(glyphRange.length);
    if (glyphRange.location < 0 || glyphRange.max() > glyphs_.count() || glyphs.size() != count || properties.size() != count) {
        ns::Exception::raise(ns::NSRangeException, ns::stringWithFormat("*** -[NSLayoutManager setGlyphs:properties:characterIndexes:"
                                                                        "font:forGlyphRange:]: range %@ does not match the glyphs",
                                                                        ns::StringFromRange(glyphRange)));
    }
    glyphs_.setGlyphs(glyphRange.location, glyphs);
    noteChangedSlots(glyphs_.setProperties(glyphRange.location, properties));
    if (font) noteChangedSlots(glyphs_.setFontIndex(glyphRange, glyphs_.indexOfFont(font)));
}

ns::Integer LayoutManager::numberOfGlyphs() {
    ensureGlyphs();
    return glyphs_.count();
}

Glyph LayoutManager::glyphAtIndex(ns::Integer glyphIndex) {
    ensureGlyphs();
    checkGlyphIndex(glyphIndex, "glyphAtIndex:");
    return glyphs_.glyphAt(glyphIndex);
}

ns::Integer LayoutManager::propertyForGlyphAtIndex(ns::Integer glyphIndex) {
    ensureGlyphs();
    checkGlyphIndex(glyphIndex, "propertyForGlyphAtIndex:");
    return glyphs_.propertyAt(glyphIndex);
}

ns::Integer LayoutManager::glyphIndexForCharacterAtIndex(ns::Integer characterIndex) {
    return std::clamp<ns::Integer>(characterIndex, 0, numberOfGlyphs());
}

ns::Integer LayoutManager::characterIndexForGlyphAtIndex(ns::Integer glyphIndex) {
    return std::clamp<ns::Integer>(glyphIndex, 0, numberOfGlyphs());
}

ns::Range LayoutManager::glyphRangeForCharacterRange_actualCharacterRange(ns::Range characterRange, ns::Range* actualCharacterRange) {
    const ns::Integer n = numberOfGlyphs();
    const ns::Integer start = std::clamp<ns::Integer>(characterRange.location, 0, n);
    const ns::Integer end = std::clamp<ns::Integer>(characterRange.max(), start, n);
    const auto range = ns::MakeRange(start, end - start);
    if (actualCharacterRange) *actualCharacterRange = range;
    return range;
}

ns::Range LayoutManager::characterRangeForGlyphRange_actualGlyphRange(ns::Range glyphRange, ns::Range* actualGlyphRange) {
    return glyphRangeForCharacterRange_actualCharacterRange(glyphRange, actualGlyphRange);
}

// ---- invalidation

void LayoutManager::invalidateGlyphsForCharacterRange_changeInLength_actualCharacterRange(ns::Range range, ns::Integer delta,
                                                                                         ns::Range* actualCharacterRange) {
    // `range` is in the text after the change; it replaced range.length - delta old characters.
    // The bound is kept non-negative: std::clamp with an upper bound below its lower one is undefined.
    const ns::Integer oldLength =
        std::clamp<ns::Integer>(range.length - delta, 0, std::max<ns::Integer>(0, glyphs_.count() - range.location));
    // As many new slots as old ones keep their values until made again, so
    // that glyphs made again alike keep their lines.
    if (oldLength != range.length) glyphs_.splice(range.location, oldLength, range.length);
    ++layoutGeneration_;
    // A neighbouring unit's glyph depends on this one (surrogate pairs).
    ns::Range dirty = ns::MakeRange(std::max<ns::Integer>(0, range.location - 1), range.length + 2);
    if (!dirtyGlyphs_.isNotFound()) {
        const ns::Integer oldEnd = dirtyGlyphs_.max();
        const ns::Integer end = oldEnd <= range.location ? oldEnd : std::max(oldEnd + delta, range.max());
        const ns::Integer start = std::min(dirtyGlyphs_.location, range.location);
        dirty = ns::UnionRange(dirty, ns::MakeRange(start, std::max<ns::Integer>(0, end - start)));
    }
    dirtyGlyphs_ = ns::IntersectionRange(dirty, ns::MakeRange(0, glyphs_.count()));
    if (actualCharacterRange) *actualCharacterRange = dirtyGlyphs_;
}

void LayoutManager::invalidateLayoutForCharacterRange_actualCharacterRange(ns::Range range, ns::Range* actualCharacterRange) {
    invalidateLayoutFrom(range, 0);
    if (actualCharacterRange) *actualCharacterRange = ns::MakeRange(laidUpTo_, textLength() - laidUpTo_);
}

void LayoutManager::invalidateLayoutFrom(ns::Range range, ns::Integer delta) {
    // Lines before the edit keep their places. A line ending right at the
    // edit belongs to it unless a paragraph ends there: the edit may
    // continue that line's paragraph, or make one "\r\n" of a "\r" and a new "\n".
    const ns::Integer c = range.location;
    auto storage = textStorage_.lock();
    const char16_t before = storage && c > 0 && c <= storage->length() ? storage->characterAtIndex(c - 1) : 0;
    const bool paragraphEndsAtEdit = before == u'\n' || before == 0x2029;
    const ns::Integer laid = lines_.laidCount();
    ns::Integer first = lines_.partitionPoint(laid, [&](ns::Integer k) {
        return lines_.locationAt(k) + lines_.at(k).glyphRange.length < c;
    });
    if (first < laid && lines_.at(first).glyphRange.max() == c && paragraphEndsAtEdit) ++first;
    // Inside its paragraph, layout starts again a line before the one
    // holding the text some units before the edit: break opportunities
    // just before the edit may change with it, and the line before the
    // edited one may take in the edited line's first word.
    while (first > 0 && first < laid && !lines_.startsParagraphAt(first) && lines_.locationAt(first) > c - cBreakContext) --first;
    if (first > 0 && first < laid && !lines_.startsParagraphAt(first)) --first;
    if (first < laid) laidUpTo_ = lines_.locationAt(first);
    laidUpTo_ = std::min(laidUpTo_, textLength());
    defaultStyle_.reset();
    ++layoutGeneration_;

    // The lines starting after the replaced characters were laid out from
    // text that did not change: they only move, and layout takes them back
    // where its new lines meet them (at a paragraph's start, or inside the
    // edited paragraph where a new line starts where a kept one does). The
    // lines are in the text before the edit.
    const ns::Integer oldEnd = range.max() - delta;
    const ns::Integer all = lines_.count();
    const ns::Integer end = std::max(first, lines_.partitionPoint(all, [&](ns::Integer k) { return lines_.locationAt(k) < oldEnd; }));
    lines_.invalidate(first, end, delta);
}

void LayoutManager::attachReusableLines() {
    lines_.dropKeptBefore(laidUpTo_);
    // Kept lines may have a hole that was never laid out: only the run
    // that continues without one is taken now.
    const double top = lines_.hasLaid() ? lines_.lastLaid().rect.maxY() : 0;
    laidUpTo_ = lines_.attachKeptAt(laidUpTo_, top);
}

void LayoutManager::processEditingForTextStorage_edited_range_changeInLength_invalidatedRange(
    TextStorage& /*storage*/, ns::UInteger editedMask, ns::Range newCharacterRange, ns::Integer delta,
    ns::Range invalidatedCharacterRange) {
    if (editedMask & ns::TextStorageEditedCharacters) {
        invalidateGlyphsForCharacterRange_changeInLength_actualCharacterRange(newCharacterRange, delta, nullptr);
    } else if (fontsMatchGlyphs(newCharacterRange) && paragraphStylesMatchLines(newCharacterRange)) {
        // Colours, underlines and the like are drawn, not laid out.
        return;
    } else {
        // Fonts may have changed, and with them the glyphs.
        dirtyGlyphs_ = dirtyGlyphs_.isNotFound() ? newCharacterRange : ns::UnionRange(dirtyGlyphs_, newCharacterRange);
    }
    invalidateLayoutFrom(invalidatedCharacterRange, delta);
}

bool LayoutManager::fontsMatchGlyphs(ns::Range range) const {
    auto storage = textStorage_.lock();
    if (!storage || glyphs_.count() != storage->length()) return false;
    const ns::Integer end = std::min(range.max(), glyphs_.count());
    ns::Integer position = std::max<ns::Integer>(0, range.location);
    while (position < end) {
        ns::Range run;
        storage->attribute_atIndex_effectiveRange(ns::FontAttributeName, position, &run);
        const ns::Integer runEnd = std::clamp(run.max(), position + 1, end);
        const auto index = glyphs_.findFont(*fontAt(position));
        for (ns::Integer i = position; i < runEnd; ++i) {
            // Slots still to be made take the storage's font then anyway.
            if (dirtyGlyphs_.containsLocation(i)) continue;
            if (!index || glyphs_.fontIndexAt(i) != *index) return false;
        }
        position = runEnd;
    }
    return true;
}

bool LayoutManager::paragraphStylesMatchLines(ns::Range range) const {
    // A paragraph is laid out in the style of its first character.
    auto matches = [&](const LineFragment& line) {
        if (!line.startsParagraph || !range.containsLocation(line.glyphRange.location)) return true;
        const auto now = paragraphStyleAt(line.glyphRange.location);
        return now == line.style || (line.style && now->isEqualToParagraphStyle(*line.style));
    };
    const ns::Integer all = lines_.count();
    for (ns::Integer k = lines_.partitionPoint(all, [&](ns::Integer m) { return lines_.locationAt(m) < range.location; });
         k < all && lines_.locationAt(k) < range.max(); ++k) {
        if (!matches(lines_.at(k))) return false;
    }
    return true;
}

void LayoutManager::textContainerChangedGeometry(const TextContainer& /*container*/) {
    ++layoutGeneration_;
    lines_.clear();
    laidUpTo_ = 0;
}

// ---- layout

void LayoutManager::layoutWhile(const std::function<bool()>& more) {
    NS_ASSERT_MAIN_THREAD();
    ensureGlyphs();
    TextContainer* target = container();
    const auto length = textLength();
    if (!target || laidUpTo_ >= length) return;
    const auto metrics = FontMetrics::current();
    ParagraphLayout engine(glyphs_, *metrics, target->size().width, target->lineFragmentPadding());
    std::u16string scratch;
    // Room for the lines of a long text at once: growing the list step by
    // step would copy it into fresh memory again and again. Room not used
    // is never touched.
    if (lines_.count() == 0) lines_.reserve((length - laidUpTo_) / cCharactersPerLineReserved);
    // Lines of a long paragraph are taken as they come, not all at its end.
    engine.setLinesReady([this] {
        lines_.appended();
        lines_.appendTarget();
    });
    while (laidUpTo_ < length && more()) layoutParagraphFrom(engine, scratch);
}

void LayoutManager::layoutParagraphFrom(ParagraphLayout& engine, std::u16string& scratch) {
    // Inside a paragraph after an edit left its first lines in place, the
    // units begin at the last laid line that starts at a break opportunity.
    ns::Integer unitsStart = laidUpTo_;
    const bool inside = continuesParagraph(laidUpTo_);
    if (inside) unitsStart = lines_.locationAt(lines_.lastLaidAtBreak());
    const auto style = inside ? lines_.lastLaid().style : paragraphStyleAt(laidUpTo_);
    // After an edit the lines are made until a new line starts where a kept
    // one does, at a break opportunity: from there on the kept lines are the
    // ones layout would make.
    bool meetsKeptLines = false;
    const auto meetsKept = [&](ns::Integer lineStart) {
        return meetsKeptLines = lines_.keptLineContinuesAt(lineStart, style) && canResumeAt(lineStart);
    };
    // A long paragraph is read in pieces as its lines need them: a short
    // piece first (most paragraphs end in it), then pieces that leave room
    // for ICU's look ahead, from the last line made; inside a paragraph
    // (one long enough to have kept lines) the long pieces at once.
    bool startsParagraph = !inside;
    for (ns::Integer piece = inside ? cLongParagraphPiece : cParagraphPiece;;) {
        // Units that begin a long way before the line (a word cut over
        // many lines) reach past it all the same.
        piece = std::max(piece, laidUpTo_ - unitsStart + (inside ? cLongParagraphPiece : 0));
        const auto units = paragraphUnits(unitsStart, laidUpTo_, piece, scratch);
        if (!units.endParagraph && piece < cLongParagraphPiece) {
            piece = cLongParagraphPiece;
            continue;
        }
        const double y = lines_.hasLaid() ? lines_.lastLaid().rect.maxY() : 0;
        const auto lines = engine.layoutLines(units, laidUpTo_, startsParagraph, y, style, lines_.appendTarget(), meetsKept);
        lines_.appended();
        if (!lines.needsMoreText) {
            laidUpTo_ = lines.stop;
            break;
        }
        if (lines.stop == laidUpTo_) {
            piece *= 2;  // one line longer than the piece
            continue;
        }
        laidUpTo_ = lines.stop;
        startsParagraph = false;
        if (!lines.stopsInsideWord) unitsStart = laidUpTo_;
    }
    // The kept run is taken where it starts: the lines after it stay where
    // they are in the list, so an edit costs the lines it changed.
    if (meetsKeptLines) laidUpTo_ = lines_.attachKeptLineAt(laidUpTo_, lines_.lastLaid().rect.maxY());
    else attachReusableLines();
}

bool LayoutManager::continuesParagraph(ns::Integer lineStart) const {
    auto storage = textStorage_.lock();
    const ns::Integer laid = lines_.laidCount();
    if (!storage || laid == 0 || lineStart <= 0 || lineStart > storage->length()) return false;
    if (lines_.locationAt(laid - 1) + lines_.at(laid - 1).glyphRange.length != lineStart) return false;
    const char16_t last = storage->characterAtIndex(lineStart - 1);
    const bool ended = last == u'\n' || last == 0x2029 ||
                       (last == u'\r' && (lineStart == storage->length() || storage->characterAtIndex(lineStart) != u'\n'));
    return !ended;
}

bool LayoutManager::canResumeAt(ns::Integer lineStart) const {
    auto storage = textStorage_.lock();
    if (!storage || lineStart <= 0 || lineStart >= storage->length()) return false;
    // A trail surrogate's glyph depends on the unit before it; and ICU finds
    // the breaks inside a run of South-East Asian script from a dictionary,
    // over the whole run, so lines meet there only by chance.
    const char16_t at = storage->characterAtIndex(lineStart);
    const char16_t previous = storage->characterAtIndex(lineStart - 1);
    if (U16_IS_TRAIL(at) || U16_IS_SURROGATE(previous)) return false;
    return u_getIntPropertyValue(at, UCHAR_LINE_BREAK) != U_LB_COMPLEX_CONTEXT &&
           u_getIntPropertyValue(previous, UCHAR_LINE_BREAK) != U_LB_COMPLEX_CONTEXT;
}

void LayoutManager::layoutUpTo(ns::Integer glyphIndex) {
    layoutWhile([&] { return laidUpTo_ <= glyphIndex; });
}

void LayoutManager::layoutUpToY(double y) {
    layoutWhile([&] { return !lines_.hasLaid() || lines_.lastLaid().rect.maxY() <= y; });
}

void LayoutManager::ensureGlyphsForCharacterRange(ns::Range /*range*/) { ensureGlyphs(); }

void LayoutManager::ensureLayoutForCharacterRange(ns::Range range) { layoutUpTo(range.max()); }

void LayoutManager::ensureLayoutForGlyphRange(ns::Range range) { layoutUpTo(range.max()); }

void LayoutManager::ensureLayoutForTextContainer(const TextContainer& /*container*/) { layoutUpTo(textLength()); }

ns::Integer LayoutManager::fragmentIndexForGlyph(ns::Integer glyphIndex) {
    layoutUpTo(glyphIndex);
    const ns::Integer after = lines_.partitionPoint(lines_.laidCount(), [&](ns::Integer k) { return lines_.locationAt(k) <= glyphIndex; });
    if (after == 0) return -1;
    return lines_.at(after - 1).glyphRange.containsLocation(glyphIndex) ? after - 1 : -1;
}

}  // namespace ui
