#include "Platform/Text/LineFragmentList.hpp"

namespace ui {

LineFragment LineFragmentList::shifted(LineFragment line, ns::Integer dGlyphs, double dy) const {
    line.glyphRange.location += dGlyphs;
    line.rect.origin.y += dy;
    line.usedRect.origin.y += dy;
    return line;
}

LineFragment LineFragmentList::at(ns::Integer k) const {
    if (k < gap()) return before_[static_cast<size_t>(k)];
    return shifted(after_[afterSlot(k)], shiftGlyphs_, shiftY_);
}

ns::Integer LineFragmentList::locationAt(ns::Integer k) const {
    if (k < gap()) return before_[static_cast<size_t>(k)].glyphRange.location;
    return after_[afterSlot(k)].glyphRange.location + shiftGlyphs_;
}

double LineFragmentList::maxYAt(ns::Integer k) const {
    if (k < gap()) return before_[static_cast<size_t>(k)].rect.maxY();
    return after_[afterSlot(k)].rect.maxY() + shiftY_;
}

void LineFragmentList::clear() {
    before_.clear();
    after_.clear();
    holes_.clear();
    minX_.clear();
    maxX_.clear();
    shiftGlyphs_ = 0;
    shiftY_ = 0;
    laid_ = 0;
}

void LineFragmentList::count(const LineFragment& line, int sign) {
    for (auto [edges, x] : {std::pair{&minX_, line.usedRect.minX()}, std::pair{&maxX_, line.usedRect.maxX()}}) {
        auto& lines = (*edges)[x];
        lines += sign;
        if (lines == 0) edges->erase(x);
    }
}

void LineFragmentList::pushAfter(LineFragment line) {
    // Stored lines share the pending move, so holes show in stored values.
    if (!after_.empty() && line.glyphRange.max() != after_.back().glyphRange.location) holes_.push_back(after_.size() - 1);
    after_.push_back(std::move(line));
}

void LineFragmentList::popAfter() {
    after_.pop_back();
    while (!holes_.empty() && holes_.back() + 1 >= after_.size()) holes_.pop_back();
}

void LineFragmentList::moveGapTo(ns::Integer k) {
    while (gap() > k) {
        LineFragment line = std::move(before_.back());
        before_.pop_back();
        pushAfter(shifted(std::move(line), -shiftGlyphs_, -shiftY_));
    }
    while (gap() < k) {
        LineFragment line = shifted(std::move(after_.back()), shiftGlyphs_, shiftY_);
        popAfter();
        before_.push_back(std::move(line));
    }
}

void LineFragmentList::invalidate(ns::Integer first, ns::Integer end, ns::Integer delta) {
    moveGapTo(end);
    while (gap() > first) {
        count(before_.back(), -1);
        before_.pop_back();
    }
    laid_ = first;
    shiftGlyphs_ += delta;
}

std::vector<LineFragment>& LineFragmentList::appendTarget() {
    moveGapTo(laid_);
    appendStart_ = before_.size();
    return before_;
}

void LineFragmentList::appended() {
    for (size_t i = appendStart_; i < before_.size(); ++i) count(before_[i], +1);
    laid_ = gap();
}

void LineFragmentList::dropKeptBefore(ns::Integer glyph) {
    moveGapTo(laid_);
    while (!after_.empty() && after_.back().glyphRange.location + shiftGlyphs_ < glyph) {
        count(after_.back(), -1);
        popAfter();
    }
}

ns::Integer LineFragmentList::attachKeptAt(ns::Integer glyph, double top) {
    moveGapTo(laid_);
    if (after_.empty()) return glyph;
    const LineFragment& first = after_.back();
    if (first.glyphRange.location + shiftGlyphs_ != glyph || !first.startsParagraph) return glyph;
    // Moving every kept line is as good as moving the run: a later run
    // is moved to its own top when it is taken.
    shiftY_ = top - first.rect.minY();
    const size_t low = holes_.empty() ? 0 : holes_.back() + 1;
    laid_ += static_cast<ns::Integer>(after_.size() - low);
    return after_[low].glyphRange.max() + shiftGlyphs_;
}

}  // namespace ui
