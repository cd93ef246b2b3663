// The line fragments of a layout in text order: those laid out first, then
// lines kept from before an edit, which layout takes back once it reaches
// them. Kept as a gap buffer so that typing costs the lines of the edited
// paragraph, not those of the whole text: lines before the gap hold their
// places, lines after it share one pending move (in glyphs and in y), so an
// edit drops and adds lines at the gap and moves every later line at once.
//
// A long text has a line per few dozen characters, so the lines are kept
// packed (a paragraph style is named by its index in a table) in one block
// of memory whose gap stays a small share of the lines: moving the gap
// writes the moved lines over room the lines left, not into fresh memory.
//
// Example (an edit of paragraph lines [4, 6) that added 3 characters):
//   lines.invalidate(4, 6, 3);         // lines 4 and 5 go, the rest move 3 glyphs on
//   auto& out = lines.appendTarget();  // layout appends the paragraph's new lines here
//   lines.appended();
#pragma once

#include "Platform/Text/ParagraphLayout.hpp"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ui {

class LineFragmentList {
public:
    LineFragmentList() = default;
    LineFragmentList(const LineFragmentList&) = delete;
    LineFragmentList& operator=(const LineFragmentList&) = delete;

    // Lines laid out, and all lines (laid out and kept).
    ns::Integer laidCount() const { return laid_; }
    ns::Integer count() const { return static_cast<ns::Integer>(gapStart_ + afterCount_); }
    bool hasLaid() const { return laid_ > 0; }

    LineFragment at(ns::Integer k) const;
    ns::Integer locationAt(ns::Integer k) const;
    bool startsParagraphAt(ns::Integer k) const { return (stored(k).style & cStartsParagraph) != 0; }
    // The last line laid out that starts its paragraph or at a break
    // opportunity (not inside a cut word); there must be a line laid out.
    ns::Integer lastLaidAtBreak() const;
    double maxYAt(ns::Integer k) const;
    // The last line laid out (there must be one).
    LineFragment lastLaid() const { return at(laid_ - 1); }
    // The index of the first line of all for which `before(line)` is false,
    // searching [0, limit); lines are in text order, so any monotone question
    // works (a glyph index, a y).
    template <class Before> ns::Integer partitionPoint(ns::Integer limit, Before before) const {
        ns::Integer low = 0, high = limit;
        while (low < high) {
            const ns::Integer middle = low + (high - low) / 2;
            if (before(middle)) low = middle + 1;
            else high = middle;
        }
        return low;
    }

    // Forgets every line.
    void clear();
    // Lines [first, end) go; every line from `first` on is no longer laid
    // out, and the lines after them move `delta` glyphs on.
    void invalidate(ns::Integer first, ns::Integer end, ns::Integer delta);
    // The list layout appends new lines to, right after the last line laid
    // out; appended() takes them in.
    std::vector<LineFragment>& appendTarget();
    void appended();
    // Room for so many lines in all, taken only as lines are laid out.
    void reserve(ns::Integer lines);
    // Drops kept lines that start before `glyph` (layout passed them).
    void dropKeptBefore(ns::Integer glyph);
    // When the first kept line starts at `glyph` and a paragraph, takes the
    // run of kept lines that follow one another without a hole as laid out,
    // its top moved to `top`; returns the glyph after the run, or `glyph`.
    ns::Integer attachKeptAt(ns::Integer glyph, double top);
    // While a paragraph is laid out again from inside: drops kept lines that
    // start before `glyph`, and answers whether the first kept line starts
    // at `glyph`, inside its paragraph, at a break opportunity and in this
    // style, so that it and the kept lines after it can be taken as they are.
    bool keptLineContinuesAt(ns::Integer glyph, const std::shared_ptr<const ParagraphStyle>& style);
    // Takes the kept run that starts at `glyph` (keptLineContinuesAt said
    // yes) as laid out, its top moved to `top`; returns the glyph after it.
    ns::Integer attachKeptLineAt(ns::Integer glyph, double top);

    // The smallest and largest x of the lines' used rectangles; only
    // meaningful while every line is laid out.
    bool allLaid() const { return laid_ == count(); }
    double usedMinX() const { return minX_.empty() ? 0 : minX_.begin()->first; }
    double usedMaxX() const { return maxX_.empty() ? 0 : maxX_.rbegin()->first; }

private:
    // A line as stored. Lines are laid out across their container from its
    // left edge, their used part on the same y, so the full rectangle needs
    // no x and the used one no y. The length is that of one line.
    struct Packed {
        ns::Integer location;
        std::uint32_t length;
        // The index in styles_, with cStartsParagraph set for a paragraph's first
    // line and cStartsInsideWord for a line that begins in a cut word.
        std::uint32_t style;
        double y;
        double width;
        double height;
        double usedX;
        double usedWidth;
        double usedHeight;
        double baseline;
    };
    static constexpr std::uint32_t cStartsParagraph = 0x80000000u;
    static constexpr std::uint32_t cStartsInsideWord = 0x40000000u;
    static constexpr std::uint32_t cFlags = cStartsParagraph | cStartsInsideWord;
    struct FreeBlock {
        void operator()(Packed* block) const { std::free(block); }
    };

    Packed pack(const LineFragment& line);
    LineFragment unpack(const Packed& line, ns::Integer dGlyphs, double dy) const;
    // The stored line k (before the gap, or after it without its pending move).
    const Packed& stored(ns::Integer k) const;
    // Slot j after the gap counts from the last line (0) towards the gap.
    Packed& afterSlot(size_t j) const { return block_[capacity_ - 1 - j]; }
    void moveGapTo(ns::Integer k);
    // Room for one more line in the gap.
    void makeRoom();
    // Moves the lines after the gap so that the block holds `capacity` lines.
    void resize(size_t capacity);
    void pushBefore(const Packed& line);
    void pushAfter(Packed line);
    void popAfter();
    void count(const Packed& line, int sign);
    std::uint32_t styleIndex(const std::shared_ptr<const ParagraphStyle>& style);
    // Takes the run of kept lines from the first one after the gap.
    ns::Integer attachFirstKept(double top);
    // Drops styles no line names any longer.
    void compactStyles();

    std::unique_ptr<Packed[], FreeBlock> block_;
    size_t capacity_ = 0;
    // Lines [0, gapStart_) of the block lie before the gap; the last
    // afterCount_ slots hold the lines after it, each shiftGlyphs_ / shiftY_ off.
    size_t gapStart_ = 0;
    size_t afterCount_ = 0;
    ns::Integer shiftGlyphs_ = 0;
    double shiftY_ = 0;
    // Slots j after the gap whose line does not start where the line in slot
    // j + 1 ends (a hole, where lines were dropped); ascending.
    std::vector<size_t> holes_;
    ns::Integer laid_ = 0;
    // The paragraph styles the lines were laid out with; 0 is none.
    std::vector<std::shared_ptr<const ParagraphStyle>> styles_{nullptr};
    std::unordered_map<const ParagraphStyle*, std::uint32_t> styleIndexes_;
    size_t stylesAtCompaction_ = 1;
    // The lines of the paragraph being laid out.
    std::vector<LineFragment> appending_;
    // The used rectangles' left and right edges, with how many lines have each.
    std::map<double, ns::Integer> minX_, maxX_;
};

}  // namespace ui
