// Lookups in the font catalogue.
#include "Platform/Text/FontCatalog.hpp"

#include <algorithm>
#include <set>

namespace ui {

namespace {
// Answers font lookups by scanning the faces in catalogue order, so where several match, the
// earlier one usually wins. The list is filled once by the constructor and the lookups hand out
// pointers into it, valid as long as the catalogue lives. Style lookups compare only the two bits
// of this mask, so a monospaced face can still match plain, bold or italic.
constexpr std::uint32_t kStyleTraits = FontDescriptorTraitBold | FontDescriptorTraitItalic;
}

bool FontFace::hasGlyphForCharacter(char32_t codePoint) const {
    // Checked before coverage, as an empty coverage would otherwise accept code point 0 too.
    if (codePoint == 0) return false;
    if (coverage.empty()) return true;
    return std::any_of(coverage.begin(), coverage.end(),
                       [codePoint](const CodePointSpan& span) { return codePoint >= span.first && codePoint <= span.last; });
}

FontCatalog::FontCatalog(std::vector<FontFace> faces) : faces_(std::move(faces)) {}

std::vector<ns::String> FontCatalog::familyNames() const {
    // The set drops the repeats from families with several faces and sorts the names.
    std::set<ns::String> names;
    for (const auto& face : faces_) {
        if (face.familyName != cSystemFontFamilyName) names.insert(face.familyName);
    }
    return {names.begin(), names.end()};
}

std::vector<ns::String> FontCatalog::fontNamesForFamilyName(const ns::String& familyName) const {
    std::vector<ns::String> names;
    for (const auto& face : faces_) {
        if (face.familyName == familyName) names.push_back(face.fontName);
    }
    return names;
}

const FontFace* FontCatalog::faceWithName(const ns::String& name) const {
    // Three full passes, so a PostScript name anywhere beats a full name, and that beats a family
    // name. "Avenir" matches only in the last pass and gives the family's first row, Avenir-Roman.
    for (const auto& face : faces_) {
        if (face.fontName == name) return &face;
    }
    for (const auto& face : faces_) {
        if (face.familyName.stringByAppendingString(u" ").stringByAppendingString(face.faceName) == name) return &face;
    }
    for (const auto& face : faces_) {
        if (face.familyName == name) return &face;
    }
    return nullptr;
}

const FontFace* FontCatalog::faceWithFamily_face(const ns::String& familyName, const ns::String& faceName) const {
    for (const auto& face : faces_) {
        if (face.familyName == familyName && face.faceName == faceName) return &face;
    }
    return nullptr;
}

const FontFace* FontCatalog::faceWithFamily_traits(const ns::String& familyName, std::uint32_t traits) const {
    // Masking leaves 0 to 3, which is also the row index into usualNames: italic is 1, bold 2,
    // both 3. The row order must follow these bit values.
    traits &= kStyleTraits;
    // Families that mark every face bold would otherwise answer their
    // regular face for "bold": faces with the usual names for the traits win.
    static const std::u16string_view usualNames[4][2] = {
        {u"Regular", u"Roman"}, {u"Italic", u"Oblique"}, {u"Bold", u"Bold"}, {u"Bold Italic", u"Bold Oblique"}};
    const FontFace* any = nullptr;
    for (const auto& face : faces_) {
        if (face.familyName != familyName || (face.symbolicTraits & kStyleTraits) != traits) continue;
        for (auto usual : usualNames[traits]) {
            if (face.faceName.view() == usual) return &face;
        }
        // Remembers the first match in case no usual name turns up: bold in "Avenir" gives
        // "Heavy", which stands before "Black".
        if (!any) any = &face;
    }
    return any;
}

bool FontCatalog::hasFamily(const ns::String& familyName) const {
    return std::any_of(faces_.begin(), faces_.end(),
                       [&](const FontFace& face) { return face.familyName == familyName; });
}

const FontFace& FontCatalog::systemFace(std::uint32_t traits) const {
    if (auto* face = faceWithFamily_traits(cSystemFontFamilyName, traits)) return *face;
    // Without a face of these traits, the system family's first face serves. An installed
    // catalogue must therefore hold at least one system font face.
    return *faceWithName(cSystemFontFamilyName);
}

}  // namespace ui
