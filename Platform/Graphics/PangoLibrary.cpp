// Fills the table of pango functions from the versioned soname, which the
// runtime package installs (the unversioned name comes only with -dev). The
// glib functions come from the same handle: lookups through it search the
// libraries pangocairo itself needs.
#include "Platform/Graphics/Private/PangoLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cassert>

namespace ui::graphics_detail {

namespace {

constexpr const char* cPangoSoname = "libpangocairo-1.0.so.0";

struct LoadedPango {
    PangoLibrary functions;
    std::string error;
    bool complete = false;
};

const LoadedPango& loaded() {
    static const LoadedPango once = [] {
        LoadedPango made;
        const ns::SharedLibrary& library = ns::SharedLibrary::named(cPangoSoname);
        made.complete = true;
#define VELMORA_PANGO_BIND(name) \
    made.complete = made.complete && library.bind(made.functions.name, #name, made.error);
        VELMORA_PANGO_FUNCTIONS(VELMORA_PANGO_BIND)
#undef VELMORA_PANGO_BIND
        return made;
    }();
    return once;
}

}  // namespace

const PangoLibrary* loadPangoLibrary(std::string& error) {
    const LoadedPango& library = loaded();
    if (library.complete) return &library.functions;
    error = library.error;
    return nullptr;
}

const PangoLibrary& pango() {
    assert(loaded().complete);
    return loaded().functions;
}

}  // namespace ui::graphics_detail
