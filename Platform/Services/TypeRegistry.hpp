// The type registry: file extensions, uniform type identifiers and MIME
// types, as one fixed table of the types the app meets (text, markup, HTML,
// RTF, PDF, EPUB, pictures, office files). Lookups ignore case. What the
// table does not know is plain data: "public.data" and
// "application/octet-stream".
//
// Example:
//   svc::TypeRegistry::preferredIdentifierForExtension(u"epub");  // "org.idpf.epub-container"
//   svc::TypeRegistry::mimeTypeForExtension(u"PDF");              // "application/pdf"
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>

namespace svc {

inline const ns::String TypeRegistryUnknownIdentifier = u"public.data";
inline const ns::String TypeRegistryUnknownMIMEType = u"application/octet-stream";

class TypeRegistry {
public:
    // The identifier the platform prefers for the extension; nil when unknown.
    static std::optional<ns::String> preferredIdentifierForExtension(const ns::String& extension);
    // The MIME type of an identifier; nil when unknown or the type has none.
    static std::optional<ns::String> mimeTypeForIdentifier(const ns::String& identifier);
    // The MIME type of an extension's preferred identifier; nil when unknown.
    static std::optional<ns::String> mimeTypeForExtension(const ns::String& extension);
    // The preferred extension of an identifier; nil when unknown.
    static std::optional<ns::String> preferredExtensionForIdentifier(const ns::String& identifier);
};

}  // namespace svc
