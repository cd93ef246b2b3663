// Fuzz target: the RTF reader behind the facade, on arbitrary bytes.
#include "Formats/Extraction/TextParser.hpp"
#include "fuzz/FuzzInputFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = fuzzing::writeInputFile("rtf", data, size);
    formats::TextParser parser;
    parser.isRTFFile(ns::String(path));
    (void)parser.getPlainTextOfRTFFile(ns::String(path));
    return 0;
}
