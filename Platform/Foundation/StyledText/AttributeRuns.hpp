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
#include <unordered_map>
#include <utility>
#include <vector>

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
    // attributes are equal. The transform is asked once per distinct
    // dictionary (see DerivedAttributes), so it must depend on the attributes
    // alone.
    void transformAttributes(Range range, const std::function<Dictionary(const Dictionary&)>& transform);
    void setAttributes(Range range, Attributes attributes);
    // Replaces the characters of `range` by `inserted` (with its own runs).
    void replace(Range range, const AttributeRuns& inserted);
    // The runs of `range`, moved to start at 0.
    AttributeRuns subruns(Range range) const;
    // All runs with the attributes `transform` makes of theirs, made anew in
    // one walk (no copy of these runs first); as transformAttributes, the
    // transform is asked once per distinct dictionary.
    AttributeRuns transformed(const std::function<Dictionary(const Dictionary&)>& transform) const&;
    // The same, letting these runs go before the new ones are made, so that
    // a long text's runs are never held twice; these runs are left empty.
    AttributeRuns transformed(const std::function<Dictionary(const Dictionary&)>& transform) &&;

    // Dictionaries derived from a text's own, one per distinct source: runs
    // that share a dictionary get one shared result, and results equal to
    // one made before (among the first few distinct ones) are that one. For
    // code that restyles a text run by run, so that a text of many runs in
    // few styles keeps few dictionaries (and few fonts and paragraph styles
    // in them).
    class DerivedAttributes {
    public:
        explicit DerivedAttributes(std::function<Dictionary(const Dictionary&)> derive);
        DerivedAttributes(const DerivedAttributes&) = delete;
        DerivedAttributes& operator=(const DerivedAttributes&) = delete;
        ~DerivedAttributes();
        // The result for `source` (nil counts as the empty dictionary).
        const Attributes& of(const Attributes& source);

    private:
        static constexpr size_t kComparedResults = 64;
        std::function<Dictionary(const Dictionary&)> derive_;
        // By the source's address: the source itself (kept alive) and its result.
        std::unordered_map<const Dictionary*, std::pair<Attributes, Attributes>> bySource_;
        std::vector<Attributes> distinct_;
    };

    bool isEqual(const AttributeRuns& other) const;
    static bool equalAttributes(const Attributes& a, const Attributes& b);
    static const Attributes& emptyAttributes();

private:
    struct Node;
    struct Tree;

public:
    // Runs made left to right, for code that produces a whole text's runs at
    // once (readers): each run costs amortised constant time, where
    // replace() at the end costs a walk down the tree per run. An equal
    // neighbour lengthens the run before it, so the runs stay coalesced.
    class Appender {
    public:
        // How neighbours are found equal: by their dictionaries, or, for a
        // caller that gives equal attributes as one shared dictionary
        // (interned), by identity alone, which spares comparing them.
        enum class Equality { ByValue, ByIdentity };

        explicit Appender(Equality equality = Equality::ByValue);
        Appender(const Appender&) = delete;
        Appender& operator=(const Appender&) = delete;
        ~Appender();
        void append(Integer length, Attributes attributes);
        Integer length() const { return length_; }
        // The runs made so far; the appender starts again empty.
        AttributeRuns finish();

    private:
        std::unique_ptr<Node> root_;
        std::vector<Node*> rightSpine_;  // root to last run; totals below them are kept up to date lazily
        Integer length_ = 0;
        Equality equality_;
    };

private:
    std::unique_ptr<Node> root_;
    Integer length_ = 0;
};

}  // namespace ns
