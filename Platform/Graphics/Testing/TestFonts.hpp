// Included by test programs that lay text out: before anything asks
// fontconfig for a font, point it at the tests' own configuration, which
// offers only the fonts of fonts-dejavu-core, so measurements repeat on any
// machine.
#pragma once

namespace ui::testing {

// Sets FONTCONFIG_FILE to Platform/Graphics/Testing/fonts.conf; returns true.
bool selectTestFonts();

inline const bool cTestFontsSelected = selectTestFonts();

}  // namespace ui::testing
