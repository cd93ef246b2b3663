// The extraction facade over the DOC, DOCX and ODT extractors.
#include "Formats/Extraction/TextParser.hpp"

#include "Formats/Extraction/CompoundFile.hpp"
#include "Formats/Extraction/DocumentFormat.hpp"
#include "Formats/Extraction/FileBytes.hpp"
#include "Formats/Extraction/PdfText.hpp"
#include "Formats/Extraction/ReadBudget.hpp"
#include "Formats/Extraction/RtfTextReader.hpp"
#include "Formats/Extraction/WordDocText.hpp"
#include "Formats/Extraction/XmlPackageText.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <cstdio>
#include <cstring>

namespace formats {

namespace {

std::optional<ns::String> stringOfUnits(std::optional<std::u16string> units) {
    if (!units) return std::nullopt;
    return ns::String(std::move(*units));
}

std::optional<ns::String> decodeUtf8(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) return std::nullopt;
    return ns::String::fromUTF8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// Whether the text holds anything but blanks and line ends.
bool hasVisibleText(const ns::String& text) {
    return text.utf16().find_first_not_of(u" \t\r\n") != std::u16string::npos;
}

// Telling the format opens and reads the file too; an allocation failure
// there answers the fallback, with a log line.
template <class Result, class Work>
Result withoutAllocationFailure(const ns::String& path, Result fallback, Work work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        ns::Log("TextParser: out of memory while reading %@", path);
        return fallback;
    }
}

// Runs one extractor over the file's bytes; none (and a log line) when it
// fails, with the reason when the extractor gives one. For a PDF whose text
// objects gave no text, `unreadable` is set.
std::optional<ns::String> runExtractor(int format, ByteView bytes, const ns::String& path, std::string* reason = nullptr,
                                       bool* unreadable = nullptr) {
    PdfTextReport report;
    std::optional<ns::String> text;
    try {
        switch (format) {
        case cTextFormatDOC: text = stringOfUnits(wordDocExtractUnits(bytes)); break;
        case cTextFormatDOCX: text = stringOfUnits(docxExtractUnits(bytes, reason)); break;
        case cTextFormatODT: text = decodeUtf8(odtExtractText(bytes, reason)); break;
        case cTextFormatRTF: text = rtf().parsingText(bytes); break;
        case cTextFormatPDF: text = pdfExtractText(bytes, path, &report); break;
        default: break;
        }
    } catch (const ReadBudgetExceeded& exceeded) {
        text.reset();
        if (reason) *reason = exceeded.what();
    } catch (const std::bad_alloc&) {
        // The extractors let an allocation failure rise to here: a file too
        // large or too hostile for memory is a failed extraction, not a crash.
        text.reset();
        if (reason) *reason = "out of memory";
    }
    // A DOCX extraction is the package's XML: its text was charged as it was
    // read, and the text the import makes of it is charged when it is made.
    if (text && format != cTextFormatDOCX && static_cast<std::size_t>(text->length()) > cDocumentTextLimit) {
        // Whatever the reader: the conversions after it copy the text several times.
        text.reset();
        if (reason) *reason = textLimitText();
    }
    if (!text) ns::Log("TextParser: no text could be read from %@", path);
    if (text && format == cTextFormatPDF && report.textObjects > 0 && !hasVisibleText(*text)) {
        ns::Log("TextParser: the PDF's text could not be read from %@", path);
        if (unreadable) *unreadable = true;
    }
    return text;
}

// The file read once; an empty buffer when it cannot be read (the readers
// then find no text, as for an empty file). An allocation failure counts as
// unreadable.
std::vector<std::uint8_t> fileBytes(const ns::String& path) {
    try {
        return readWholeFile(path.UTF8String()).value_or(std::vector<std::uint8_t>());
    } catch (const std::bad_alloc&) {
        ns::Log("TextParser: out of memory while reading %@", path);
        return {};
    }
}

std::optional<ns::String> extractFromFile(int format, const ns::String& path) {
    const std::vector<std::uint8_t> bytes = fileBytes(path);
    return runExtractor(format, ByteView(bytes), path);
}

// The facade's numbers of the table's formats; the others are no formats
// the extractors read.
int textFormatOf(DocumentFormat format) {
    switch (format) {
    case DocumentFormat::DOC: return cTextFormatDOC;
    case DocumentFormat::DOCX: return cTextFormatDOCX;
    case DocumentFormat::ODT: return cTextFormatODT;
    case DocumentFormat::RTF: return cTextFormatRTF;
    case DocumentFormat::PDF: return cTextFormatPDF;
    default: return cTextFormatOther;
    }
}

}  // namespace

int TextParser::getTextFormatOfFile(const ns::String& path) const {
    const std::vector<std::uint8_t> bytes = fileBytes(path);
    const int format = textFormatOf(decideDocumentFormat(path, ByteView(bytes)).format);
    return format == cTextFormatDOC || format == cTextFormatDOCX || format == cTextFormatODT ? format : cTextFormatOther;
}

int TextParser::isDocFile(const ns::String& path) const {
    return withoutAllocationFailure(path, 0, [&] { return isCompoundDocFile(path.UTF8String().c_str()); });
}

int TextParser::isDocXFile(const ns::String& path) const {
    return withoutAllocationFailure(path, 0, [&] { return isDocxFile(path.UTF8String().c_str()); });
}

int TextParser::isODTFile(const ns::String& path) const {
    return withoutAllocationFailure(path, 0, [&] { return isOdtFile(path.UTF8String().c_str()); });
}

int TextParser::isRTFFile(const ns::String& path) const {
    return withoutAllocationFailure(path, 0, [&] {
        auto data = rtf::readFile_size(path.UTF8String().c_str());
        if (!data) return 0;
        return rtf::findText_size_textToFind_textSize_start(data->data(), static_cast<std::int64_t>(data->size()),
                                                            "\\rtf", 4, 0) >= 0
                   ? 1
                   : 0;
    });
}

ns::String TextParser::getPlainTextOfDOCFile(const ns::String& path) const {
    return extractFromFile(cTextFormatDOC, path).value_or(ns::String());
}

ns::String TextParser::getPlainTextOfDOCXFile(const ns::String& path) const {
    return extractFromFile(cTextFormatDOCX, path).value_or(ns::String());
}

ns::String TextParser::getPlainTextOfODTFile(const ns::String& path) const {
    return extractFromFile(cTextFormatODT, path).value_or(ns::String());
}

std::optional<ns::String> TextParser::getPlainTextOfRTFFile(const ns::String& path) const {
    return extractFromFile(cTextFormatRTF, path);
}

std::optional<ns::String> TextParser::getPlainTextOfPDFFile(const ns::String& path) const {
    return extractFromFile(cTextFormatPDF, path);
}

std::optional<ns::String> TextParser::getPlainTextOfBytes(const ns::Data& bytes, int format, const ns::String& name) const {
    return runExtractor(format, byteViewOf(bytes), name);
}

TextExtraction TextParser::extractTextOfFile(const ns::String& path) const {
    // Moved, not copied: the bytes are read once and handed on.
    return extractTextOfBytes(ns::Data(fileBytes(path)), path);
}

TextExtraction TextParser::extractTextOfBytes(const ns::Data& bytes, const ns::String& name,
                                              const DocumentFormatDecision* decided) const {
    TextExtraction result;
    const ns::String& path = name;
    DocumentFormat format = decided ? decided->format : DocumentFormat::Unreadable;
    if (!decided) {
        try {
            format = decideDocumentFormat(name, bytes).format;
        } catch (const std::bad_alloc&) {
            ns::Log("TextParser: out of memory while reading %@", path);
        }
    }
    result.format = textFormatOf(format);
    if (result.format == cTextFormatOther) {
        result.error = ns::Error::errorWithDomain_code_message(
            cTextParserErrorDomain, cTextParserErrorUnknownFormat,
            ns::String::stringWithFormat("%@ is missing, unreadable or not a DOC, DOCX, ODT, RTF or PDF file", path));
        return result;
    }
    std::string reason;
    bool unreadable = false;
    auto text = runExtractor(result.format, byteViewOf(bytes), path, &reason, &unreadable);
    if (!text) {
        ns::String message = ns::String::stringWithFormat("no text could be read from %@", path);
        if (!reason.empty()) message = ns::String::stringWithFormat("%@: %s", message, reason.c_str());
        result.error = ns::Error::errorWithDomain_code_message(cTextParserErrorDomain, cTextParserErrorNoText, message);
        return result;
    }
    if (unreadable) {
        // Line ends alone are no text: the fonts' codes could not be mapped.
        result.warning = ns::String("the PDF's text could not be read");
        return result;
    }
    // A PDF's line ends alone are no text either.
    if (result.format != cTextFormatPDF || hasVisibleText(*text)) result.text = std::move(*text);
    if (result.text.length() == 0) result.warning = ns::String("the document holds no text");
    return result;
}

}  // namespace formats
