// The one table that decides a file's format from its name and its bytes,
// for every reader and command: extraction, the import, conversions, the
// markup cleaner and the preview. A new format is added here.
//
// The bytes are read once by the caller and handed in; formats with a
// container (compound file, zip) are told apart by one look into its
// directory, in memory. The text formats are decided on the bytes decoded
// with encoding detection, and the decoded text travels with the answer so
// that no reader decodes it again.
//
// Example:
//   auto bytes = ns::Data::dataWithContentsOfFile_error(path, nullptr);
//   formats::DocumentFormatDecision decision = formats::decideDocumentFormat(path, *bytes);
//   if (decision.format == formats::DocumentFormat::DOCX) …
#pragma once

#include "Formats/Extraction/FileBytes.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>

namespace formats {

enum class DocumentFormat {
    Text,        // plain text in any encoding the detection knows
    Markup,      // text that ends with the in-house markup's tag
    HTML,        // text that mentions "<html"
    RTF,         // text that begins "{\rtf"
    ENML,        // a note of the note service
    EPUB,        // a zip holding a book's container, or a file named as a book
    DOC,         // a compound file (Word 97-2003)
    DOCX,        // a zip holding a word-processing package
    ODT,         // a zip holding an OpenDocument text
    PDF,         // bytes that begin "%PDF-"
    Zip,         // any other zip archive
    Unreadable,  // bytes that decode as no text
};

// The format's name as the commands print it: "text", "markup", "html",
// "rtf", "enml", "epub", "doc", "docx", "odt", "pdf", "zip", "unreadable".
const char* documentFormatName(DocumentFormat format);

// What the table decided, and what it worked out on the way.
struct DocumentFormatDecision {
    DocumentFormat format = DocumentFormat::Text;
    // The bytes decoded with encoding detection, for the text formats (and
    // nil for the others, which it does not decode); the encoding found and
    // the decoder's error, if it reported one.
    std::optional<ns::String> text;
    ns::StringEncoding encoding = ns::UTF8StringEncoding;
    ns::ErrorPtr decodingError;
};

// How far the table reads: the text rows need the bytes decoded, which costs
// time and memory in proportion to the file; a caller that only tells the
// containers and PDF apart from the rest (the preview page, whose files are
// often pictures and films) stops before them.
enum class DocumentFormatRows {
    All,
    WithoutText,  // no row holds before the text rows: Text, nothing decoded
};

// Decides the format of the bytes of a file called `name` (a path or a file
// name; only its extension is read). In this order, the first row that holds
// wins: a compound file is DOC; a zip is DOCX, ODT or EPUB by the entries its
// directory holds (in that order), else EPUB when named as a book, else Zip;
// "%PDF-" is PDF; a name ending in
// "epub" is EPUB; then the decoded text: a zip's signature read as text is
// looked into as above, then HTML, RTF, note markup, the markup's tag, plain
// text; bytes that decode to nothing are Unreadable.
DocumentFormatDecision decideDocumentFormat(const ns::String& name, const ns::Data& bytes,
                                            DocumentFormatRows rows = DocumentFormatRows::All);

// The same over bytes held elsewhere (copied once for the text decoder only
// when the bytes are no container).
DocumentFormatDecision decideDocumentFormat(const ns::String& name, ByteView bytes, DocumentFormatRows rows = DocumentFormatRows::All);

// The bytes of a Data, as the readers take them.
inline ByteView byteViewOf(const ns::Data& data) { return ByteView(data.bytes(), static_cast<std::size_t>(data.length())); }

}  // namespace formats
