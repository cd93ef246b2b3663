/*
 * Answers questions between file extensions, type identifiers and MIME types by scanning one
 * constant table from top to bottom. One scan matches extensions and another matches identifiers;
 * the extension-to-MIME lookup chains the two. The first match wins, so row order is part of the
 * result. Only the query is lowercased, so the table's own text has to stay in lower case to be
 * found. A miss comes back as nullopt: the fallback names declared in the header are not filled in
 * here, which leaves that choice to the caller.
 */
#include "Platform/Services/TypeRegistry.hpp"

#include <array>

namespace svc {

namespace {

// Unused extension slots are null. Slot 0 has to be filled first, since it alone is read as the
// preferred extension. A row with three null slots can be reached by identifier only. The MIME
// text is read without a null check, so a row without one holds an empty literal.
struct TypeRow {
    const char16_t* identifier;
    const char16_t* mimeType;  // empty: the type has none
    std::array<const char16_t*, 3> extensions;  // the first is the preferred one
};

// The types the app reads, writes and hands over. Identifiers match those
// the pasteboard uses for text, HTML and RTF.
constexpr std::array<TypeRow, 24> kTypes{{
    {u"public.plain-text", u"text/plain", {u"txt", u"text", nullptr}},
    {u"public.utf8-plain-text", u"text/plain", {nullptr, nullptr, nullptr}},
    {u"public.text", u"", {nullptr, nullptr, nullptr}},
    {u"public.html", u"text/html", {u"html", u"htm", nullptr}},
    {u"public.rtf", u"text/rtf", {u"rtf", nullptr, nullptr}},
    {u"com.apple.rtfd", u"", {u"rtfd", nullptr, nullptr}},
    {u"com.adobe.pdf", u"application/pdf", {u"pdf", nullptr, nullptr}},
    {u"org.idpf.epub-container", u"application/epub+zip", {u"epub", nullptr, nullptr}},
    {u"net.daringfireball.markdown", u"text/markdown", {u"md", u"markdown", nullptr}},
    {u"public.xml", u"application/xml", {u"xml", nullptr, nullptr}},
    {u"public.comma-separated-values-text", u"text/csv", {u"csv", nullptr, nullptr}},
    {u"public.png", u"image/png", {u"png", nullptr, nullptr}},
    {u"public.jpeg", u"image/jpeg", {u"jpg", u"jpeg", nullptr}},
    {u"com.compuserve.gif", u"image/gif", {u"gif", nullptr, nullptr}},
    {u"com.microsoft.bmp", u"image/bmp", {u"bmp", nullptr, nullptr}},
    {u"public.tiff", u"image/tiff", {u"tiff", u"tif", nullptr}},
    {u"public.heic", u"image/heic", {u"heic", nullptr, nullptr}},
    {u"com.microsoft.word.doc", u"application/msword", {u"doc", nullptr, nullptr}},
    {u"org.openxmlformats.wordprocessingml.document", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
     {u"docx", nullptr, nullptr}},
    {u"org.oasis-open.opendocument.text", u"application/vnd.oasis.opendocument.text", {u"odt", nullptr, nullptr}},
    {u"com.microsoft.excel.xls", u"application/vnd.ms-excel", {u"xls", nullptr, nullptr}},
    {u"org.openxmlformats.spreadsheetml.sheet", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
     {u"xlsx", nullptr, nullptr}},
    {u"com.microsoft.powerpoint.ppt", u"application/vnd.ms-powerpoint", {u"ppt", nullptr, nullptr}},
    {u"org.openxmlformats.presentationml.presentation",
     u"application/vnd.openxmlformats-officedocument.presentationml.presentation", {u"pptx", nullptr, nullptr}},
}};

// The returned pointer refers to the constant table, so it stays valid for the whole run and
// nobody owns it.
const TypeRow* rowForIdentifier(const ns::String& identifier) {
    const ns::String wanted = identifier.lowercaseString();
    for (const auto& row : kTypes)
        if (ns::String(row.identifier) == wanted) return &row;
    return nullptr;
}

}  // namespace

std::optional<ns::String> TypeRegistry::preferredIdentifierForExtension(const ns::String& extension) {
    const ns::String wanted = extension.lowercaseString();
    // A file name without an extension ends here, before the table is walked.
    if (wanted.isEmpty()) return std::nullopt;
    // Every filled slot counts as a match, not just the preferred one: "jpg" and "JPEG" both give
    // "public.jpeg". An extension listed in two rows would resolve to the upper one.
    for (const auto& row : kTypes)
        for (const char16_t* candidate : row.extensions)
            if (candidate && ns::String(candidate) == wanted) return ns::String(row.identifier);
    return std::nullopt;
}

std::optional<ns::String> TypeRegistry::mimeTypeForIdentifier(const ns::String& identifier) {
    const TypeRow* row = rowForIdentifier(identifier);
    // Two cases share this answer: an identifier not in the table, and one such as "public.text"
    // whose row has an empty MIME type.
    if (!row || ns::String(row->mimeType).isEmpty()) return std::nullopt;
    return ns::String(row->mimeType);
}

std::optional<ns::String> TypeRegistry::mimeTypeForExtension(const ns::String& extension) {
    auto identifier = preferredIdentifierForExtension(extension);
    // "htm" leads to "public.html" and then to "text/html". "rtfd" does find its identifier, but
    // that row has no MIME type, so the result is still nullopt.
    return identifier ? mimeTypeForIdentifier(*identifier) : std::nullopt;
}

std::optional<ns::String> TypeRegistry::preferredExtensionForIdentifier(const ns::String& identifier) {
    const TypeRow* row = rowForIdentifier(identifier);
    // Going from an extension to its identifier and back may change the spelling: "jpeg" gives
    // "public.jpeg", which gives "jpg".
    if (!row || !row->extensions[0]) return std::nullopt;
    return ns::String(row->extensions[0]);
}

}  // namespace svc
