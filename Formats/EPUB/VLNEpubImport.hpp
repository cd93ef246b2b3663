// The import pipeline's reader of EPUB books: the book opened in full, its
// styled text, metadata record and cover, and its unpacked folder removed
// again before the answer.
#pragma once

#include "Formats/Converters/VLNTextConverter.hpp"
#include "Formats/Extraction/FileBytes.hpp"

#include <optional>

// Nil when the book does not open or has no chapters; a result without text
// whose failure names the limit when the book is past a limit of its budget.
// `failure` (may be null) gets the last error the book handled.
std::optional<VLNEpubImport> VLNEpubImportBookAtPath(const ns::String& path, ns::ErrorPtr* failure = nullptr);
// The same from the book's bytes, already read; `name` names it in the log.
std::optional<VLNEpubImport> VLNEpubImportBookFromBytes(formats::ByteView bytes, const ns::String& name,
                                                        ns::ErrorPtr* failure = nullptr);
