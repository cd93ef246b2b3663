// Fuzz target: the ODT text extractor. A zip input goes through the facade
// (archive, content part, XML reader); every input is also read as a content
// part itself, so the XML reader is reached without a valid archive.
#include "Formats/Extraction/OdtContentText.hpp"
#include "Formats/Extraction/TextParser.hpp"
#include "fuzz/FuzzInputFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = fuzzing::writeInputFile("odt", data, size);
    formats::TextParser parser;
    parser.getTextFormatOfFile(ns::String(path));
    (void)parser.getPlainTextOfODTFile(ns::String(path));
    std::string failure;
    (void)formats::odtContentText(data, size, &failure);
    return 0;
}
