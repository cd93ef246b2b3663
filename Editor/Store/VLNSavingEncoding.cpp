// The saving encoding's fallback to UTF-8.
#include "Editor/Store/VLNSavingEncoding.hpp"

#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Values/Log.hpp"

ns::StringEncoding VLNSavingEncoding::encodingForText_chosen_document(const ns::String& text, ns::StringEncoding chosen,
                                                                     const std::shared_ptr<VLNDocument>& document) {
    // With ASCII chosen, "cafe" stays ASCII while "café" falls through to UTF-8.
    if (text.canBeConvertedToEncoding(chosen)) return chosen;
    ns::Log("The text has characters that %@ cannot hold; it is saved as UTF-8 instead.", ns::localizedNameOfStringEncoding(chosen));
    auto remote = document ? document->pRemoteDocument() : nullptr;
    // Keeps the remembered encoding in step with the one returned. Without a document or remote
    // document the text still goes out as UTF-8, but nothing is remembered.
    if (remote) remote->setPEncoding(ns::UTF8StringEncoding);
    return ns::UTF8StringEncoding;
}
