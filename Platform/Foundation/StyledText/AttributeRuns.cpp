// Run bookkeeping of attributed strings: split, coalesce, shift.
#include "Platform/Foundation/StyledText/AttributeRuns.hpp"

#include <iterator>
#include <vector>

namespace ns {

AttributeRuns::AttributeRuns(Integer length, Attributes attributes) : length_(length) {
    if (length > 0) runs_.emplace(0, attributes ? std::move(attributes) : emptyAttributes());
}

const AttributeRuns::Attributes& AttributeRuns::emptyAttributes() {
    static const Attributes empty = std::make_shared<const Dictionary>();
    return empty;
}

bool AttributeRuns::equalAttributes(const Attributes& a, const Attributes& b) {
    return a == b || a->isEqualToDictionary(*b);
}

Integer AttributeRuns::runEnd(Map::const_iterator it) const {
    auto next = std::next(it);
    return next == runs_.end() ? length_ : next->first;
}

AttributeRuns::Run AttributeRuns::runAtIndex(Integer index) const {
    auto it = std::prev(runs_.upper_bound(index));
    return {MakeRange(it->first, runEnd(it) - it->first), it->second};
}

void AttributeRuns::forEachRun(Range range, const std::function<bool(const Run&)>& visit) const {
    if (runs_.empty() || range.length <= 0) return;
    auto it = std::prev(runs_.upper_bound(range.location));
    for (; it != runs_.end() && it->first < range.max(); ++it) {
        if (!visit({MakeRange(it->first, runEnd(it) - it->first), it->second})) return;
    }
}

AttributeRuns::Map::iterator AttributeRuns::splitAt(Integer position) {
    if (position >= length_) return runs_.end();
    auto it = std::prev(runs_.upper_bound(position));
    if (it->first == position) return it;
    return runs_.emplace_hint(std::next(it), position, it->second);
}

void AttributeRuns::coalesceAt(Integer position) {
    if (position <= 0 || position >= length_) return;
    auto it = runs_.find(position);
    if (it == runs_.end()) return;
    if (equalAttributes(std::prev(it)->second, it->second)) runs_.erase(it);
}

void AttributeRuns::transformAttributes(Range range, const std::function<Dictionary(const Dictionary&)>& transform) {
    if (range.length <= 0) return;
    auto first = splitAt(range.location);
    auto last = splitAt(range.max());
    for (auto it = first; it != last; ++it) it->second = std::make_shared<const Dictionary>(transform(*it->second));
    // Equal neighbours inside the range and at both edges merge again.
    for (auto it = std::next(first); it != last;) {
        if (equalAttributes(std::prev(it)->second, it->second)) it = runs_.erase(it); else ++it;
    }
    coalesceAt(range.max());
    coalesceAt(range.location);
}

void AttributeRuns::setAttributes(Range range, Attributes attributes) {
    if (range.length <= 0) return;
    if (!attributes) attributes = emptyAttributes();
    auto first = splitAt(range.location);
    auto last = splitAt(range.max());
    first->second = std::move(attributes);
    runs_.erase(std::next(first), last);
    coalesceAt(range.max());
    coalesceAt(range.location);
}

void AttributeRuns::replace(Range range, const AttributeRuns& inserted) {
    const Integer delta = inserted.length_ - range.length;
    splitAt(range.max());
    splitAt(range.location);
    runs_.erase(runs_.lower_bound(range.location), runs_.lower_bound(range.max()));
    if (delta != 0) {
        // Move the later runs by the change of length; node handles keep the
        // attribute dictionaries in place.
        std::vector<Map::node_type> later;
        for (auto it = runs_.lower_bound(range.max()); it != runs_.end();) {
            auto next = std::next(it);
            later.push_back(runs_.extract(it));
            it = next;
        }
        for (auto& node : later) {
            node.key() += delta;
            runs_.insert(runs_.end(), std::move(node));
        }
    }
    for (const auto& [start, attributes] : inserted.runs_) runs_.emplace(range.location + start, attributes);
    length_ += delta;
    coalesceAt(range.location + inserted.length_);
    coalesceAt(range.location);
}

AttributeRuns AttributeRuns::subruns(Range range) const {
    AttributeRuns result;
    result.length_ = range.length;
    forEachRun(range, [&](const Run& run) {
        Integer start = run.range.location < range.location ? 0 : run.range.location - range.location;
        result.runs_.emplace_hint(result.runs_.end(), start, run.attributes);
        return true;
    });
    return result;
}

bool AttributeRuns::isEqual(const AttributeRuns& other) const {
    if (length_ != other.length_ || runs_.size() != other.runs_.size()) return false;
    for (auto a = runs_.begin(), b = other.runs_.begin(); a != runs_.end(); ++a, ++b) {
        if (a->first != b->first || !equalAttributes(a->second, b->second)) return false;
    }
    return true;
}

}  // namespace ns
