// Glyph properties and the fixed metrics model.
#include "Platform/Text/FontMetrics.hpp"

#include "Platform/Text/Font.hpp"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <mutex>

namespace ui {

namespace {

// Sorts each UTF-16 unit of a text into a glyph property and turns that property into an advance
// that scales with the font's point size. The classifier is a free function of the text and an
// index, and the fixed model switches on its result. The model in force sits in one shared pointer
// behind a mutex, and callers receive their own reference, so a model still in use outlives its
// replacement.
bool isLineBreakOrTab(char32_t c) {
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isInvisibleFormat(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

std::mutex providerMutex;
std::shared_ptr<const FontMetrics>& provider() {
    static std::shared_ptr<const FontMetrics> metrics = std::make_shared<FixedFontMetrics>();
    return metrics;
}

}  // namespace

// The index must lie within the text, since nothing here checks it. The neighbouring units are
// read too, so pass the whole text rather than one unit.
ns::Integer glyphPropertyOfCodeUnit(std::u16string_view text, ns::Integer index) {
    const auto unit = text[static_cast<size_t>(index)];
    // ASCII without ICU: C0 controls and DEL are controls (Cc), the space the only separator.
    if (unit < 0x80) {
        if (isLineBreakOrTab(unit)) return GlyphPropertyControlCharacter;
        if (unit < 0x20 || unit == 0x7F) return GlyphPropertyNull;
        return unit == u' ' ? ns::Integer{GlyphPropertyElastic} : 0;
    }
    // The lead slot carries the whole pair's property. U+1F600 is D83D DE00: the first slot
    // advances 0.6 s and this one 0, so the pair counts once.
    if (U16_IS_TRAIL(unit) && index > 0 && U16_IS_LEAD(text[static_cast<size_t>(index - 1)])) return GlyphPropertyNull;
    char32_t c = unit;
    // A lead without its trail keeps its own surrogate value, matches none of the tests below and
    // counts as an ordinary glyph.
    if (U16_IS_LEAD(unit) && static_cast<size_t>(index + 1) < text.size() && U16_IS_TRAIL(text[static_cast<size_t>(index + 1)])) {
        c = U16_GET_SUPPLEMENTARY(unit, text[static_cast<size_t>(index + 1)]);
    }
    // Must come before the control test: U+0085 is also a control character and would otherwise
    // become null.
    if (isLineBreakOrTab(c)) return GlyphPropertyControlCharacter;
    // Must come before the mark test, as the variation selectors U+FE00 to U+FE0F are non-spacing
    // marks by category.
    if (isInvisibleFormat(c) || u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR) return GlyphPropertyNull;
    const auto type = u_charType(static_cast<UChar32>(c));
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK) return GlyphPropertyNonBaseCharacter;
    if (type == U_SPACE_SEPARATOR) return GlyphPropertyElastic;
    return 0;
}

std::shared_ptr<const FontMetrics> FontMetrics::current() {
    std::lock_guard lock(providerMutex);
    return provider();
}

void FontMetrics::setCurrent(std::shared_ptr<const FontMetrics> metrics) {
    std::lock_guard lock(providerMutex);
    provider() = metrics ? std::move(metrics) : std::make_shared<FixedFontMetrics>();
}

double FixedFontMetrics::advanceOfCodeUnit(std::u16string_view text, ns::Integer index, const Font& font) const {
    // At 12 points a visible glyph advances 7.2, a space 3.6 and the other properties 0.
    switch (glyphPropertyOfCodeUnit(text, index)) {
    case 0: return cGlyphAdvance * font.pointSize();
    case GlyphPropertyElastic: return cSpaceAdvance * font.pointSize();
    default: return 0;
    }
}

double FixedFontMetrics::ascender(const Font& font) const { return cAscender * font.pointSize(); }
double FixedFontMetrics::descender(const Font& font) const { return -cDescender * font.pointSize(); }
double FixedFontMetrics::leading(const Font& font) const { return cLeading * font.pointSize(); }

Glyph FixedFontMetrics::glyphForCharacter(char32_t codePoint, const Font& font) const {
    return font.face().hasGlyphForCharacter(codePoint) ? static_cast<Glyph>(codePoint) : 0;
}

}  // namespace ui
