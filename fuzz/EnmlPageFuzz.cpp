// Feeds arbitrary bytes, read as UTF-8, to the note → HTML page conversion,
// with one picture resource whose bytes and hash come from the input too.
// Nothing may crash, and no picture file may land outside the folder given.
#include "Dockra/Core/DXENMLUtility.hpp"
#include "Platform/Foundation/Values/Data.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        char name[] = "/tmp/velmora-enml-fuzz-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        return std::string(name);
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first line names the resource's hash, the rest is the note; the
    // resource's bytes are the note's own.
    const auto newline = bytes.find('\n');
    const std::string_view hash = newline == std::string_view::npos ? std::string_view() : bytes.substr(0, newline);
    const std::string_view note = newline == std::string_view::npos ? bytes : bytes.substr(newline + 1);
    const ns::Array resources{ns::Id(ns::Dictionary{{u"hash", ns::Id(ns::String::fromUTF8(hash))},
                                                    {u"mime", ns::Id(ns::String(u"image/png"))},
                                                    {u"data", ns::Id(ns::Data::fromString(std::string(note)))}})};

    DXENMLUtility utility{ns::String(folder)};
    ns::ErrorPtr error;
    auto html = utility.htmlFromENML_withResources(ns::String::fromUTF8(note), resources, &error);
    if (!html && !error) std::abort();  // a failure always says why
    return 0;
}
