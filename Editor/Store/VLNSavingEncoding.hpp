// The encoding a document's text is saved in when the file's own encoding
// cannot hold every character: saving never drops characters silently.
#pragma once

#include "Platform/Foundation/Text/StringEncoding.hpp"

#include <memory>

class VLNDocument;

namespace VLNSavingEncoding {

// The chosen encoding when it holds every character of the text; else UTF-8,
// which becomes the remote document's remembered encoding, with a log line.
ns::StringEncoding encodingForText_chosen_document(const ns::String& text, ns::StringEncoding chosen,
                                                   const std::shared_ptr<VLNDocument>& document);

}  // namespace VLNSavingEncoding
