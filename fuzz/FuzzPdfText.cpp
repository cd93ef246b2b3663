// Fuzz target: the PDF text reader, on arbitrary bytes and on each input
// taken as one inflated content stream.
#include "Formats/Extraction/PdfText.hpp"
#include "Formats/Extraction/ReadBudget.hpp"
#include "fuzz/FuzzInputFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = fuzzing::writeInputFile("pdf", data, size);
    try {
        (void)formats::pdfExtractText(ns::String(path));
    } catch (const formats::ReadBudgetExceeded&) {
        // a document past its budget is refused: the expected end of a hostile input
    }
    std::u16string output;
    formats::pdfProcessContentStream(output, data, size);
    return 0;
}
