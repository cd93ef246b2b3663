// What one import gives back, whatever the format: the format it read, the
// encoding, the styled text, what was lost on the way, and for a failure an
// error code with a one-line message. The command-line host prints the
// message; the page layer shows the failure's alert (its title and message
// keys are part of the record, so the alert's texts stay those of the app).
#pragma once

#include "Formats/Extraction/DocumentFormat.hpp"
#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <vector>

// Why an import failed; 0 when it did not.
enum class VLNImportError {
    None = 0,
    NotText,          // the bytes decode as no text
    HTMLUnreadable,   // the HTML reader gave nothing
    RTFUnreadable,    // the RTF reader gave nothing
    BookUnreadable,   // the book does not open or holds no text
    BookPastLimit,    // the book is past a limit of its budget
    DOCUnreadable,    // no text could be extracted from the DOC file
    DOCXUnreadable,   // no text could be extracted from the DOCX file
    NotWordDocument,  // named as a word-processor file, but an archive of something else
    Archive,          // an archive that is no document
};

struct VLNImportResult {
    formats::DocumentFormat format = formats::DocumentFormat::Text;
    std::optional<ns::StringEncoding> encoding;
    ns::AttributedStringPtr text;
    // What the import lost: "lossy style: …", "lossy content: …", "unread parts: …".
    std::vector<ns::String> warnings;
    VLNImportError error = VLNImportError::None;
    // One line: why the import failed (the reader's own reason, such as a
    // limit, when it gave one; else the alert's title and message).
    ns::String message;
    // The failure's alert as the page layer shows it: the title key and the
    // message text (already localised, or the reader's reason).
    ns::String alertTitleKey;
    ns::String alertMessage;

    bool failed() const { return error != VLNImportError::None; }
};
