// Fills the table of pango functions from the versioned soname, which the
// runtime package installs (the unversioned name comes only with -dev). The
// glib functions come from the same handle: lookups through it search the
// libraries pangocairo itself needs.
#include "Platform/Graphics/Private/PangoLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cassert>

namespace ui::graphics_detail {

const PangoLibrary* loadPangoLibrary(std::string& error) { return ns::libraryFunctions<PangoLibrary>(error); }

const PangoLibrary& pango() {
    std::string error;
    const PangoLibrary* library = loadPangoLibrary(error);
    assert(library);
    return *library;
}


}  // namespace ui::graphics_detail
