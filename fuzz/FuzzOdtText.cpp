// Fuzz target: the ODT text extractor behind the facade, on arbitrary bytes.
#include "Formats/Extraction/TextParser.hpp"
#include "fuzz/FuzzInputFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = fuzzing::writeInputFile("odt", data, size);
    formats::TextParser parser;
    parser.getTextFormatOfFile(ns::String(path));
    (void)parser.getPlainTextOfODTFile(ns::String(path));
    return 0;
}
