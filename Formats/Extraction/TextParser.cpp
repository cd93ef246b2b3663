// The extraction facade over the DOC, DOCX and ODT extractors.
#include "Formats/Extraction/TextParser.hpp"

#include "Formats/Extraction/CompoundFile.hpp"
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

// Runs one extractor; none (and a log line) when it fails, with the reason
// when the extractor gives one. For a PDF whose text objects gave no text,
// `unreadable` is set.
std::optional<ns::String> runExtractor(int format, const ns::String& path, std::string* reason = nullptr,
                                       bool* unreadable = nullptr) {
    PdfTextReport report;
    std::string fileSystemPath = path.UTF8String();
    std::optional<ns::String> text;
    try {
        switch (format) {
        case cTextFormatDOC: text = stringOfUnits(wordDocExtractUnits(fileSystemPath.c_str())); break;
        case cTextFormatDOCX: text = decodeUtf8(docxExtractText(fileSystemPath.c_str(), reason)); break;
        case cTextFormatODT: text = decodeUtf8(odtExtractText(fileSystemPath.c_str(), reason)); break;
        case cTextFormatRTF: text = rtf().parsingText(fileSystemPath.c_str()); break;
        case cTextFormatPDF: text = pdfExtractText(path, &report); break;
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
    if (text && static_cast<std::size_t>(text->length()) > cDocumentTextLimit) {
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

// PDF and RTF files are known by how they begin.
int otherTextFormat(const ns::String& path) {
    std::FILE* file = std::fopen(path.UTF8String().c_str(), "rb");
    if (!file) return cTextFormatOther;
    char head[5] = {};
    std::size_t read = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (read == 5 && std::memcmp(head, "%PDF-", 5) == 0) return cTextFormatPDF;
    return rtf().isRtf(path.UTF8String().c_str()) ? cTextFormatRTF : cTextFormatOther;
}

}  // namespace

int TextParser::getTextFormatOfFile(const ns::String& path) const {
    if (isDocFile(path)) return cTextFormatDOC;
    if (isDocXFile(path)) return cTextFormatDOCX;
    if (isODTFile(path)) return cTextFormatODT;
    return cTextFormatOther;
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
    return runExtractor(cTextFormatDOC, path).value_or(ns::String());
}

ns::String TextParser::getPlainTextOfDOCXFile(const ns::String& path) const {
    return runExtractor(cTextFormatDOCX, path).value_or(ns::String());
}

ns::String TextParser::getPlainTextOfODTFile(const ns::String& path) const {
    return runExtractor(cTextFormatODT, path).value_or(ns::String());
}

std::optional<ns::String> TextParser::getPlainTextOfRTFFile(const ns::String& path) const {
    return runExtractor(cTextFormatRTF, path);
}

std::optional<ns::String> TextParser::getPlainTextOfPDFFile(const ns::String& path) const {
    return runExtractor(cTextFormatPDF, path);
}

TextExtraction TextParser::extractTextOfFile(const ns::String& path) const {
    TextExtraction result;
    result.format = getTextFormatOfFile(path);
    if (result.format == cTextFormatOther) {
        result.format = withoutAllocationFailure(path, int(cTextFormatOther), [&] { return otherTextFormat(path); });
    }
    if (result.format == cTextFormatOther) {
        result.error = ns::Error::errorWithDomain_code_message(
            cTextParserErrorDomain, cTextParserErrorUnknownFormat,
            ns::String::stringWithFormat("%@ is missing, unreadable or not a DOC, DOCX, ODT, RTF or PDF file", path));
        return result;
    }
    std::string reason;
    bool unreadable = false;
    auto text = runExtractor(result.format, path, &reason, &unreadable);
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
