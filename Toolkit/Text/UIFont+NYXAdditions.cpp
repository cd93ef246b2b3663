// Face names per family and the retries with alternative face names.
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include "Platform/Foundation/Values/Log.hpp"

namespace UIFont_NYXAdditions {

namespace {

// Moves a font to another family or size by turning its bold and italic traits into a face name
// and looking up that family and face. An answer from a different family counts as a miss and
// leads to retries with other face names. The bold, italic and bold-italic getters go through the
// same conversion, starting from a Helvetica Neue face that has the wanted traits.
const ns::String kSuperclarendon = u"Superclarendon";
const ns::String kHelveticaNeue = u"Helvetica Neue";

ui::FontPtr fontWithFamily_face_size(const ns::String& family, const ns::String& face, double size) {
    return ui::Font::fontWithDescriptor_size(
        ui::FontDescriptor::fontDescriptorWithFontAttributes(
            {{ui::FontDescriptorFamilyAttribute, family}, {ui::FontDescriptorFaceAttribute, face}}),
        size);
}

ns::String replacing(const ns::String& text, const char* target, const char* replacement) {
    return text.stringByReplacingOccurrencesOfString_withString(target, replacement);
}

// The traits are read from the Helvetica Neue face; self gives only the family and the size.
// Asking a bold font for its italic face therefore drops the bold.
ui::FontPtr helveticaNeueFaceConverted(const ui::Font& self, const char* face) {
    auto source = fontWithFamily_face_size(kHelveticaNeue, face, self.pointSize());
    return convertToFontWithFamilyName_andSize(*source, self.familyName(), self.pointSize());
}

}  // namespace

// All bits of the mask have to be set, not just one of them; a mask of 0 holds for every font.
bool hasTrait(const ui::Font& self, std::uint32_t mask) { return (self.symbolicTraits() & mask) == mask; }

bool isBold(const ui::Font& self) {
    if (!hasTrait(self, ui::FontDescriptorTraitBold)) return false;
    return self.familyName() != kSuperclarendon || self.fontName().containsString("Bold");
}

bool isItalic(const ui::Font& self) { return hasTrait(self, ui::FontDescriptorTraitItalic); }

ui::FontPtr convertToFontWithFamilyName_andSize(const ui::Font& self, const std::optional<ns::String>& familyName,
                                                double size) {
    const ns::String family = familyName ? *familyName : self.familyName();
    if (size == 0) size = self.pointSize();
    const bool italic = isItalic(self);
    const bool bold = isBold(self);
    const bool boldItalic = bold && italic;

    ns::String face;
    // Tested before the general italic cases, which would otherwise ask Helvetica for "Italic"
    // first.
    if (italic && family == "Helvetica") {
        face = bold ? "Bold Oblique" : "Light Oblique";
    } else if (boldItalic) {
        face = "Bold Italic";
    } else if (italic) {
        face = "Italic";
    } else if (bold) {
        face = "Bold";
    } else if (family == "Avenir" || family == "Iowan Old Style") {
        face = "Roman";
    } else {
        face = "Regular";
    }

    // For bold and italic together the names tried are "Bold Italic", "Bold Oblique", "Black
    // Oblique" and "Black Italic": each retry edits the face left by the one before and runs only
    // while the family is still wrong. A font with neither trait has no retry.
    auto font = fontWithFamily_face_size(family, face, size);
    if (italic && font->familyName() != family) {
        face = replacing(face, "Italic", "Oblique");
        font = fontWithFamily_face_size(family, face, size);
    }
    if (bold && font->familyName() != family) {
        face = replacing(face, "Bold", "Black");
        font = fontWithFamily_face_size(family, face, size);
    }
    if (boldItalic && font->familyName() != family) {
        face = replacing(face, "Oblique", "Italic");
        font = fontWithFamily_face_size(family, face, size);
    }
    if (font->familyName() != family) {
        ns::Log("A font is causing trouble: Converting '%@' to '%@' with '%@' = '%@'", self.fontName(), family, face,
                font->fontName());
    }
    return font;
}

ui::FontPtr getBoldFont(const ui::Font& self) { return helveticaNeueFaceConverted(self, "Bold"); }
ui::FontPtr getItalicsFont(const ui::Font& self) { return helveticaNeueFaceConverted(self, "Italic"); }
ui::FontPtr getBoldItalicsFont(const ui::Font& self) { return helveticaNeueFaceConverted(self, "Bold Italic"); }

void logAvailableFonts() {
    for (const auto& family : ui::Font::familyNames()) {
        ns::Log("%@", family);
        for (const auto& name : ui::Font::fontNamesForFamilyName(family)) ns::Log("  %@", name);
    }
}

}  // namespace UIFont_NYXAdditions
