// Feeds arbitrary bytes to the package parser as the package document of a
// book whose folder holds one chapter. Nothing may crash, and every chapter
// or picture it adds must be a file inside that folder.
#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Formats/EPUB/VLNEpub.hpp"
#include "Formats/EPUB/VLNEpubXMLParser.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        ns::UserDefaults::standardUserDefaults()->registerDefaults(
            {{VLN_Settings_FontFace, ns::String(u"HelveticaNeue")}, {VLN_Settings_FontSize, ns::Integer(12)}});
        const auto path = std::filesystem::temp_directory_path() / ("velmora-opf-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path / "OEBPS");
        std::ofstream(path / "OEBPS" / "one.xhtml") << "<html><head><title>One</title></head><body><p>x</p></body></html>";
        return path.string();
    }();
    VLNEpub book;
    book.addItemWithID_andContent_andType(u"book", ns::String(std::string_view(reinterpret_cast<const char*>(data), size)),
                                          VLNEpubItemTypeOPF);
    VLNEpubXMLParser parser(book);
    parser.setPOPFPath(ns::String(folder + "/OEBPS"));
    parser.setPBookFolder(ns::String(folder));
    parser.parse();
    for (const auto& item : book.pItems()) {
        if (item->pType() != VLNEpubItemTypeChapter && item->pType() != VLNEpubItemTypeImage) continue;
        if (item->pFilename().UTF8String().rfind(folder + "/", 0) != 0) std::abort();
    }
    return 0;
}
