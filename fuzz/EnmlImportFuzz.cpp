// Feeds arbitrary bytes, read as UTF-8, to the note-markup import. Nothing
// may crash; a note that imports must export again, and the exported note
// must import again.
#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Formats/Converters/VLNEvernote.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Registered settings are never written, so no settings file is touched.
    static const bool registered = [] {
        ns::UserDefaults::standardUserDefaults()->registerDefaults(
            {{VLN_Settings_FontFace, ns::String(u"HelveticaNeue")}, {VLN_Settings_FontSize, ns::Integer(18)}});
        return true;
    }();
    (void)registered;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    VLNEvernote converter;
    converter.setPRaw(ns::MutableString(ns::String::fromUTF8(bytes)));
    auto text = converter.convertFromENML2();
    if (!text) return 0;
    auto enml = converter.convertFromAttributed(text);
    if (!enml) std::abort();
    VLNEvernote again;
    again.setPRaw(ns::MutableString(*enml));
    if (!again.convertFromENML2()) std::abort();
    return 0;
}
