// Fills the table of pango functions from the versioned soname, which the
// runtime package installs (the unversioned name comes only with -dev). The
// glib functions come from the same handle: lookups through it search the
// libraries pangocairo itself needs.
#include "Platform/Graphics/Private/PangoLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cassert>

namespace ui::graphics_detail {

bool PangoLibrary::bind(const ns::SharedLibrary& library, std::string& error) {
    bool complete = true;
#define VELMORA_PANGO_BIND(name) complete = complete && library.bind(name, #name, error);
    VELMORA_PANGO_FUNCTIONS(VELMORA_PANGO_BIND)
#undef VELMORA_PANGO_BIND
    return complete;
}

const PangoLibrary* loadPangoLibrary(std::string& error) { return ns::libraryFunctions<PangoLibrary>(error); }

const PangoLibrary& pango() {
    std::string error;
    const PangoLibrary* library = loadPangoLibrary(error);
    assert(library);
    return *library;
}


}  // namespace ui::graphics_detail
