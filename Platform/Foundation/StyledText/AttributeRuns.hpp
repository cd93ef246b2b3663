// The attribute runs of an attributed string: run lengths with their shared
// attribute dictionaries, kept coalesced so that neighbouring runs never
// carry equal attributes. The runs sit in a balanced tree (a treap ordered by
// text position, each node knowing the characters below it), so lookups,
// attribute edits and changes of characters cost O(log runs) plus the runs
// they touch: typing in a long styled text does not move the later runs.
//
// invariant: when length() > 0 the first run starts at 0, every run is
//            non-empty, and no two neighbouring runs have equal attributes.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/Range.hpp"

#include <functional>
#include <memory>

namespace ns {

class AttributeRuns {
public:
    using Attributes = std::shared_ptr<const Dictionary>;

    struct Run {
        Range range;
        Attributes attributes;
    };

    AttributeRuns();
    // One run over `length` characters (none when length is 0).
    AttributeRuns(Integer length, Attributes attributes);
    AttributeRuns(const AttributeRuns& other);
    AttributeRuns& operator=(const AttributeRuns& other);
    AttributeRuns(AttributeRuns&& other) noexcept;
    AttributeRuns& operator=(AttributeRuns&& other) noexcept;
    ~AttributeRuns();

    Integer length() const { return length_; }
    Integer count() const;
    // The run that holds `index`; index must lie in [0, length).
    Run runAtIndex(Integer index) const;
    // Calls `visit` for each run that meets `range`, in text order, with the
    // run's full range; stops when visit returns false.
    void forEachRun(Range range, const std::function<bool(const Run&)>& visit) const;

    // Gives every character of `range` the attributes `transform` makes of its
    // run's attributes; run boundaries inside the range stay unless the new
    // attributes are equal.
    void transformAttributes(Range range, const std::function<Dictionary(const Dictionary&)>& transform);
    void setAttributes(Range range, Attributes attributes);
    // Replaces the characters of `range` by `inserted` (with its own runs).
    void replace(Range range, const AttributeRuns& inserted);
    // The runs of `range`, moved to start at 0.
    AttributeRuns subruns(Range range) const;

    bool isEqual(const AttributeRuns& other) const;
    static bool equalAttributes(const Attributes& a, const Attributes& b);
    static const Attributes& emptyAttributes();

private:
    struct Node;
    struct Tree;
    std::unique_ptr<Node> root_;
    Integer length_ = 0;
};

}  // namespace ns
