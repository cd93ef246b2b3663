// The share menu's EPUB export run on a file's text: the text loaded into a
// headless editor view as its page would load it, and the book made by the
// export with the stored metadata.
#pragma once

#include "Formats/EPUB/VLNExportMetaData.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"

#include <optional>
#include <string>

namespace velmora {

// The stored book metadata as the app reads it: the dictionary has told the
// record its languages (a stored display name resolves through them first).
VLNExportMetaDataPtr storedBookMetaData();

// The book's bytes; nil after a failure with *error set ("missing book
// metadata: title, language" names the missing mandatory fields). A title
// that is not empty replaces the stored one for this book only.
std::optional<ns::Data> exportEpubOfConvertedFile(const VLNTextConverter& converter, const std::string& title,
                                                  std::string* error);

}  // namespace velmora
