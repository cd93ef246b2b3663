// The layout manager: glyphs of a text storage (one slot per UTF-16 unit, so
// glyph and character indexes are equal) laid out in line fragments in one
// text container, and the geometric questions asked of that layout.
//
// Layout is made lazily from the start of the text up to what a question
// needs; ensureLayout… forces it. Edits of the storage invalidate it from a
// line before the edited one, unless they changed only attributes that are
// drawn and not laid out (colours, underlines and the like); the lines after
// the edit are kept and taken back where the new lines meet them, so an edit
// in a long paragraph lays out a few lines, not the paragraph.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Text/FontMetrics.hpp"
#include "Platform/Text/LineFragmentList.hpp"
#include "Platform/Text/ParagraphLayout.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ui {

class Font;
class LayoutManager;
class ParagraphStyle;
class TextContainer;
class TextStorage;

struct LayoutManagerDelegate {
    virtual ~LayoutManagerDelegate() = default;
    // Called for each run of glyphs in one font (long runs in pieces of some
    // thousand glyphs) about to be stored, with the proposed glyphs,
    // properties and character indexes. A delegate that stores others
    // itself (setGlyphs…) returns their count; 0 keeps the proposal.
    virtual ns::UInteger layoutManager_shouldGenerateGlyphs_properties_characterIndexes_font_forGlyphRange(
        LayoutManager& /*layoutManager*/, std::span<const Glyph> /*glyphs*/, std::span<const ns::Integer> /*properties*/,
        std::span<const ns::UInteger> /*characterIndexes*/, const std::shared_ptr<const Font>& /*font*/, ns::Range /*glyphRange*/) {
        return 0;
    }
};

class LayoutManager : public ns::Object {
public:
    using LineFragmentBlock =
        std::function<void(ns::Rect rect, ns::Rect usedRect, TextContainer& container, ns::Range glyphRange, bool& stop)>;

    LayoutManager() = default;
    ns::String className() const override { return u"NSLayoutManager"; }

    std::shared_ptr<TextStorage> textStorage() const { return textStorage_.lock(); }
    // Called by the storage's addLayoutManager / removeLayoutManager.
    void setTextStorage(const std::shared_ptr<TextStorage>& storage);
    const std::vector<std::shared_ptr<TextContainer>>& textContainers() const { return textContainers_; }
    // Only the first container takes text; the layer's views use one each.
    void addTextContainer(const std::shared_ptr<TextContainer>& container);
    std::shared_ptr<LayoutManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LayoutManagerDelegate>& delegate);

    // The attributes the next typed character gets (the text view's typing
    // attributes): font and paragraph style of the extra line fragment.
    // Empty: those of the last character, or the defaults.
    void setTypingAttributes(const ns::Dictionary& attributes);

    bool allowsNonContiguousLayout() const { return allowsNonContiguousLayout_; }
    void setAllowsNonContiguousLayout(bool flag) { allowsNonContiguousLayout_ = flag; }
    // Yes while non-contiguous layout is allowed and part of the text is not laid out.
    bool hasNonContiguousLayout() const;

    // Glyphs.
    ns::Integer numberOfGlyphs();
    // Raise NSRangeException for an index at or past the number of glyphs.
    Glyph glyphAtIndex(ns::Integer glyphIndex);
    ns::Integer propertyForGlyphAtIndex(ns::Integer glyphIndex);
    ns::Integer glyphIndexForCharacterAtIndex(ns::Integer characterIndex);
    ns::Integer characterIndexForGlyphAtIndex(ns::Integer glyphIndex);
    ns::Range glyphRangeForCharacterRange_actualCharacterRange(ns::Range characterRange, ns::Range* actualCharacterRange);
    ns::Range characterRangeForGlyphRange_actualGlyphRange(ns::Range glyphRange, ns::Range* actualGlyphRange);
    // Stores glyphs the delegate chose; the counts must match the range.
    void setGlyphs_properties_characterIndexes_font_forGlyphRange(std::span<const Glyph> glyphs,
                                                                  std::span<const ns::Integer> properties,
                                                                  std::span<const ns::UInteger> characterIndexes,
                                                                  const std::shared_ptr<const Font>& font, ns::Range glyphRange);

    // Invalidation and forced layout.
    void invalidateGlyphsForCharacterRange_changeInLength_actualCharacterRange(ns::Range range, ns::Integer delta,
                                                                               ns::Range* actualCharacterRange);
    void invalidateLayoutForCharacterRange_actualCharacterRange(ns::Range range, ns::Range* actualCharacterRange);
    void ensureGlyphsForCharacterRange(ns::Range range);
    void ensureLayoutForCharacterRange(ns::Range range);
    void ensureLayoutForGlyphRange(ns::Range range);
    void ensureLayoutForTextContainer(const TextContainer& container);
    ns::Integer firstUnlaidCharacterIndex() const { return laidUpTo_; }
    ns::Integer firstUnlaidGlyphIndex() const { return laidUpTo_; }
    // From the storage at the end of an editing batch.
    void processEditingForTextStorage_edited_range_changeInLength_invalidatedRange(TextStorage& storage, ns::UInteger editedMask,
                                                                                  ns::Range newCharacterRange, ns::Integer delta,
                                                                                  ns::Range invalidatedCharacterRange);
    // From the container when its width or padding changed.
    void textContainerChangedGeometry(const TextContainer& container);

    // Line fragments. A glyph index past the text gives a zero rectangle
    // and the range {0, 0}.
    ns::Rect lineFragmentRectForGlyphAtIndex_effectiveRange(ns::Integer glyphIndex, ns::Range* effectiveGlyphRange);
    ns::Rect lineFragmentUsedRectForGlyphAtIndex_effectiveRange(ns::Integer glyphIndex, ns::Range* effectiveGlyphRange);
    std::shared_ptr<TextContainer> textContainerForGlyphAtIndex_effectiveRange(ns::Integer glyphIndex, ns::Range* effectiveGlyphRange);
    void enumerateLineFragmentsForGlyphRange_usingBlock(ns::Range glyphRange, const LineFragmentBlock& block);
    // The empty line after a final line break (or of an empty text); zero
    // rectangles and no container when the text has none.
    ns::Rect extraLineFragmentRect();
    ns::Rect extraLineFragmentUsedRect();
    std::shared_ptr<TextContainer> extraLineFragmentTextContainer();

    // Positions in container coordinates.
    // The glyph's origin in its line fragment: x from the fragment's left, y the baseline.
    ns::Point locationForGlyphAtIndex(ns::Integer glyphIndex);
    // The union over the lines of the glyphs' boxes (line height high). An
    // empty range gives a zero-wide box at its position.
    ns::Rect boundingRectForGlyphRange_inTextContainer(ns::Range glyphRange, const TextContainer& container);
    ns::Rect usedRectForTextContainer(const TextContainer& container);
    ns::Range glyphRangeForTextContainer(const TextContainer& container);
    // The glyph under the point or the nearest one on the nearest line.
    ns::Integer glyphIndexForPoint_inTextContainer(ns::Point point, const TextContainer& container);
    ns::Integer glyphIndexForPoint_inTextContainer_fractionOfDistanceThroughGlyph(ns::Point point, const TextContainer& container,
                                                                                  double* fraction);
    // The first character of the composed sequence under the point, and how
    // far the point lies between the insertion points before and after it.
    // A point on the extra line fragment gives the text's length.
    ns::Integer characterIndexForPoint_inTextContainer_fractionOfDistanceBetweenInsertionPoints(ns::Point point,
                                                                                              const TextContainer& container,
                                                                                              double* fraction);

private:
    ns::Integer textLength() const;
    // At most `piece` units from `start`, up to the end of the paragraph
    // that holds `from` (its separator included) when they reach it; read
    // from the storage without asking for its whole text.
    ParagraphLayout::Units paragraphUnits(ns::Integer start, ns::Integer from, ns::Integer piece, std::u16string& scratch) const;
    void ensureGlyphs();
    void generateGlyphs(ns::Range range);
    // Lays out paragraphs from the first unlaid one while `more` says so.
    void layoutWhile(const std::function<bool()>& more);
    // Lays out the paragraph that holds laidUpTo_ from there on.
    void layoutParagraphFrom(ParagraphLayout& engine, std::u16string& scratch);
    // Whether the last laid line ends at `lineStart` inside its paragraph
    // (an edit left the paragraph's first lines in place).
    bool continuesParagraph(ns::Integer lineStart) const;
    // Whether new lines may meet kept ones at `lineStart` (see layoutParagraphFrom).
    bool canResumeAt(ns::Integer lineStart) const;
    void layoutUpTo(ns::Integer glyphIndex);
    void layoutUpToY(double y);
    void invalidateAll();
    // Drops the lines from a line before the edit to its end, keeping those
    // after it; `range` is in the text
    // after the edit, which changed the length by `delta`.
    void invalidateLayoutFrom(ns::Range range, ns::Integer delta);
    // Takes the kept lines after an edit back once layout reaches them.
    void attachReusableLines();
    // Slots whose property or font a new glyph run changed; lines holding
    // them are laid out again once the glyphs are made.
    void noteChangedSlots(ns::Range slots);
    void invalidateLayoutOfChangedSlots();
    // Whether the glyphs in `range` (those made) are in the storage's fonts,
    // and the lines of paragraphs starting there in its paragraph styles:
    // then an edit of other attributes leaves glyphs and lines as they are.
    bool fontsMatchGlyphs(ns::Range range) const;
    bool paragraphStylesMatchLines(ns::Range range) const;
    void checkGlyphIndex(ns::Integer glyphIndex, const char* operation) const;
    // The index of the fragment holding the glyph (laid out before), or -1.
    ns::Integer fragmentIndexForGlyph(ns::Integer glyphIndex);
    // The x of a glyph in its line fragment and its advance, for a glyph
    // laid out (0 for one that is not): lines keep no positions, they are
    // placed again as asked, the last line asked kept.
    struct PlacedLine {
        ns::Integer location = ns::NotFound;
        std::uint64_t generation = 0;
        std::vector<double> x;
        std::vector<double> advances;
    };
    const PlacedLine& placedLine(ns::Integer fragmentIndex);
    double glyphX(ns::Integer glyphIndex);
    double glyphAdvance(ns::Integer glyphIndex);
    // The fragment holding a glyph of the text, laid out first; none past the text.
    std::optional<LineFragment> fragmentForGlyph(ns::Integer glyphIndex, ns::Range* effectiveGlyphRange);
    std::shared_ptr<const ParagraphStyle> paragraphStyleAt(ns::Integer index) const;
    std::shared_ptr<const Font> fontAt(ns::Integer index) const;
    TextContainer* container() const;
    struct ExtraFragment;
    ExtraFragment extraFragment();

    std::weak_ptr<TextStorage> textStorage_;
    std::vector<std::shared_ptr<TextContainer>> textContainers_;
    std::weak_ptr<LayoutManagerDelegate> delegate_;
    bool allowsNonContiguousLayout_ = false;

    GlyphStorage glyphs_;
    ns::Range dirtyGlyphs_ = ns::Range::none();
    ns::Range changedSlots_ = ns::Range::none();
    // The lines laid out, then those kept from before an edit: the lines of
    // the paragraphs after it, with their glyph ranges moved into the
    // current text, since those paragraphs did not change.
    LineFragmentList lines_;
    ns::Integer laidUpTo_ = 0;
    // Counts changes of lines and glyph slots; a placed line of another count is stale.
    std::uint64_t layoutGeneration_ = 0;
    PlacedLine placedLine_;
    // The default paragraph style of the current layout pass: it may be
    // made afresh on every request.
    mutable std::shared_ptr<const ParagraphStyle> defaultStyle_;
    ns::Dictionary typingAttributes_;
};

using LayoutManagerPtr = std::shared_ptr<LayoutManager>;

}  // namespace ui
