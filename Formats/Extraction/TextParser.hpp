// The one entry to the text extractors: format tests and the plain text of
// DOC, DOCX, ODT, RTF and PDF files. Stateless; create one for each use.
#pragma once

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>

namespace formats {

struct DocumentFormatDecision;

// Answers of getTextFormatOfFile.
inline constexpr int cTextFormatOther = 0;
inline constexpr int cTextFormatDOC = 1;
inline constexpr int cTextFormatDOCX = 2;
inline constexpr int cTextFormatODT = 3;
// Formats that extractTextOfFile recognises beyond the three above.
inline constexpr int cTextFormatRTF = 4;
inline constexpr int cTextFormatPDF = 5;

inline const ns::String cTextParserErrorDomain = u"TextParserErrorDomain";
// Error codes of extractTextOfFile.
inline constexpr ns::Integer cTextParserErrorUnknownFormat = 1;  // missing, unreadable or not a known format
inline constexpr ns::Integer cTextParserErrorNoText = 2;         // the extractor could not read the file

// What extractTextOfFile found: the format, the text, and either an error
// (the text is then empty) or a warning for a readable file without text,
// or for a PDF whose text objects gave none ("the PDF's text could not be
// read"; the text is then empty).
struct TextExtraction {
    int format = cTextFormatOther;
    ns::String text;
    ns::ErrorPtr error;
    std::optional<ns::String> warning;
};

class TextParser : public ns::Object {
public:
    // 1 DOC, else 2 DOCX, else 3 ODT, else 0, as the format table decides
    // (DocumentFormat.hpp). A missing file is 0.
    int getTextFormatOfFile(const ns::String& path) const;
    int isDocFile(const ns::String& path) const;
    int isDocXFile(const ns::String& path) const;
    int isODTFile(const ns::String& path) const;
    // 1 when the file holds "\rtf" anywhere but as its last four bytes.
    int isRTFFile(const ns::String& path) const;

    // The plain text; the empty string (never nil) when the file cannot be
    // read, with a log line saying so.
    ns::String getPlainTextOfDOCFile(const ns::String& path) const;
    ns::String getPlainTextOfDOCXFile(const ns::String& path) const;
    ns::String getPlainTextOfODTFile(const ns::String& path) const;
    // The empty string for an unreadable or empty file; nil for a malformed
    // one.
    std::optional<ns::String> getPlainTextOfRTFFile(const ns::String& path) const;
    // The string operands of the text objects; the empty string when the
    // file cannot be read or holds none.
    std::optional<ns::String> getPlainTextOfPDFFile(const ns::String& path) const;

    // The text of bytes already read, by the extractor of `format` (one of
    // the cTextFormat numbers); nil when it cannot be read, with a log line
    // naming `name`.
    std::optional<ns::String> getPlainTextOfBytes(const ns::Data& bytes, int format, const ns::String& name) const;

    // Reads the file once, lets the format table decide (DOC, DOCX, ODT, PDF
    // or RTF; anything else is an unknown format) and runs the format's
    // extractor, keeping failure apart from a document without text (for
    // callers that report to a person).
    TextExtraction extractTextOfFile(const ns::String& path) const;
    // The same for bytes already read; `name` gives the extension the table
    // reads and names the file in messages. A decision the caller already has
    // is taken instead of deciding again.
    TextExtraction extractTextOfBytes(const ns::Data& bytes, const ns::String& name,
                                      const DocumentFormatDecision* decided = nullptr) const;

    ns::String className() const override { return u"TextParser"; }
};

}  // namespace formats
