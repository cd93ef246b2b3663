// Fonts: one face of a family at a point size, immutable, equal when their
// PostScript names and sizes are equal. Lookups go to the font catalogue; a
// descriptor naming a family or face the catalogue lacks resolves to the
// system font, as the platform substitutes, so callers can see the miss in
// the answer's family and try another face name.
#pragma once

#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Text/FontCatalog.hpp"
#include "Platform/Text/FontDescriptor.hpp"

#include <memory>
#include <vector>

namespace ui {

class Font;
using FontPtr = std::shared_ptr<const Font>;

class Font : public ns::Object, public ns::Coding {
public:
    // The size used when a size of 0 or less is asked for and the descriptor names none.
    static constexpr double cDefaultPointSize = 12.0;

    // By PostScript name, full name or family name; nil for an unknown name.
    static FontPtr fontWithName_size(const ns::String& fontName, double size);
    // Never nil: a missing family or face gives the system font with the
    // traits the descriptor or face name asks for. Size 0 keeps the
    // descriptor's size.
    static FontPtr fontWithDescriptor_size(const FontDescriptor& descriptor, double size);
    static FontPtr systemFontOfSize(double size);
    static FontPtr boldSystemFontOfSize(double size);
    static FontPtr italicSystemFontOfSize(double size);
    static std::vector<ns::String> familyNames();
    static std::vector<ns::String> fontNamesForFamilyName(const ns::String& familyName);

    Font(const FontFace& face, double pointSize);
    // Archived by PostScript name and size; a name the catalogue lacks
    // decodes as the system font of that size.
    static std::shared_ptr<Font> fontWithCoder(ns::KeyedUnarchiver& coder);
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;

    const ns::String& familyName() const { return face_->familyName; }
    const ns::String& faceName() const { return face_->faceName; }
    const ns::String& fontName() const { return face_->fontName; }
    double pointSize() const { return pointSize_; }
    std::uint32_t symbolicTraits() const { return face_->symbolicTraits; }
    const FontFace& face() const { return *face_; }
    FontDescriptor fontDescriptor() const;
    FontPtr fontWithSize(double size) const;

    // Vertical metrics from the current metrics provider; the descender is
    // negative, as the platform gives it.
    double ascender() const;
    double descender() const;
    double leading() const;
    double lineHeight() const;

    bool isEqualToFont(const Font& other) const { return fontName() == other.fontName() && pointSize_ == other.pointSize_; }
    bool isEqual(const ns::Object& other) const override;
    // "<UIFont: #7> font-family: "Helvetica Neue"; font-weight: bold; font-style: normal; font-size: 17.00pt"
    ns::String description() const override;

private:
    const FontFace* face_;
    double pointSize_;
};

}  // namespace ui
