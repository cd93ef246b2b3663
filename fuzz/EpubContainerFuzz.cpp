// Feeds arbitrary bytes to the EPUB reader as a book file: opened in full
// and for viewing, its styled text taken. Nothing may crash, every chapter
// file must lie inside the unpacked folder, and the folder is removed after.
#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Formats/EPUB/VLNEpub.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = [] {
        ns::UserDefaults::standardUserDefaults()->registerDefaults(
            {{VLN_Settings_FontFace, ns::String(u"HelveticaNeue")}, {VLN_Settings_FontSize, ns::Integer(12)}});
        return true;
    }();
    (void)prepared;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("velmora-epub-fuzz-" + std::to_string(getpid()) + ".epub")).string();
    if (!ns::Data(data, size).writeToFile_options_error(ns::String(path), 0, nullptr)) return 0;
    for (bool viewOnly : {false, true}) {
        VLNEpub book;
        const bool loaded = book.loadFromFile_andViewOnly(ns::String(path), viewOnly);
        const std::string folder = book.pLocationFolder().UTF8String() + "/";
        for (const auto& chapter : book.itemWithType(VLNEpubItemTypeChapter)) {
            if (chapter->pFilename().UTF8String().rfind(folder, 0) != 0) std::abort();
        }
        if (loaded && !viewOnly) (void)book.attributedString();
        std::error_code ignored;
        std::filesystem::remove_all(book.pLocationFolder().UTF8String(), ignored);
    }
    std::filesystem::remove(path);
    return 0;
}
