// Font faces: moving a font to another family or size with its bold and
// italic traits, the bold, italic and bold-italic faces of a font, and the
// trait tests, knowing the families whose faces are not named "Regular",
// "Italic", "Bold" and "Bold Italic".
#pragma once

#include "Platform/Text/Font.hpp"

#include <cstdint>
#include <optional>

namespace UIFont_NYXAdditions {

// A font of `familyName` (nil: the font's own) at `size` (0: the font's own)
// with the font's bold and italic traits. Never nil: when the family lacks the
// face, alternative face names are tried, and the last font obtained is
// answered after a diagnostic line in the log.
ui::FontPtr convertToFontWithFamilyName_andSize(const ui::Font& self, const std::optional<ns::String>& familyName,
                                                double size);
// The faces of the font's family at its size with exactly these traits.
ui::FontPtr getBoldFont(const ui::Font& self);
ui::FontPtr getItalicsFont(const ui::Font& self);
ui::FontPtr getBoldItalicsFont(const ui::Font& self);

// YES when every bit of the mask is among the font's symbolic traits.
bool hasTrait(const ui::Font& self, std::uint32_t mask);
// The bold trait; in "Superclarendon", which marks all its faces bold, only
// when the font name also contains "Bold".
bool isBold(const ui::Font& self);
bool isItalic(const ui::Font& self);

// Diagnostics: every family name and below it each of its font names.
void logAvailableFonts();

}  // namespace UIFont_NYXAdditions
