// Fills the table of cairo functions from the versioned soname, which the
// runtime package installs. Pango, loaded later on the first text laid out,
// links the same cairo, so both share one instance of it.
#include "Platform/Graphics/Private/CairoLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ui::graphics_detail {

const CairoLibrary& cairoFunctions() {
    std::string error;
    const CairoLibrary* library = ns::libraryFunctions<CairoLibrary>(error);
    if (!library) {
        std::fprintf(stderr, "velmora: %s\n", error.c_str());
        std::_Exit(127);
    }
    return *library;
}

}  // namespace ui::graphics_detail
