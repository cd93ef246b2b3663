// Font descriptors as attribute dictionaries.
#include "Platform/Text/FontDescriptor.hpp"

namespace ui {

// Keeps font attributes in a dictionary and derives changed copies from it, leaving the original
// as it was. Attributes are stored unchecked, so a descriptor may name a font that does not exist.
// Only the two symbolic traits methods consult the shared catalogue, and their answers can change
// when another catalogue is installed.
FontDescriptor FontDescriptor::fontDescriptorWithFontAttributes(const ns::Dictionary& attributes) {
    return FontDescriptor(attributes);
}

FontDescriptor FontDescriptor::fontDescriptorWithName_size(const ns::String& fontName, double size) {
    ns::Dictionary attributes{{FontDescriptorNameAttribute, fontName}};
    // A size of 0 or less is left out, so pointSize answers 0 and the font's own size rules apply.
    if (size > 0) attributes.setObject_forKey(size, FontDescriptorSizeAttribute);
    return FontDescriptor(std::move(attributes));
}

// Explicit traits win, then the face found by font name, then the one found by family and face. An
// unknown name falls through to the next step, and 0 means nothing matched.
std::uint32_t FontDescriptor::symbolicTraits() const {
    auto traits = attributes_.objectForKey(FontDescriptorTraitsAttribute);
    if (auto* dictionary = traits.dictionary()) {
        return static_cast<std::uint32_t>(dictionary->objectForKey(FontDescriptorSymbolicTrait).unsignedIntegerValue());
    }
    // A descriptor of a named face carries that face's traits.
    if (auto name = fontName()) {
        if (auto* face = FontCatalog::shared().faceWithName(*name)) return face->symbolicTraits;
    }
    if (auto family = familyName(); family && faceName()) {
        if (auto* face = FontCatalog::shared().faceWithFamily_face(*family, *faceName())) return face->symbolicTraits;
    }
    return 0;
}

FontDescriptor FontDescriptor::fontDescriptorByAddingAttributes(const ns::Dictionary& attributes) const {
    ns::Dictionary merged = attributes_;
    // Given values replace those under the same key. Unlike the family and face methods below,
    // adding a family here leaves an existing font name in place.
    for (const auto& [key, value] : attributes) merged.setObject_forKey(value, key);
    return FontDescriptor(std::move(merged));
}

FontDescriptor FontDescriptor::fontDescriptorWithFamily(const ns::String& familyName) const {
    ns::Dictionary attributes = attributes_;
    // A name left behind would still decide symbolicTraits, which tries it before family and face.
    // The face stays, so the new family must have a face of that name to avoid substitution.
    attributes.removeObjectForKey(FontDescriptorNameAttribute);
    attributes.setObject_forKey(familyName, FontDescriptorFamilyAttribute);
    return FontDescriptor(std::move(attributes));
}

FontDescriptor FontDescriptor::fontDescriptorWithFace(const ns::String& faceName) const {
    ns::Dictionary attributes = attributes_;
    attributes.removeObjectForKey(FontDescriptorNameAttribute);
    attributes.setObject_forKey(faceName, FontDescriptorFaceAttribute);
    return FontDescriptor(std::move(attributes));
}

FontDescriptor FontDescriptor::fontDescriptorWithSize(double size) const {
    ns::Dictionary attributes = attributes_;
    attributes.setObject_forKey(size, FontDescriptorSizeAttribute);
    return FontDescriptor(std::move(attributes));
}

// Looks for the new style in the descriptor's family, else in the family of its named font, else
// in the system font. The current face name plays no part: "Avenir" "Light" asked for italic gives
// "Oblique", not "Light Oblique".
std::optional<FontDescriptor> FontDescriptor::fontDescriptorWithSymbolicTraits(std::uint32_t traits) const {
    const auto& catalog = FontCatalog::shared();
    std::optional<ns::String> family = familyName();
    if (!family) {
        if (auto name = fontName()) {
            if (auto* face = catalog.faceWithName(*name)) family = face->familyName;
        }
    }
    if (!family) family = FontCatalog::cSystemFontFamilyName;
    const FontFace* face = catalog.faceWithFamily_traits(*family, traits);
    // No substitute here: "Copperplate" asked for italic gives nullopt, so the caller must handle
    // the miss.
    if (!face) return std::nullopt;
    // Built afresh from the found face, so of the old attributes only a positive size is carried
    // over. The stored traits are the face's own: bold "Courier" keeps its monospace bit.
    ns::Dictionary attributes{{FontDescriptorFamilyAttribute, face->familyName},
                              {FontDescriptorFaceAttribute, face->faceName},
                              {FontDescriptorNameAttribute, face->fontName},
                              {FontDescriptorTraitsAttribute, ns::Dictionary{{FontDescriptorSymbolicTrait, face->symbolicTraits}}}};
    if (pointSize() > 0) attributes.setObject_forKey(pointSize(), FontDescriptorSizeAttribute);
    return FontDescriptor(std::move(attributes));
}

}  // namespace ui
