// The line fragments of a layout in text order: those laid out first, then
// lines kept from before an edit, which layout takes back once it reaches
// them. Kept as a gap buffer so that typing costs the lines of the edited
// paragraph, not those of the whole text: lines before the gap hold their
// places, lines after it are stored last-first with one pending move (in
// glyphs and in y) shared by all of them, so an edit drops and adds lines at
// the gap and moves every later line at once.
//
// Example (an edit of paragraph lines [4, 6) that added 3 characters):
//   lines.invalidate(4, 6, 3);         // lines 4 and 5 go, the rest move 3 glyphs on
//   auto& out = lines.appendTarget();  // layout appends the paragraph's new lines here
//   lines.appended();
#pragma once

#include "Platform/Text/ParagraphLayout.hpp"

#include <map>
#include <vector>

namespace ui {

class LineFragmentList {
public:
    // Lines laid out, and all lines (laid out and kept).
    ns::Integer laidCount() const { return laid_; }
    ns::Integer count() const { return static_cast<ns::Integer>(before_.size() + after_.size()); }
    bool hasLaid() const { return laid_ > 0; }

    LineFragment at(ns::Integer k) const;
    ns::Integer locationAt(ns::Integer k) const;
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
    void reserve(ns::Integer lines) { before_.reserve(static_cast<size_t>(lines)); }
    // Drops kept lines that start before `glyph` (layout passed them).
    void dropKeptBefore(ns::Integer glyph);
    // When the first kept line starts at `glyph` and a paragraph, takes the
    // run of kept lines that follow one another without a hole as laid out,
    // its top moved to `top`; returns the glyph after the run, or `glyph`.
    ns::Integer attachKeptAt(ns::Integer glyph, double top);

    // The smallest and largest x of the lines' used rectangles; only
    // meaningful while every line is laid out.
    bool allLaid() const { return laid_ == count(); }
    double usedMinX() const { return minX_.empty() ? 0 : minX_.begin()->first; }
    double usedMaxX() const { return maxX_.empty() ? 0 : maxX_.rbegin()->first; }

private:
    // Index into after_ of the logical line k (k at or past the gap).
    size_t afterSlot(ns::Integer k) const { return after_.size() - 1 - static_cast<size_t>(k - gap()); }
    ns::Integer gap() const { return static_cast<ns::Integer>(before_.size()); }
    LineFragment shifted(LineFragment line, ns::Integer dGlyphs, double dy) const;
    void moveGapTo(ns::Integer k);
    void pushAfter(LineFragment line);
    void popAfter();
    void count(const LineFragment& line, int sign);

    std::vector<LineFragment> before_;
    // After the gap, last line first; each is shiftGlyphs_ / shiftY_ off.
    std::vector<LineFragment> after_;
    ns::Integer shiftGlyphs_ = 0;
    double shiftY_ = 0;
    // Slots i of after_ whose line does not start where the line in slot
    // i + 1 ends (a hole, where lines were dropped); ascending.
    std::vector<size_t> holes_;
    ns::Integer laid_ = 0;
    // Where the lines being appended start in before_.
    size_t appendStart_ = 0;
    // The used rectangles' left and right edges, with how many lines have each.
    std::map<double, ns::Integer> minX_, maxX_;
};

}  // namespace ui
