// Fills the table of cairo functions from the versioned soname, which the
// runtime package installs. Pango, loaded later on the first text laid out,
// links the same cairo, so both share one instance of it.
#include "Platform/Graphics/Private/CairoLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ui::graphics_detail {

namespace {

constexpr const char* cCairoSoname = "libcairo.so.2";

}  // namespace

const CairoLibrary& cairoFunctions() {
    static const CairoLibrary once = [] {
        CairoLibrary made;
        const ns::SharedLibrary& library = ns::SharedLibrary::named(cCairoSoname);
        std::string error;
        bool complete = true;
#define VELMORA_CAIRO_BIND(name) complete = complete && library.bind(made.name, #name, error);
        VELMORA_CAIRO_FUNCTIONS(VELMORA_CAIRO_BIND)
#undef VELMORA_CAIRO_BIND
        if (!complete) {
            std::fprintf(stderr, "velmora: %s\n", error.c_str());
            std::_Exit(127);
        }
        return made;
    }();
    return once;
}

}  // namespace ui::graphics_detail
