// Feeds arbitrary bytes through the reading of the note service's OAuth
// answers. Nothing may crash; an answer read without an error keeps names
// and values no longer than the answer itself.
#include "Dockra/Services/Evernote/DXEvernoteOAuth.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto form = DXEvernoteOAuth::parseForm(bytes)) {
        for (const auto& [name, value] : *form) {
            if (name.size() + value.size() > bytes.size()) std::abort();
        }
    }
    if (auto decoded = DXEvernoteOAuth::percentDecoded(bytes.substr(0, 256)); decoded && decoded->size() > 256) std::abort();
    return 0;
}
