/*
 * Overrides any inherited FONTCONFIG_FILE and returns true, so a variable's initializer can run
 * it.
 */
#include "Platform/Graphics/Testing/TestFonts.hpp"

#include <cstdlib>

namespace ui::testing {

bool selectTestFonts() {
    setenv("FONTCONFIG_FILE", VELMORA_TEST_FONTS_CONF, 1);
    return true;
}

}  // namespace ui::testing
