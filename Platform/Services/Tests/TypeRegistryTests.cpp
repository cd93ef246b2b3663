/*
 * Checks the look-ups between file extensions, type identifiers and MIME types, in both
 * directions. They need no sandbox or run loop, so plain gtest is enough.
 */
#include "Platform/Services/TypeRegistry.hpp"

#include <gtest/gtest.h>

namespace {

struct TypeCase {
    const char16_t* extension;
    const char16_t* identifier;  // nullptr: unknown
    const char16_t* mimeType;    // nullptr: none
};

// The upper-case rows show that case is ignored, and the last row that an empty extension is
// unknown.
constexpr TypeCase kCases[] = {
    {u"txt", u"public.plain-text", u"text/plain"},
    {u"HTML", u"public.html", u"text/html"},
    {u"htm", u"public.html", u"text/html"},
    {u"rtf", u"public.rtf", u"text/rtf"},
    {u"pdf", u"com.adobe.pdf", u"application/pdf"},
    {u"epub", u"org.idpf.epub-container", u"application/epub+zip"},
    {u"JPEG", u"public.jpeg", u"image/jpeg"},
    {u"docx", u"org.openxmlformats.wordprocessingml.document",
     u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {u"rtfd", u"com.apple.rtfd", nullptr},  // a package: no MIME type
    {u"xyz", nullptr, nullptr},
    {u"", nullptr, nullptr},
};

TEST(TypeRegistry, ExtensionsMapToIdentifiersAndMimeTypes) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(ns::String(c.extension).UTF8String());
        auto identifier = svc::TypeRegistry::preferredIdentifierForExtension(c.extension);
        // A nullptr in the row becomes nullopt, so an unknown extension has to give no value and
        // not an empty string.
        EXPECT_EQ(identifier, c.identifier ? std::optional<ns::String>(c.identifier) : std::nullopt);
        auto mime = svc::TypeRegistry::mimeTypeForExtension(c.extension);
        EXPECT_EQ(mime, c.mimeType ? std::optional<ns::String>(c.mimeType) : std::nullopt);
    }
}

TEST(TypeRegistry, PasteboardTextTypesHaveMimeTypes) {
    EXPECT_EQ(svc::TypeRegistry::mimeTypeForIdentifier(u"public.utf8-plain-text"), std::optional<ns::String>(u"text/plain"));
    // The broader type does not borrow the MIME type of the plain text types under it.
    EXPECT_EQ(svc::TypeRegistry::mimeTypeForIdentifier(u"public.text"), std::nullopt);
    // The way back gives one preferred spelling: "JPEG" leads to public.jpeg, which leads to
    // "jpg".
    EXPECT_EQ(svc::TypeRegistry::preferredExtensionForIdentifier(u"public.jpeg"), std::optional<ns::String>(u"jpg"));
    EXPECT_EQ(svc::TypeRegistry::preferredExtensionForIdentifier(u"public.data"), std::nullopt);
}

}  // namespace
