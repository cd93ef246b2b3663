// The attribute runs of an attributed string: a map from run start to a
// shared attribute dictionary, kept coalesced so that neighbouring runs never
// carry equal attributes. Lookups and attribute edits cost O(log runs) plus
// the runs they touch; a change of characters also shifts the later runs.
//
// invariant: when length() > 0 the first run starts at 0, every run is
//            non-empty, and no two neighbouring runs have equal attributes.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/Range.hpp"

#include <functional>
#include <map>
#include <memory>

namespace ns {

class AttributeRuns {
public:
    using Attributes = std::shared_ptr<const Dictionary>;

    struct Run {
        Range range;
        Attributes attributes;
    };

    AttributeRuns() = default;
    // One run over `length` characters (none when length is 0).
    AttributeRuns(Integer length, Attributes attributes);

    Integer length() const { return length_; }
    Integer count() const { return static_cast<Integer>(runs_.size()); }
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
    using Map = std::map<Integer, Attributes>;
    Integer runEnd(Map::const_iterator it) const;
    // Makes `position` a run start (when inside the text) and returns its run.
    Map::iterator splitAt(Integer position);
    // Joins the run that starts at `position` with the one before it when equal.
    void coalesceAt(Integer position);

    Map runs_;
    Integer length_ = 0;
};

}  // namespace ns
