// Glyph slots keep every value they are given, whether it fits the narrow
// column or widens it, through splices before and after the widening.
#include "Platform/Text/GlyphStorage.hpp"

#include "Platform/Text/Font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(GlyphStorage, ValuesPastTheNarrowWidthsReadBackUnchanged) {
    struct Row {
        const char* name;
        ui::Glyph glyph;
        ns::Integer property;
    };
    const Row rows[] = {
        {"Narrow", 0xFFFF, 0xFF},
        {"SupplementaryGlyphAndWideProperty", 0x1F600, 0x100},
        {"LargestValues", std::numeric_limits<ui::Glyph>::max(), std::numeric_limits<ns::Integer>::max()},
        {"NegativeProperty", 0x41, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ui::GlyphStorage storage;
        storage.reset(6);
        const std::vector<ui::Glyph> glyphs{0x41, row.glyph, 0x42};
        const std::vector<ns::Integer> properties{ui::GlyphPropertyElastic, row.property, 0};
        storage.setGlyphs(1, glyphs);
        EXPECT_EQ(storage.setProperties(1, properties), ns::MakeRange(1, 2));
        EXPECT_EQ(storage.setProperties(1, properties), ns::MakeRange(1, 0));  // nothing changed the second time
        // A splice on either side of the widened values moves them with their neighbours.
        storage.splice(0, 1, 3);
        storage.splice(6, 2, 1);
        ASSERT_EQ(storage.count(), 7);
        const std::vector<ui::Glyph> expectedGlyphs{0, 0, 0, 0x41, row.glyph, 0x42, 0};
        const std::vector<ns::Integer> expectedProperties{0, 0, 0, ui::GlyphPropertyElastic, row.property, 0, 0};
        for (ns::Integer i = 0; i < storage.count(); ++i) {
            EXPECT_EQ(storage.glyphAt(i), expectedGlyphs[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(storage.propertyAt(i), expectedProperties[static_cast<size_t>(i)]) << i;
        }
    }
}

TEST(GlyphStorage, SplicesAnywhereKeepTheSlotsOfAPlainList) {
    // Splices at random places, some growing past the room kept between
    // them, and a widening half-way: every slot reads as in a plain list
    // spliced alike. A fixed seed keeps the run repeatable.
    ui::GlyphStorage storage;
    storage.reset(50);
    std::vector<ui::Glyph> model(50, 0);
    std::mt19937 random(5);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const auto count = static_cast<size_t>(storage.count());
        const size_t at = random() % (count + 1);
        const size_t removed = std::min<size_t>(count - at, random() % 4);
        const size_t added = step % 50 == 0 ? 3000 : random() % 5;
        storage.splice(static_cast<ns::Integer>(at), static_cast<ns::Integer>(removed), static_cast<ns::Integer>(added));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at), model.begin() + static_cast<std::ptrdiff_t>(at + removed));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), added, 0);
        // Mark the new slots, past 16 bits once half-way.
        std::vector<ui::Glyph> values(added);
        for (size_t i = 0; i < added; ++i) values[i] = static_cast<ui::Glyph>(step * 10 + (step > 200 ? 0x10000 : 0));
        storage.setGlyphs(static_cast<ns::Integer>(at), values);
        std::copy(values.begin(), values.end(), model.begin() + static_cast<std::ptrdiff_t>(at));
        ASSERT_EQ(static_cast<size_t>(storage.count()), model.size());
    }
    for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(storage.glyphAt(static_cast<ns::Integer>(i)), model[i]) << i;
}

TEST(GlyphStorage, SlotsOfOneFontKeepTheirIndexesThroughSplicesAndASecondFont) {
    // A text in one font keeps its font indexes as zeros only; splices and
    // the first slots of another font (then a splice before and after them)
    // read as a plain list spliced alike. A fixed seed keeps the run repeatable.
    ui::GlyphStorage storage;
    storage.reset(40);
    std::vector<std::uint32_t> model(40, 0);
    std::mt19937 random(11);
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const auto count = static_cast<size_t>(storage.count());
        const size_t at = random() % (count + 1);
        const size_t removed = std::min<size_t>(count - at, random() % 4);
        const size_t added = step % 60 == 0 ? 2000 : random() % 5;
        storage.splice(static_cast<ns::Integer>(at), static_cast<ns::Integer>(removed), static_cast<ns::Integer>(added));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at), model.begin() + static_cast<std::ptrdiff_t>(at + removed));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), added, 0);
        // The first font until half-way, then now and then a second one.
        const std::uint32_t index = step > 150 && step % 3 == 0 ? 1 : 0;
        const auto range = ns::MakeRange(static_cast<ns::Integer>(at), static_cast<ns::Integer>(added));
        const bool changes = std::any_of(model.begin() + static_cast<std::ptrdiff_t>(at),
                                         model.begin() + static_cast<std::ptrdiff_t>(at + added), [&](std::uint32_t old) { return old != index; });
        EXPECT_EQ(storage.setFontIndex(range, index).length > 0, changes);
        std::fill(model.begin() + static_cast<std::ptrdiff_t>(at), model.begin() + static_cast<std::ptrdiff_t>(at + added), index);
        ASSERT_EQ(static_cast<size_t>(storage.count()), model.size());
        if (step % 50 == 0 || step == 151 || step == 153) {
            for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(storage.fontIndexAt(static_cast<ns::Integer>(i)), model[i]) << i;
        }
    }
    for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(storage.fontIndexAt(static_cast<ns::Integer>(i)), model[i]) << i;
}

TEST(GlyphStorage, EqualFontsShareOneIndexAndManyFontsWidenTheIndexes) {
    ui::GlyphStorage storage;
    storage.reset(3);
    const auto first = storage.indexOfFont(ui::Font::systemFontOfSize(10));
    EXPECT_EQ(storage.indexOfFont(ui::Font::systemFontOfSize(10)), first);
    EXPECT_EQ(storage.setFontIndex(ns::MakeRange(0, 3), 70000), ns::MakeRange(0, 3));
    EXPECT_EQ(storage.setFontIndex(ns::MakeRange(1, 1), first), ns::MakeRange(1, 1));
    EXPECT_EQ(storage.fontIndexAt(0), 70000u);
    EXPECT_EQ(storage.fontIndexAt(1), first);
    EXPECT_EQ(storage.fontAt(1).pointSize(), 10);
    EXPECT_FALSE(storage.findFont(*ui::Font::systemFontOfSize(11)));
}

}  // namespace
