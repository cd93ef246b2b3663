// Fuzz target: the DOCX text extractor behind the facade, on arbitrary bytes.
#include "Formats/Extraction/TextParser.hpp"
#include "fuzz/FuzzInputFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = fuzzing::writeInputFile("docx", data, size);
    formats::TextParser parser;
    parser.getTextFormatOfFile(ns::String(path));
    (void)parser.getPlainTextOfDOCXFile(ns::String(path));
    return 0;
}
