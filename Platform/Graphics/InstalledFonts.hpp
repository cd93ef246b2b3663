// Which installed font family draws a family of the font catalogue. The
// catalogue's families are those the app names and offers; Debian does not
// ship them, so each is drawn with an installed family of the same kind
// (sans-serif, serif, monospaced) and fontconfig picks among what is there.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <string>

namespace ui {

// A fontconfig family list for the catalogue family: the installed family
// that stands for it, then the generic family of its kind ("DejaVu Sans,
// sans-serif" for "Helvetica Neue"). A family the table does not know is
// handed to fontconfig under its own name, with sans-serif after it.
std::string installedFamiliesForFamily(const ns::String& familyName);

}  // namespace ui
