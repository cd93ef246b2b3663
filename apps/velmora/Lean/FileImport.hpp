// A file read as the app's import reads it, for the conversion commands:
// the converter after the import settled, the input's format, and the
// import record's message when the import failed.
#pragma once

#include "Formats/Converters/VLNTextConverter.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct ImportedFile {
    VLNTextConverterObjectPtr converter;  // nil when `text` holds the text alone
    std::optional<ns::String> text;
    std::string format;  // doc, docx, odt, pdf, html, rtf, enml, epub, markup, text
    std::vector<std::string> warnings;
    // The import record's one-line message when the import failed: the
    // reader's reason (a limit) or the failure alert's "Title: message".
    std::string failure;
};

// Imports the bytes of the file at `path` through the converter's import,
// which keeps them without a copy
// (the EPUB questions stay unanswered, which leaves everything as it was);
// the warnings include the import record's (lossy styles or content).
// PDF and ODT files, which the app only previews, take the extraction
// facade's plain text with a warning. Waits on the main run loop.
// With `textAlone`, an HTML or RTF file whose characters the import makes
// the same without their styles (VLNImportedTextWithoutStyles)
// is read so, into `text`, and no converter is made.
ImportedFile importFile(std::shared_ptr<const ns::Data> bytes, const std::string& path, bool textAlone = false);

}  // namespace velmora
