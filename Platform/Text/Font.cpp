// Font lookup, substitution and description.
#include "Platform/Text/Font.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Text/FontMetrics.hpp"

namespace ui {

namespace {

// Turns names, descriptors and sizes into fonts that pair one catalogue face with a positive point
// size. A lookup by name can miss and gives null, while a descriptor goes through resolve, which
// falls back to a system face. A font keeps a pointer into the catalogue, so its names and traits
// are read from there, and its vertical metrics come from the current metrics provider at each
// call.
double usableSize(double size, double fallback) {
    if (size > 0) return size;
    return fallback > 0 ? fallback : Font::cDefaultPointSize;
}

// The traits a face name implies, for the substitute of a missing face.
std::uint32_t traitsOfFaceName(const ns::String& faceName) {
    // Bits add up over both word lists: "Heavy Oblique" gives bold and italic, "Roman" gives 0.
    std::uint32_t traits = 0;
    for (const char* word : {"Bold", "Black", "Heavy"}) {
        if (faceName.containsString(word)) traits |= FontDescriptorTraitBold;
    }
    for (const char* word : {"Italic", "Oblique"}) {
        if (faceName.containsString(word)) traits |= FontDescriptorTraitItalic;
    }
    return traits;
}

// Picks the face in order of precedence: a font name counts only when neither family nor face is
// given, and a face name selects a face only together with a family. The traits in wanted choose
// within a family when no face is named; otherwise they only shape the system substitute.
const FontFace& resolve(const FontDescriptor& descriptor) {
    const auto& catalog = FontCatalog::shared();
    const bool hasTraits = descriptor.objectForKey(FontDescriptorTraitsAttribute).dictionary() != nullptr;
    auto family = descriptor.familyName();
    auto faceName = descriptor.faceName();
    auto fontName = descriptor.fontName();

    std::uint32_t wanted = hasTraits ? descriptor.symbolicTraits() : 0;
    if (!hasTraits && faceName) wanted = traitsOfFaceName(*faceName);

    if (fontName && !family && !faceName) {
        if (auto* face = catalog.faceWithName(*fontName)) return *face;
        return catalog.systemFace(wanted);
    }
    if (family) {
        const FontFace* face = nullptr;
        if (faceName) {
            // The face must match exactly: "Avenir" with "Italic" misses, since its italics are
            // "Oblique", and gives the italic system face.
            face = catalog.faceWithFamily_face(*family, *faceName);
        } else if (hasTraits) {
            face = catalog.faceWithFamily_traits(*family, wanted);
        } else if (catalog.hasFamily(*family)) {
            // The hasFamily check keeps a PostScript name such as "Avenir-Black", passed as a
            // family, from matching here.
            face = catalog.faceWithName(*family);
        }
        if (face) return *face;
        return catalog.systemFace(wanted);
    }
    return catalog.systemFace(wanted);
}

}  // namespace

// The face is not copied, so its catalogue must outlive the font; installFontCatalog keeps
// replaced catalogues for this.
Font::Font(const FontFace& face, double pointSize) : face_(&face), pointSize_(pointSize) {}

FontPtr Font::fontWithName_size(const ns::String& fontName, double size) {
    auto* face = FontCatalog::shared().faceWithName(fontName);
    if (!face) return nullptr;
    return std::make_shared<const Font>(*face, usableSize(size, 0));
}

FontPtr Font::fontWithDescriptor_size(const FontDescriptor& descriptor, double size) {
    // With size 0, a descriptor size of 17 gives 17, and a descriptor without a size gives 12.
    return std::make_shared<const Font>(resolve(descriptor), usableSize(size, descriptor.pointSize()));
}

FontPtr Font::systemFontOfSize(double size) {
    return std::make_shared<const Font>(FontCatalog::shared().systemFace(0), usableSize(size, 0));
}

FontPtr Font::boldSystemFontOfSize(double size) {
    return std::make_shared<const Font>(FontCatalog::shared().systemFace(FontDescriptorTraitBold), usableSize(size, 0));
}

FontPtr Font::italicSystemFontOfSize(double size) {
    return std::make_shared<const Font>(FontCatalog::shared().systemFace(FontDescriptorTraitItalic), usableSize(size, 0));
}

std::vector<ns::String> Font::familyNames() { return FontCatalog::shared().familyNames(); }

std::vector<ns::String> Font::fontNamesForFamilyName(const ns::String& familyName) {
    return FontCatalog::shared().fontNamesForFamilyName(familyName);
}

FontDescriptor Font::fontDescriptor() const {
    // Family and face together lead resolve back to this same face; the traits matter there only
    // if the catalogue lacks it.
    return FontDescriptor::fontDescriptorWithFontAttributes(
        {{FontDescriptorFamilyAttribute, familyName()},
         {FontDescriptorFaceAttribute, faceName()},
         {FontDescriptorNameAttribute, fontName()},
         {FontDescriptorSizeAttribute, pointSize_},
         {FontDescriptorTraitsAttribute, ns::Dictionary{{FontDescriptorSymbolicTrait, symbolicTraits()}}}});
}

// Keeps the face without a new lookup; a size of 0 or less keeps the current size.
FontPtr Font::fontWithSize(double size) const { return std::make_shared<const Font>(*face_, usableSize(size, pointSize_)); }

double Font::ascender() const { return FontMetrics::current()->ascender(*this); }
double Font::descender() const { return FontMetrics::current()->descender(*this); }
double Font::leading() const { return FontMetrics::current()->leading(*this); }
double Font::lineHeight() const { return FontMetrics::current()->lineHeight(*this); }

bool Font::isEqual(const ns::Object& other) const {
    auto* font = dynamic_cast<const Font*>(&other);
    return font && isEqualToFont(*font);
}

ns::String Font::description() const {
    // Weight and style come from the two trait bits alone, so a "Light" face prints as normal.
    return ns::stringWithFormat("<UIFont: #%lu> font-family: \"%@\"; font-weight: %s; font-style: %s; font-size: %.2fpt",
                                hash(), familyName(), (symbolicTraits() & FontDescriptorTraitBold) ? "bold" : "normal",
                                (symbolicTraits() & FontDescriptorTraitItalic) ? "italic" : "normal", pointSize_);
}

}  // namespace ui
