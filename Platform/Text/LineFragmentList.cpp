/*
 * Holds line fragments packed in one block with a gap in it, so that an edit in the middle costs
 * only the lines between the old gap and the new. Lines before the gap store their real positions;
 * those after it share a pending shift of glyphs and of y, which makes moving them all a single
 * addition. The first laid_ lines are current and the rest are kept from before an edit, waiting
 * to be dropped or attached. New lines go through appendTarget, then appended, with no move of the
 * gap in between.
 */
#include "Platform/Text/LineFragmentList.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Text/ParagraphStyle.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace ui {

namespace {

// The gap a moved gap keeps: a small share of the lines, so that lines
// moved across it land on memory the lines used before.
size_t gapRoom(size_t lines) { return 256 + lines / 16; }

}  // namespace

LineFragmentList::Packed LineFragmentList::pack(const LineFragment& line) {
    // Packing leaves out the rectangle's x and the used rectangle's y, and cuts the length to 32
    // bits; unpack can restore the line only if these conditions hold.
    NS_ASSERT(line.rect.origin.x == 0 && line.usedRect.origin.y == line.rect.origin.y &&
                  line.glyphRange.length >= 0 && line.glyphRange.length <= std::numeric_limits<std::uint32_t>::max(),
              "line %@ of %@ is not one the paragraph layout makes", ns::StringFromRange(line.glyphRange),
              ns::StringFromRect(line.rect));
    Packed packed{};
    packed.location = line.glyphRange.location;
    packed.length = static_cast<std::uint32_t>(line.glyphRange.length);
    // The style index and the two flags share one word, so the flags must be masked off before it
    // is used as an index.
    packed.style = styleIndex(line.style) | (line.startsParagraph ? cStartsParagraph : 0) |
                   (line.startsInsideWord ? cStartsInsideWord : 0);
    packed.y = line.rect.origin.y;
    packed.width = line.rect.size.width;
    packed.height = line.rect.size.height;
    packed.usedX = line.usedRect.origin.x;
    packed.usedWidth = line.usedRect.size.width;
    packed.usedHeight = line.usedRect.size.height;
    packed.baseline = line.baselineOffset;
    return packed;
}

LineFragment LineFragmentList::unpack(const Packed& line, ns::Integer dGlyphs, double dy) const {
    LineFragment fragment;
    fragment.glyphRange = ns::MakeRange(line.location + dGlyphs, static_cast<ns::Integer>(line.length));
    fragment.rect = ns::MakeRect(0, line.y + dy, line.width, line.height);
    fragment.usedRect = ns::MakeRect(line.usedX, line.y + dy, line.usedWidth, line.usedHeight);
    fragment.baselineOffset = line.baseline;
    fragment.startsParagraph = (line.style & cStartsParagraph) != 0;
    fragment.startsInsideWord = (line.style & cStartsInsideWord) != 0;
    fragment.style = styles_[line.style & ~cFlags];
    return fragment;
}

// Gives the line as stored, without the pending shift, which callers must add for a line after the
// gap. Slots after the gap count backwards from the end: slot 0 is the last line, slot afterCount_
// - 1 the one next to the gap.
const LineFragmentList::Packed& LineFragmentList::stored(ns::Integer k) const {
    const auto index = static_cast<size_t>(k);
    return index < gapStart_ ? block_[index] : afterSlot(gapStart_ + afterCount_ - 1 - index);
}

LineFragment LineFragmentList::at(ns::Integer k) const {
    if (static_cast<size_t>(k) < gapStart_) return unpack(block_[static_cast<size_t>(k)], 0, 0);
    return unpack(stored(k), shiftGlyphs_, shiftY_);
}

ns::Integer LineFragmentList::locationAt(ns::Integer k) const {
    return stored(k).location + (static_cast<size_t>(k) < gapStart_ ? 0 : shiftGlyphs_);
}

double LineFragmentList::maxYAt(ns::Integer k) const {
    const Packed& line = stored(k);
    return line.y + line.height + (static_cast<size_t>(k) < gapStart_ ? 0 : shiftY_);
}

ns::Integer LineFragmentList::lastLaidAtBreak() const {
    ns::Integer k = laid_ - 1;
    while (k > 0 && (stored(k).style & cFlags) == cStartsInsideWord) --k;
    return k;
}

void LineFragmentList::clear() {
    block_.reset();
    capacity_ = gapStart_ = afterCount_ = 0;
    holes_.clear();
    minX_.clear();
    maxX_.clear();
    // Index 0 stands for no style, so the table starts with a null entry.
    styles_.assign(1, nullptr);
    styleIndexes_.clear();
    stylesAtCompaction_ = 1;
    shiftGlyphs_ = 0;
    shiftY_ = 0;
    laid_ = 0;
}

// Keeps how many lines have each left and right edge. An edge goes when its count reaches 0, so
// the extremes stay right as lines are dropped. Removal finds the same key because it does the
// same sum on the same stored values.
void LineFragmentList::count(const Packed& line, int sign) {
    for (auto [edges, x] : {std::pair{&minX_, line.usedX}, std::pair{&maxX_, line.usedX + line.usedWidth}}) {
        auto& lines = (*edges)[x];
        lines += sign;
        if (lines == 0) edges->erase(x);
    }
}

void LineFragmentList::resize(size_t capacity) {
    capacity = std::max(capacity, gapStart_ + afterCount_);
    if (capacity == capacity_) return;
    const size_t after = afterCount_ * sizeof(Packed);
    // When shrinking, the lines after the gap must move down before realloc cuts off the tail they
    // lie in; when growing, they can move up only once the new tail exists.
    if (capacity < capacity_ && after > 0) {
        std::memmove(block_.get() + capacity - afterCount_, block_.get() + capacity_ - afterCount_, after);
    }
    // Lines are plain values, so the block grows or shrinks in place where
    // the allocator can, without a second copy of the lines.
    auto* grown = static_cast<Packed*>(std::realloc(block_.get(), std::max<size_t>(1, capacity) * sizeof(Packed)));
    if (!grown) throw std::bad_alloc();
    (void)block_.release();
    block_.reset(grown);
    if (capacity > capacity_ && after > 0) {
        std::memmove(block_.get() + capacity - afterCount_, block_.get() + capacity_ - afterCount_, after);
    }
    capacity_ = capacity;
}

void LineFragmentList::reserve(ns::Integer lines) {
    if (lines > 0 && static_cast<size_t>(lines) > capacity_) resize(static_cast<size_t>(lines));
}

void LineFragmentList::makeRoom() {
    if (gapStart_ + afterCount_ < capacity_) return;
    // Grows by half, and by at least 256 lines: 0, 256, 512, 768, 1152.
    resize(capacity_ + std::max<size_t>(256, capacity_ / 2));
}

void LineFragmentList::pushBefore(const Packed& line) {
    makeRoom();
    block_[gapStart_++] = line;
}

void LineFragmentList::pushAfter(Packed line) {
    makeRoom();
    // Stored lines share the pending move, so holes show in stored values.
    if (afterCount_ > 0 && line.location + line.length != afterSlot(afterCount_ - 1).location) holes_.push_back(afterCount_ - 1);
    afterSlot(afterCount_++) = line;
}

void LineFragmentList::popAfter() {
    --afterCount_;
    while (!holes_.empty() && holes_.back() + 1 >= afterCount_) holes_.pop_back();
}

void LineFragmentList::moveGapTo(ns::Integer k) {
    const auto to = static_cast<size_t>(k);
    // A gap far wider than the lines need (room reserved for a first
    // layout, or many lines dropped) shrinks first.
    const size_t lines = gapStart_ + afterCount_;
    // For 1600 lines gapRoom is 356, so a gap of more than 712 is cut to 356. This comes before
    // the loop, as resize moves the block.
    if (to < gapStart_ && capacity_ - lines > 2 * gapRoom(lines)) resize(lines + gapRoom(lines));
    while (gapStart_ > to) {
        Packed line = block_[--gapStart_];
        // A line crossing to the far side gives up the pending shift, which readers will add
        // again; one coming back takes it in. Its real position stays the same either way.
        line.location -= shiftGlyphs_;
        line.y -= shiftY_;
        pushAfter(line);
    }
    while (gapStart_ < to) {
        Packed line = afterSlot(afterCount_ - 1);
        popAfter();
        line.location += shiftGlyphs_;
        line.y += shiftY_;
        block_[gapStart_++] = line;
    }
}

void LineFragmentList::invalidate(ns::Integer first, ns::Integer end, ns::Integer delta) {
    moveGapTo(end);
    while (gapStart_ > static_cast<size_t>(first)) count(block_[--gapStart_], -1);
    laid_ = first;
    // Adds to a shift that may already be pending from an earlier edit.
    shiftGlyphs_ += delta;
}

std::vector<LineFragment>& LineFragmentList::appendTarget() {
    // Attached lines count as laid while still behind the gap; moving it to laid_ makes the new
    // lines follow them.
    moveGapTo(laid_);
    appending_.clear();
    return appending_;
}

void LineFragmentList::appended() {
    for (const LineFragment& line : appending_) {
        const Packed packed = pack(line);
        count(packed, +1);
        pushBefore(packed);
    }
    appending_.clear();
    laid_ = static_cast<ns::Integer>(gapStart_);
    // A compaction walks every line, so it waits for new styles in
    // proportion to the lines.
    if (styles_.size() > 2 * stylesAtCompaction_ + 64 + gapStart_ / 16 + afterCount_ / 16) compactStyles();
}

void LineFragmentList::dropKeptBefore(ns::Integer glyph) {
    // With the gap at laid_, the lines behind it are just the kept ones, so no laid line can be
    // dropped.
    moveGapTo(laid_);
    while (afterCount_ > 0 && afterSlot(afterCount_ - 1).location + shiftGlyphs_ < glyph) {
        count(afterSlot(afterCount_ - 1), -1);
        popAfter();
    }
}

ns::Integer LineFragmentList::attachKeptAt(ns::Integer glyph, double top) {
    moveGapTo(laid_);
    if (afterCount_ == 0) return glyph;
    const Packed& first = afterSlot(afterCount_ - 1);
    // Only a paragraph start exactly at glyph may join; otherwise glyph comes back unchanged and
    // nothing is attached.
    if (first.location + shiftGlyphs_ != glyph || !(first.style & cStartsParagraph)) return glyph;
    return attachFirstKept(top);
}

bool LineFragmentList::keptLineContinuesAt(ns::Integer glyph, const std::shared_ptr<const ParagraphStyle>& style) {
    dropKeptBefore(glyph);
    if (afterCount_ == 0) return false;
    const Packed& first = afterSlot(afterCount_ - 1);
    // Having no flags means the line starts within a paragraph but not within a word, and its
    // style word is then a plain index.
    if (first.location + shiftGlyphs_ != glyph || (first.style & cFlags)) return false;
    const auto& kept = styles_[first.style];
    return kept == style || (kept && style && kept->isEqualToParagraphStyle(*style));
}

ns::Integer LineFragmentList::attachKeptLineAt(ns::Integer glyph, double top) {
    moveGapTo(laid_);
    NS_ASSERT(afterCount_ > 0 && afterSlot(afterCount_ - 1).location + shiftGlyphs_ == glyph, "no kept line at %@",
              ns::Id(glyph));
    return attachFirstKept(top);
}

ns::Integer LineFragmentList::attachFirstKept(double top) {
    const Packed& first = afterSlot(afterCount_ - 1);
    // Moving every kept line is as good as moving the run: a later run
    // is moved to its own top when it is taken.
    shiftY_ = top - first.y;
    // The run ends at the hole nearest the gap. With 5 kept lines and a hole at slot 1, low is 2,
    // so slots 4, 3 and 2 are taken and laid_ grows by 3.
    const size_t low = holes_.empty() ? 0 : holes_.back() + 1;
    laid_ += static_cast<ns::Integer>(afterCount_ - low);
    const Packed& last = afterSlot(low);
    return last.location + last.length + shiftGlyphs_;
}

std::uint32_t LineFragmentList::styleIndex(const std::shared_ptr<const ParagraphStyle>& style) {
    if (!style) return 0;
    const auto known = styleIndexes_.find(style.get());
    if (known != styleIndexes_.end()) return known->second;
    // A default style may be made afresh for every paragraph laid out: one
    // equal to the style named last shares its index.
    if (styles_.size() > 1 && styles_.back()->isEqualToParagraphStyle(*style)) return static_cast<std::uint32_t>(styles_.size() - 1);
    const auto index = static_cast<std::uint32_t>(styles_.size());
    styles_.push_back(style);
    styleIndexes_.emplace(style.get(), index);
    return index;
}

void LineFragmentList::compactStyles() {
    // Styles of lines laid out again stay in the table until no line names them.
    std::vector<std::uint32_t> renumbered(styles_.size(), 0);
    std::vector<std::shared_ptr<const ParagraphStyle>> kept{nullptr};
    styleIndexes_.clear();
    auto visit = [&](Packed& line) {
        // Styles are numbered in the order lines first name them; 0 in renumbered means not met
        // yet, which works because kept starts with the null entry.
        const std::uint32_t old = line.style & ~cFlags;
        if (old != 0 && renumbered[old] == 0) {
            renumbered[old] = static_cast<std::uint32_t>(kept.size());
            styleIndexes_.emplace(styles_[old].get(), renumbered[old]);
            kept.push_back(styles_[old]);
        }
        line.style = renumbered[old] | (line.style & cFlags);
    };
    for (size_t i = 0; i < gapStart_; ++i) visit(block_[i]);
    for (size_t j = 0; j < afterCount_; ++j) visit(afterSlot(j));
    styles_ = std::move(kept);
    stylesAtCompaction_ = styles_.size();
}

}  // namespace ui
