// Font metrics behind one interface, so that text geometry can come from a
// fixed, hand-checkable model (the default) or later from real font files.
//
// Text has one glyph slot per UTF-16 code unit. The fixed model, for a font of
// point size s:
//   glyph with a visible form       advance 0.6 s (every family and face alike)
//   space (U+0020, U+00A0, other Zs) advance 0.3 s
//   null, non-base, control glyphs  advance 0 (a tab's width is the layout's business)
//   ascender 0.8 s, descender -0.2 s, leading 0.2 s, so a line is 1.2 s high
//   glyph id                        the code point; 0 when the face cannot draw it
#pragma once

#include "Platform/Foundation/Values/Types.hpp"

#include <cstdint>
#include <memory>
#include <string_view>

namespace ui {

class Font;

// Glyph properties with the platform's values; 0 is an ordinary glyph.
enum GlyphProperty : ns::Integer {
    GlyphPropertyNull = 1 << 0,
    GlyphPropertyControlCharacter = 1 << 1,
    GlyphPropertyElastic = 1 << 2,
    GlyphPropertyNonBaseCharacter = 1 << 3,
};

using Glyph = std::uint32_t;

// The property of the glyph slot of text[index]: null for trailing
// surrogates, invisible format characters, variation selectors and control
// characters other than tab and line breaks; control for tab and line
// breaks; non-base for combining marks; elastic for spaces.
ns::Integer glyphPropertyOfCodeUnit(std::u16string_view text, ns::Integer index);

class FontMetrics {
public:
    virtual ~FontMetrics() = default;

    // The horizontal advance of the glyph slot of text[index].
    virtual double advanceOfCodeUnit(std::u16string_view text, ns::Integer index, const Font& font) const = 0;
    virtual double ascender(const Font& font) const = 0;
    // Negative: the distance below the baseline.
    virtual double descender(const Font& font) const = 0;
    virtual double leading(const Font& font) const = 0;
    double lineHeight(const Font& font) const { return ascender(font) - descender(font) + leading(font); }
    // The glyph of a code point in the font's face; 0 when the face has none.
    virtual Glyph glyphForCharacter(char32_t codePoint, const Font& font) const = 0;

    // The provider every font asks; the fixed model unless one was set.
    static std::shared_ptr<const FontMetrics> current();
    // Null restores the fixed model.
    static void setCurrent(std::shared_ptr<const FontMetrics> metrics);
};

class FixedFontMetrics : public FontMetrics {
public:
    static constexpr double cGlyphAdvance = 0.6;
    static constexpr double cSpaceAdvance = 0.3;
    static constexpr double cAscender = 0.8;
    static constexpr double cDescender = 0.2;
    static constexpr double cLeading = 0.2;

    double advanceOfCodeUnit(std::u16string_view text, ns::Integer index, const Font& font) const override;
    double ascender(const Font& font) const override;
    double descender(const Font& font) const override;
    double leading(const Font& font) const override;
    Glyph glyphForCharacter(char32_t codePoint, const Font& font) const override;
};

}  // namespace ui
