// Glyph slots: the font table and the stores that tell which slots changed.
#include "Platform/Text/GlyphStorage.hpp"

#include "Platform/Text/Font.hpp"

namespace ui {

namespace {

// Writes `value(i)` into column[i] over [from, to); the slots whose value changed.
template <class Column, class Value> ns::Range storeChanged(Column& column, ns::Integer from, ns::Integer to, Value value) {
    // Starting with the bounds crossed marks "nothing changed yet", which the final test turns
    // into an empty range at `from`.
    ns::Integer first = to;
    ns::Integer last = from;
    for (ns::Integer i = from; i < to; ++i) {
        const auto slot = static_cast<size_t>(i);
        const auto next = value(i);
        if (column[slot] == next) continue;
        column.set(slot, next);
        // The result is one span from the first change to the last and may include unchanged
        // slots: changes at 12 and 15 give location 12, length 4.
        first = std::min(first, i);
        last = i + 1;
    }
    return first < last ? ns::MakeRange(first, last - first) : ns::MakeRange(from, 0);
}

}  // namespace

// With the table cleared, the zero index in each slot names no font, so fontAt needs a font added
// first.
void GlyphStorage::reset(ns::Integer count) {
    const auto slots = static_cast<size_t>(count);
    glyphs_.reset(slots);
    properties_.reset(slots);
    fontIndexes_.reset(slots);
    fontTable_.clear();
}

// The three columns must be spliced by the same amounts, because one index names the same slot in
// each. The font table stays, so the indexes of surviving slots remain valid, and new slots point
// at entry 0.
void GlyphStorage::splice(ns::Integer location, ns::Integer oldLength, ns::Integer newLength) {
    const auto at = static_cast<size_t>(location);
    const auto before = static_cast<size_t>(oldLength);
    const auto after = static_cast<size_t>(newLength);
    glyphs_.splice(at, before, after);
    properties_.splice(at, before, after);
    fontIndexes_.splice(at, before, after);
}

// A linear search; comparing addresses first spares the full comparison when the very same object
// is passed.
std::optional<std::uint32_t> GlyphStorage::findFont(const Font& font) const {
    for (size_t i = 0; i < fontTable_.size(); ++i) {
        if (fontTable_[i].get() == &font || fontTable_[i]->isEqualToFont(font)) return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
}

// Fonts are appended and never reordered, so an index holds until reset. The first font gets index
// 0, which lets the index column of a text in one font stay without stored values. The pointer
// must not be null.
std::uint32_t GlyphStorage::indexOfFont(const std::shared_ptr<const Font>& font) {
    if (const auto known = findFont(*font)) return *known;
    fontTable_.push_back(font);
    return static_cast<std::uint32_t>(fontTable_.size() - 1);
}

// Unlike the two setters below, this reports no changed range. The slots must already exist, since
// storing does not grow the column.
void GlyphStorage::setGlyphs(ns::Integer location, std::span<const Glyph> values) {
    for (size_t i = 0; i < values.size(); ++i) glyphs_.set(static_cast<size_t>(location) + i, values[i]);
}

ns::Range GlyphStorage::setProperties(ns::Integer location, std::span<const ns::Integer> values) {
    // The callback receives slot positions, so the start is subtracted: with location 10, slot 12
    // reads values[2].
    return storeChanged(properties_, location, location + static_cast<ns::Integer>(values.size()),
                        [&](ns::Integer i) { return values[static_cast<size_t>(i - location)]; });
}

ns::Range GlyphStorage::setFontIndex(ns::Range range, std::uint32_t index) {
    return storeChanged(fontIndexes_, range.location, range.max(), [&](ns::Integer) { return index; });
}

}  // namespace ui
