// Feeds arbitrary bytes through the import: written to a file whose
// extension follows the bytes (".docx" for a zip, ".doc" for a compound file,
// else ".doc" or ".txt" by the length, so plain text under a word-processor
// extension is tried too), imported, and the main loop turned until the
// import settled. Nothing may crash and the completion must come. No
// presenter is set: the import shows nothing and keeps its failure in its
// record.
#include "Formats/Converters/VLNTextConverter.hpp"
#include "fuzz/Import/ImportFuzzSetup.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::prepareImport();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string extension = size % 2 ? ".doc" : ".txt";
    if (bytes.substr(0, 2) == "PK") extension = ".docx";
    if (bytes.substr(0, 4) == "\xD0\xCF\x11\xE0") extension = ".doc";
    const std::string path =
        (std::filesystem::temp_directory_path() / ("velmora-import-fuzz-" + std::to_string(getpid()) + extension)).string();
    const ns::Data content(data, size);
    if (!content.writeToFile_options_error(ns::String(path), 0, nullptr)) return 0;

    auto converter = std::make_shared<VLNTextConverter>();
    bool settled = false;
    converter->setContent_forFileAtPath_withCompletion(content, ns::String(path),
                                                       [&settled](const VLNTextConverting::ConverterPtr&) { settled = true; });
    ns::RunLoop::main().runUntil([&settled] { return settled; }, 600);
    std::filesystem::remove(path);
    if (!settled) std::abort();
    const auto type = converter->pContentType();
    if (type == VLNContentTypeStyledText && !converter->getAttributedString()) std::abort();
    ns::RunLoop::main().reset();
    return 0;
}
