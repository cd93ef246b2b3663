// Answers whether a piece of text occurs anywhere in a text that grows at its
// end, in time proportional to the piece and not to the text: a suffix
// automaton over UTF-16 units. The corpus asks it, for every line it is
// given, whether the line occurs in the corpus already; a literal search of
// the whole corpus per line made adding a long text quadratic.
//
// Memory is linear in the text: at most two states and three transitions per
// unit appended, about 40 bytes a unit.
//
// Example:
//   VLNCorpusSubstringIndex index;
//   index.append(u"Hello world\n");
//   index.contains(u"lo wo");   // true
//   index.contains(u"world!");  // false
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class VLNCorpusSubstringIndex {
public:
    // `expectedUnits`: how many units will be appended, to reserve room once.
    explicit VLNCorpusSubstringIndex(std::size_t expectedUnits = 0);

    // Extends the indexed text by these units.
    void append(std::u16string_view units);
    // Whether the piece occurs in the indexed text (the empty piece always does).
    bool contains(std::u16string_view piece) const;

private:
    static constexpr std::uint32_t cNone = UINT32_MAX;
    struct State {
        std::uint32_t length;       // of the longest text this state stands for
        std::uint32_t link;         // suffix link; cNone for the first state
        std::uint32_t firstTarget;  // the first transition's; cNone when it has none
        std::uint32_t moreEdges;    // its other transitions' list; cNone when none
        char16_t firstUnit;
    };
    struct Edge {
        std::uint32_t from;
        std::uint32_t to;
        std::uint32_t nextOfState;  // the state's next edge; cNone at its last
        char16_t unit;
    };

    std::uint32_t target(std::uint32_t state, char16_t unit) const;
    // Adds the transition, or redirects it when the state has one for the unit.
    void setTarget(std::uint32_t state, char16_t unit, std::uint32_t to);
    std::uint32_t slotOf(std::uint32_t state, char16_t unit) const;
    void growTable();
    std::uint32_t newState(std::uint32_t length, std::uint32_t link);
    void copyTransitions(std::uint32_t from, std::uint32_t to);
    void appendUnit(char16_t unit);

    std::vector<State> states_;
    std::vector<Edge> edges_;
    // Open addressing over the edges: an edge's index, or cNone for a free slot.
    std::vector<std::uint32_t> table_;
    std::uint32_t last_ = 0;
};
