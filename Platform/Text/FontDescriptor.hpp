// Font descriptors: the attributes that select a font (family, face, name,
// size, symbolic traits). A descriptor only describes; ui::Font resolves it
// against the catalogue.
//
// Example:
//   auto d = ui::FontDescriptor::fontDescriptorWithFontAttributes(
//       {{ui::FontDescriptorFamilyAttribute, "Avenir"}, {ui::FontDescriptorFaceAttribute, "Oblique"}});
//   auto font = ui::Font::fontWithDescriptor_size(d, 17);
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Text/FontCatalog.hpp"

#include <optional>

namespace ui {

inline const ns::String FontDescriptorFamilyAttribute = u"NSFontFamilyAttribute";
inline const ns::String FontDescriptorFaceAttribute = u"NSFontFaceAttribute";
inline const ns::String FontDescriptorNameAttribute = u"NSFontNameAttribute";
inline const ns::String FontDescriptorSizeAttribute = u"NSFontSizeAttribute";
// A dictionary holding FontDescriptorSymbolicTrait.
inline const ns::String FontDescriptorTraitsAttribute = u"NSCTFontTraitsAttribute";
inline const ns::String FontDescriptorSymbolicTrait = u"NSCTFontSymbolicTrait";

class FontDescriptor {
public:
    FontDescriptor() = default;
    static FontDescriptor fontDescriptorWithFontAttributes(const ns::Dictionary& attributes);
    static FontDescriptor fontDescriptorWithName_size(const ns::String& fontName, double size);

    const ns::Dictionary& fontAttributes() const { return attributes_; }
    ns::Id objectForKey(const ns::String& attribute) const { return attributes_.objectForKey(attribute); }

    std::optional<ns::String> familyName() const { return attributes_.objectForKey(FontDescriptorFamilyAttribute).stringValue(); }
    std::optional<ns::String> faceName() const { return attributes_.objectForKey(FontDescriptorFaceAttribute).stringValue(); }
    std::optional<ns::String> fontName() const { return attributes_.objectForKey(FontDescriptorNameAttribute).stringValue(); }
    // 0 when the descriptor names no size.
    double pointSize() const { return attributes_.objectForKey(FontDescriptorSizeAttribute).doubleValue(); }
    std::uint32_t symbolicTraits() const;

    // Copies with one more attribute; the family or face replaces a name.
    FontDescriptor fontDescriptorByAddingAttributes(const ns::Dictionary& attributes) const;
    FontDescriptor fontDescriptorWithFamily(const ns::String& familyName) const;
    FontDescriptor fontDescriptorWithFace(const ns::String& faceName) const;
    FontDescriptor fontDescriptorWithSize(double size) const;
    // The face of the same family with exactly these bold and italic traits;
    // nil when the family has no such face.
    std::optional<FontDescriptor> fontDescriptorWithSymbolicTraits(std::uint32_t traits) const;

    friend bool operator==(const FontDescriptor& a, const FontDescriptor& b) {
        return a.attributes_.isEqualToDictionary(b.attributes_);
    }

private:
    explicit FontDescriptor(ns::Dictionary attributes) : attributes_(std::move(attributes)) {}
    ns::Dictionary attributes_;
};

}  // namespace ui
