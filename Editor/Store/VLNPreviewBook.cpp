/*
 * Keeps two process-wide callbacks, one that opens a book and one that makes an empty page, and
 * forwards calls to them. Until they are registered, opening a book gives null with an error and
 * the empty page is nullopt.
 */
#include "Editor/Store/VLNPreviewBook.hpp"

namespace VLNPreviewBookReading {

namespace {

Reader& reader() {
    static Reader shared;
    return shared;
}

EmptyPageWriter& emptyPageWriter() {
    static EmptyPageWriter shared;
    return shared;
}

}  // namespace

void registerReader(Reader bookReader, EmptyPageWriter emptyPage) {
    reader() = std::move(bookReader);
    emptyPageWriter() = std::move(emptyPage);
}

bool hasReader() { return static_cast<bool>(reader()); }

VLNPreviewBookPtr ePubWithFile(const ns::String& path, ns::ErrorPtr* error) {
    if (!reader()) {
        if (error) *error = ns::Error::errorWithDomain_code_message(u"VLNEpubErrorDomain", 1, u"No book reader is registered");
        return nullptr;
    }
    return reader()(path, error);
}

std::optional<ns::String> emptyPageHTML() {
    if (!emptyPageWriter()) return std::nullopt;
    return emptyPageWriter()();
}

}  // namespace VLNPreviewBookReading
