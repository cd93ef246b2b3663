// The format table: container formats by one look into their directory, then
// the text formats on the decoded text.
#include "Formats/Extraction/DocumentFormat.hpp"

#include "Formats/Extraction/CompoundFile.hpp"
#include "Formats/Extraction/TextSignatures.hpp"
#include "Formats/Extraction/XmlPackageText.hpp"
#include "Formats/Extraction/ZipPart.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace formats {

namespace {

constexpr std::string_view kBookContainer = "META-INF/container.xml";

bool beginsWith(ByteView bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// DOCX, ODT, EPUB or Zip, from one walk of the archive's directory: every
// name any of the three packages needs is looked for at once.
DocumentFormat packageFormat(ByteView bytes) {
    std::array<std::string_view, std::size(cDocxPackageEntries) + std::size(cOdtPackageEntries) + 1> names{};
    auto end = std::copy(std::begin(cDocxPackageEntries), std::end(cDocxPackageEntries), names.begin());
    end = std::copy(std::begin(cOdtPackageEntries), std::end(cOdtPackageEntries), end);
    *end = kBookContainer;
    std::vector<bool> seen;
    try {
        seen = zipOpenableEntries(bytes, names);
    } catch (const std::bad_alloc&) {
        return DocumentFormat::Zip;
    }
    if (seen.size() != names.size()) return DocumentFormat::Zip;
    auto all = [&seen](std::size_t from, std::size_t count) {
        return std::all_of(seen.begin() + static_cast<std::ptrdiff_t>(from),
                           seen.begin() + static_cast<std::ptrdiff_t>(from + count), [](bool s) { return s; });
    };
    const std::size_t docx = std::size(cDocxPackageEntries), odt = std::size(cOdtPackageEntries);
    if (all(0, docx)) return DocumentFormat::DOCX;
    if (all(docx, odt)) return DocumentFormat::ODT;
    if (seen.back()) return DocumentFormat::EPUB;
    return DocumentFormat::Zip;
}

// The rows that need no decoding; nil when none holds.
bool namedAsBook(const ns::String& name) { return name.pathExtension().lowercaseString() == u"epub"; }

// An archive that is no package, named as a book, is a broken book.
DocumentFormat archiveFormat(const ns::String& name, ByteView bytes) {
    const DocumentFormat format = packageFormat(bytes);
    return format == DocumentFormat::Zip && namedAsBook(name) ? DocumentFormat::EPUB : format;
}

std::optional<DocumentFormat> binaryFormat(const ns::String& name, ByteView bytes) {
    if (hasCompoundFileHeader(bytes)) return DocumentFormat::DOC;
    if (beginsWith(bytes, "PK\x03\x04")) return archiveFormat(name, bytes);
    if (beginsWith(bytes, "%PDF-")) return DocumentFormat::PDF;
    // A file named as a book is read as one, and fails as one when it is none.
    if (namedAsBook(name)) return DocumentFormat::EPUB;
    return std::nullopt;
}

void decideOnText(DocumentFormatDecision& decision, const ns::String& name, const ns::Data& data, ByteView bytes) {
    ns::ErrorPtr error;
    auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&data, &decision.encoding, &error);
    decision.decodingError = error;
    if (!text || error) {
        decision.format = DocumentFormat::Unreadable;
        return;
    }
    // A zip's signature can also show after decoding (behind a byte-order
    // mark): the archive is looked into as one.
    if (textLooksLikeZip(*text)) decision.format = archiveFormat(name, bytes);
    else if (textLooksLikeHTML(*text)) decision.format = DocumentFormat::HTML;
    else if (textLooksLikeRTF(*text)) decision.format = DocumentFormat::RTF;
    else if (textLooksLikeENML(*text)) decision.format = DocumentFormat::ENML;
    else if (NSString_NYXAdditions::isZVMarkdownByTag(*text)) decision.format = DocumentFormat::Markup;
    else decision.format = DocumentFormat::Text;
    decision.text = std::move(*text);
}

}  // namespace

const char* documentFormatName(DocumentFormat format) {
    switch (format) {
    case DocumentFormat::Text: return "text";
    case DocumentFormat::Markup: return "markup";
    case DocumentFormat::HTML: return "html";
    case DocumentFormat::RTF: return "rtf";
    case DocumentFormat::ENML: return "enml";
    case DocumentFormat::EPUB: return "epub";
    case DocumentFormat::DOC: return "doc";
    case DocumentFormat::DOCX: return "docx";
    case DocumentFormat::ODT: return "odt";
    case DocumentFormat::PDF: return "pdf";
    case DocumentFormat::Zip: return "zip";
    case DocumentFormat::Unreadable: return "unreadable";
    }
    return "text";
}

DocumentFormatDecision decideDocumentFormat(const ns::String& name, const ns::Data& bytes, DocumentFormatRows rows) {
    DocumentFormatDecision decision;
    if (auto format = binaryFormat(name, byteViewOf(bytes))) {
        decision.format = *format;
        return decision;
    }
    if (rows == DocumentFormatRows::All) decideOnText(decision, name, bytes, byteViewOf(bytes));
    return decision;
}

DocumentFormatDecision decideDocumentFormat(const ns::String& name, ByteView bytes, DocumentFormatRows rows) {
    DocumentFormatDecision decision;
    if (auto format = binaryFormat(name, bytes)) {
        decision.format = *format;
        return decision;
    }
    if (rows == DocumentFormatRows::All) decideOnText(decision, name, ns::Data(bytes.data(), bytes.size()), bytes);
    return decision;
}

}  // namespace formats
