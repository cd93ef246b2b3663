// What the preview page asks of the formats layer to show an EPUB book: the
// book unpacked for viewing (its chapters' files in reading order, the
// unpacked folder and its unique name) and the empty page the styled-text
// writer makes, which the book page is built from. The formats layer
// registers its reader at start; tests register a fake book.
//
// Example (formats layer at start):
//   VLNPreviewBookReading::registerReader([](const ns::String& path, ns::ErrorPtr* error) { … });
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct VLNPreviewBook {
    // The folder the book was unpacked into (absolute) and its unique name.
    ns::String pLocationFolder;
    ns::String pUniqueTempFoldername;
    // The chapters' files in reading order, as the book names them (absolute
    // paths that are meant to lie inside pLocationFolder).
    std::vector<ns::String> pChapterFiles;
};

using VLNPreviewBookPtr = std::shared_ptr<VLNPreviewBook>;

namespace VLNPreviewBookReading {

// Opens the book at the path; nil with the error when it cannot be read.
using Reader = std::function<VLNPreviewBookPtr(const ns::String& path, ns::ErrorPtr* error)>;
// The page the styled-text writer makes for an empty text (HTML 4).
using EmptyPageWriter = std::function<std::optional<ns::String>()>;

// Null removes the registered one.
void registerReader(Reader reader, EmptyPageWriter emptyPage);
bool hasReader();
// Nil with an error when no reader is registered.
VLNPreviewBookPtr ePubWithFile(const ns::String& path, ns::ErrorPtr* error);
std::optional<ns::String> emptyPageHTML();

}  // namespace VLNPreviewBookReading
