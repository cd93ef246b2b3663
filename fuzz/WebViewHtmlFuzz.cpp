// Feeds arbitrary bytes to the web view model's page path: the HTML parse
// into the DOM (with its depth and size limits), the queries the preview
// page makes (frames, links, named elements), the layout at two widths, and
// the script bridge's call parser. Nothing may crash, and the layout must
// give a finite height that does not shrink when the width does.
#include "Platform/Web/Document/WebDocument.hpp"
#include "Platform/Web/Document/ScriptCall.hpp"

#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto page = wk::WebDocument::parseHTML(bytes, nullptr);
    if (!page) return 0;
    (void)page->frameSources();
    (void)page->linkTargets();
    (void)page->title();
    (void)page->elementById("a");
    (void)page->elementByName("a");
    const double wide = page->layoutAtWidth(768);
    const double narrow = page->layoutAtWidth(320);
    if (!std::isfinite(wide) || !std::isfinite(narrow) || narrow + 1e-6 < wide) std::abort();
    (void)wk::parseScriptCall(bytes);
    return 0;
}
