// The suffix automaton behind the corpus's test whether a line occurs in it.
// Most states of an automaton over text have one transition, so a state
// holds its first transition itself; the others live in one edge list with a
// hash table over (state, unit), so a state with many transitions (the first
// one, which has one per distinct unit of the text) costs no more to ask
// than one with two, and a state's edges can still be walked when it is cloned.
#include "Dictionary/Corpus/VLNCorpusSubstringIndex.hpp"

namespace {

std::uint64_t hashOf(std::uint32_t state, char16_t unit) {
    const std::uint64_t key = ((static_cast<std::uint64_t>(state) << 16) | unit) * 0x9E3779B97F4A7C15ull;
    return key ^ (key >> 29);
}

}  // namespace

VLNCorpusSubstringIndex::VLNCorpusSubstringIndex(std::size_t expectedUnits) {
    states_.reserve(2 * expectedUnits + 2);
    edges_.reserve(expectedUnits + 2);
    std::size_t slots = 16;
    while (slots < 2 * expectedUnits + 4) slots *= 2;
    table_.assign(slots, cNone);
    newState(0, cNone);
}

std::uint32_t VLNCorpusSubstringIndex::slotOf(std::uint32_t state, char16_t unit) const {
    const std::size_t mask = table_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(hashOf(state, unit)) & mask;
    while (table_[slot] != cNone) {
        const Edge& edge = edges_[table_[slot]];
        if (edge.from == state && edge.unit == unit) break;
        slot = (slot + 1) & mask;
    }
    return static_cast<std::uint32_t>(slot);
}

std::uint32_t VLNCorpusSubstringIndex::target(std::uint32_t state, char16_t unit) const {
    const State& s = states_[state];
    if (s.firstTarget == cNone) return cNone;
    if (s.firstUnit == unit) return s.firstTarget;
    if (s.moreEdges == cNone) return cNone;
    const std::uint32_t edge = table_[slotOf(state, unit)];
    return edge == cNone ? cNone : edges_[edge].to;
}

void VLNCorpusSubstringIndex::growTable() {
    table_.assign(table_.size() * 2, cNone);
    for (std::uint32_t index = 0; index < edges_.size(); ++index)
        table_[slotOf(edges_[index].from, edges_[index].unit)] = index;
}

void VLNCorpusSubstringIndex::setTarget(std::uint32_t state, char16_t unit, std::uint32_t to) {
    State& s = states_[state];
    if (s.firstTarget == cNone || s.firstUnit == unit) {
        s.firstUnit = unit;
        s.firstTarget = to;
        return;
    }
    std::uint32_t slot = slotOf(state, unit);
    if (table_[slot] != cNone) {
        edges_[table_[slot]].to = to;
        return;
    }
    // Kept at most half full, so that a probe ends soon.
    if (2 * (edges_.size() + 1) > table_.size()) {
        growTable();
        slot = slotOf(state, unit);
    }
    const auto index = static_cast<std::uint32_t>(edges_.size());
    edges_.push_back({state, to, s.moreEdges, unit});
    s.moreEdges = index;
    table_[slot] = index;
}

std::uint32_t VLNCorpusSubstringIndex::newState(std::uint32_t length, std::uint32_t link) {
    states_.push_back({length, link, cNone, cNone, 0});
    return static_cast<std::uint32_t>(states_.size() - 1);
}

void VLNCorpusSubstringIndex::copyTransitions(std::uint32_t from, std::uint32_t to) {
    const State source = states_[from];
    if (source.firstTarget != cNone) setTarget(to, source.firstUnit, source.firstTarget);
    for (std::uint32_t edge = source.moreEdges; edge != cNone; edge = edges_[edge].nextOfState)
        setTarget(to, edges_[edge].unit, edges_[edge].to);
}

void VLNCorpusSubstringIndex::appendUnit(char16_t unit) {
    const std::uint32_t current = newState(states_[last_].length + 1, cNone);
    std::uint32_t state = last_;
    while (state != cNone && target(state, unit) == cNone) {
        setTarget(state, unit, current);
        state = states_[state].link;
    }
    if (state == cNone) {
        states_[current].link = 0;
    } else {
        const std::uint32_t next = target(state, unit);
        if (states_[state].length + 1 == states_[next].length) {
            states_[current].link = next;
        } else {
            const std::uint32_t clone = newState(states_[state].length + 1, states_[next].link);
            copyTransitions(next, clone);
            while (state != cNone && target(state, unit) == next) {
                setTarget(state, unit, clone);
                state = states_[state].link;
            }
            states_[next].link = clone;
            states_[current].link = clone;
        }
    }
    last_ = current;
}

void VLNCorpusSubstringIndex::append(std::u16string_view units) {
    for (const char16_t unit : units) appendUnit(unit);
}

bool VLNCorpusSubstringIndex::contains(std::u16string_view piece) const {
    std::uint32_t state = 0;
    for (const char16_t unit : piece) {
        state = target(state, unit);
        if (state == cNone) return false;
    }
    return true;
}
