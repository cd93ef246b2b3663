// Included by test programs that lay text out: before anything asks
// fontconfig for a font, point it at the tests' own configuration, which
// offers only the fonts of fonts-dejavu-core. The target defines
// VELMORA_TEST_FONTS_CONF as the path of Platform/Graphics/Tests/data/fonts.conf.
#pragma once

#include <cstdlib>

namespace velmora_testing {

inline const bool cTestFontsSelected = [] {
    setenv("FONTCONFIG_FILE", VELMORA_TEST_FONTS_CONF, 1);
    return true;
}();

}  // namespace velmora_testing
