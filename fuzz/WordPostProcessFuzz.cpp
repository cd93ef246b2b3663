// Feeds arbitrary text, read as UTF-8, to both word-processor
// post-processors: unbalanced tables and rows, deep nesting, fields without
// end. Nothing may crash, and a run that was not cancelled answers text.
#include "Formats/Converters/WordPostProcessing.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = ns::String::fromUTF8(bytes).utf16();
    std::atomic<bool> cancel{false};
    const VLNWordMarkers markers;
    if (!VLNWordPostProcessing::processDOC(text, markers, cancel)) std::abort();
    if (!VLNWordPostProcessing::processDOCX(text, markers, cancel)) std::abort();
    return 0;
}
