// The installed fonts as data: families, their faces (face name, PostScript
// name, symbolic traits) and which characters a face can draw. Lookups never
// touch font files, so every machine answers the same.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace ui {

// Symbolic traits with the platform's bit values.
enum FontDescriptorSymbolicTraits : std::uint32_t {
    FontDescriptorTraitItalic = 1u << 0,
    FontDescriptorTraitBold = 1u << 1,
    FontDescriptorTraitMonoSpace = 1u << 10,
};

// A range of code points a face can draw, both ends included.
struct CodePointSpan {
    char32_t first;
    char32_t last;
};

struct FontFace {
    ns::String familyName;
    ns::String faceName;   // "Bold Italic", "Light Oblique", "Roman"
    ns::String fontName;   // the PostScript name, "HelveticaNeue-BoldItalic"
    std::uint32_t symbolicTraits = 0;
    // Empty: the face draws every character.
    std::span<const CodePointSpan> coverage;

    bool hasGlyphForCharacter(char32_t codePoint) const;
};

class FontCatalog {
public:
    // The family of the substitute font the platform answers with when a
    // family or face is missing.
    static const ns::String cSystemFontFamilyName;

    static const FontCatalog& shared();
    explicit FontCatalog(std::vector<FontFace> faces);

    // Family names in alphabetical order (the system font's family left out,
    // as the platform lists only installed families).
    std::vector<ns::String> familyNames() const;
    // PostScript names of a family's faces in catalogue order; empty for an unknown family.
    std::vector<ns::String> fontNamesForFamilyName(const ns::String& familyName) const;

    // By PostScript name ("HelveticaNeue-Bold"), by full name
    // ("Helvetica Neue Bold") or by family name ("Helvetica Neue", its first
    // face). Null when nothing matches.
    const FontFace* faceWithName(const ns::String& name) const;
    // Null when the family lacks the face.
    const FontFace* faceWithFamily_face(const ns::String& familyName, const ns::String& faceName) const;
    // The first face of the family with exactly these bold and italic traits; null when none.
    const FontFace* faceWithFamily_traits(const ns::String& familyName, std::uint32_t traits) const;
    bool hasFamily(const ns::String& familyName) const;
    // The system font's face with these bold and italic traits.
    const FontFace& systemFace(std::uint32_t traits) const;

private:
    std::vector<FontFace> faces_;
};

}  // namespace ui
