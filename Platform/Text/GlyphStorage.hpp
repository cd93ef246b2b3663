// The layout manager's glyph slots, one per UTF-16 unit: glyph, property and
// font, each kept in as few bytes as its values need, since a long text has
// millions of slots.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Text/FontMetrics.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ui {

class Font;

// A column of values stored in the narrow type while every value fits it;
// the first value that does not widens the whole column for good. Reads
// give the value stored, whichever width holds it.
//
// The values are kept with a gap at the last splice, so that typing in one
// place moves no values at all, and moving the caret moves those between
// the two places only: a splice costs the edit, not the column.
//
// A column of zeros only (the font of a text in one font) keeps no values
// at all until a value other than zero is set: a long plain text's slots
// then cost no byte for their font.
template <class Narrow, class Wide> class CompactColumn {
public:
    size_t size() const {
        if (zeros_) return zeroCount_;
        return (wide_ ? wideValues_.size() : narrowValues_.size()) - gapLength_;
    }
    Wide operator[](size_t index) const {
        if (zeros_) return Wide{};
        const size_t slot = index < gapStart_ ? index : index + gapLength_;
        return wide_ ? wideValues_[slot] : static_cast<Wide>(narrowValues_[slot]);
    }

    void set(size_t index, Wide value) {
        if (zeros_) {
            if (value == Wide{}) return;
            keepValues();
        }
        if (!wide_ && !fits(value)) widen();
        const size_t slot = index < gapStart_ ? index : index + gapLength_;
        if (wide_) {
            wideValues_[slot] = value;
        } else {
            narrowValues_[slot] = static_cast<Narrow>(value);
        }
    }

    // Back to `count` zeros, narrow again, kept as no values at all until
    // a value other than zero is set.
    void reset(size_t count) {
        wide_ = false;
        wideValues_ = {};
        narrowValues_ = {};
        gapStart_ = 0;
        gapLength_ = 0;
        zeros_ = true;
        zeroCount_ = count;
    }

    // The `oldLength` values at `location` become `newLength` zeros.
    void splice(size_t location, size_t oldLength, size_t newLength) {
        if (zeros_) {
            zeroCount_ = zeroCount_ - oldLength + newLength;
        } else if (wide_) {
            spliceValues(wideValues_, location, oldLength, newLength);
        } else {
            spliceValues(narrowValues_, location, oldLength, newLength);
        }
    }

private:
    static bool fits(Wide value) { return static_cast<Wide>(static_cast<Narrow>(value)) == value; }

    // The zeros become stored values, narrow, with room kept after them: the
    // first edits of a long text then fill that room instead of moving the
    // whole column into fresh memory while the old one is still held.
    void keepValues() {
        const size_t count = zeroCount_;
        const size_t room = roomToGrow(count);
        narrowValues_ = std::vector<Narrow>(count + room);
        gapStart_ = count;
        gapLength_ = room;
        zeros_ = false;
        zeroCount_ = 0;
    }
    // Room for many splices: a share of the column keeps the moves of
    // growing in proportion to the typing.
    static size_t roomToGrow(size_t count) { return 1024 + count / 32; }

    void widen() {
        // The gap's slots come along, unread.
        wideValues_.assign(narrowValues_.begin(), narrowValues_.end());
        narrowValues_ = {};
        wide_ = true;
    }

    template <class T> void moveGapTo(std::vector<T>& values, size_t location) {
        const auto begin = values.begin();
        const auto gap = static_cast<std::ptrdiff_t>(gapLength_);
        const auto start = static_cast<std::ptrdiff_t>(gapStart_);
        const auto to = static_cast<std::ptrdiff_t>(location);
        if (location < gapStart_) {
            std::move_backward(begin + to, begin + start, begin + start + gap);
        } else if (location > gapStart_) {
            std::move(begin + start + gap, begin + to + gap, begin + start);
        }
        gapStart_ = location;
    }

    template <class T> void spliceValues(std::vector<T>& values, size_t location, size_t oldLength, size_t newLength) {
        moveGapTo(values, location);
        // The replaced values join the gap; the new ones are taken from it.
        gapLength_ += oldLength;
        if (gapLength_ < newLength) {
            const size_t grow = newLength - gapLength_ + roomToGrow(values.size());
            values.insert(values.begin() + static_cast<std::ptrdiff_t>(gapStart_), grow, T{});
            gapLength_ += grow;
        }
        const auto first = values.begin() + static_cast<std::ptrdiff_t>(gapStart_);
        std::fill(first, first + static_cast<std::ptrdiff_t>(newLength), T{});
        gapStart_ += newLength;
        gapLength_ -= newLength;
    }

    bool wide_ = false;
    // No values kept: the column holds zeroCount_ zeros.
    bool zeros_ = true;
    size_t zeroCount_ = 0;
    std::vector<Narrow> narrowValues_;
    std::vector<Wide> wideValues_;
    // Slots [gapStart_, gapStart_ + gapLength_) of the vector hold no value.
    size_t gapStart_ = 0;
    size_t gapLength_ = 0;
};

// Per glyph slot: glyph, property and font. Fonts are kept once in a table
// and named per slot by their index, so that edits of long texts move small
// values only. Glyph ids past 16 bits (most faces have fewer), properties
// past 8 bits and more than 256 fonts widen their column.
class GlyphStorage {
public:
    ns::Integer count() const { return static_cast<ns::Integer>(glyphs_.size()); }
    Glyph glyphAt(ns::Integer index) const { return glyphs_[static_cast<size_t>(index)]; }
    ns::Integer propertyAt(ns::Integer index) const { return properties_[static_cast<size_t>(index)]; }
    std::uint32_t fontIndexAt(ns::Integer index) const { return fontIndexes_[static_cast<size_t>(index)]; }
    const Font& fontAt(ns::Integer index) const { return *fontTable_[fontIndexAt(index)]; }

    // `count` empty slots and no fonts.
    void reset(ns::Integer count);
    // The `oldLength` slots at `location` become `newLength` empty ones.
    void splice(ns::Integer location, ns::Integer oldLength, ns::Integer newLength);

    // The table index of a font equal to `font`, added when new.
    std::uint32_t indexOfFont(const std::shared_ptr<const Font>& font);
    // The table index of a font equal to `font`, if the table has one.
    std::optional<std::uint32_t> findFont(const Font& font) const;

    void setGlyphs(ns::Integer location, std::span<const Glyph> values);
    // Store properties from `location` on, or one font index over `range`;
    // each returns the slots whose value changed (an empty range for none).
    ns::Range setProperties(ns::Integer location, std::span<const ns::Integer> values);
    ns::Range setFontIndex(ns::Range range, std::uint32_t index);

private:
    CompactColumn<std::uint16_t, Glyph> glyphs_;
    CompactColumn<std::uint8_t, ns::Integer> properties_;
    CompactColumn<std::uint8_t, std::uint32_t> fontIndexes_;
    std::vector<std::shared_ptr<const Font>> fontTable_;
};

}  // namespace ui
