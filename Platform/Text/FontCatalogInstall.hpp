// Replacing the shared font catalogue: tests describe machines with and
// without a font this way. Null restores the built-in catalogue, as the test
// fixture's reset of shared instances does.
#pragma once

#include "Platform/Text/FontCatalog.hpp"

#include <memory>

namespace ui {

void installFontCatalog(std::shared_ptr<const FontCatalog> catalog);
// The built-in faces, to start a changed catalogue from.
std::vector<FontFace> builtInFontFaces();

}  // namespace ui
