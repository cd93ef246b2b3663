// Styled-text documents: the import and export entry points by document type.
#include "Platform/Text/StyledTextDocument.hpp"

#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Text/HTMLReader.hpp"
#include "Platform/Text/HTMLWriter.hpp"
#include "Platform/Text/RTFReader.hpp"
#include "Platform/Text/RTFWriter.hpp"

#include <optional>

namespace ui {

namespace {

ns::ErrorPtr unsupported(const ns::String& type) {
    return ns::Error::errorWithDomain_code_message(
        cStyledTextDocumentErrorDomain, cStyledTextDocumentErrorUnsupportedType,
        ns::String(u"Styled text of the document type \u201C" + type.utf16() + u"\u201D is not supported."));
}

ns::String documentTypeOf(const ns::Dictionary& dictionary, const ns::String& key) {
    return dictionary.objectForKey(key).stringValue().value_or(ns::String());
}

}  // namespace

ns::MutableAttributedStringPtr attributedStringWithData_options_documentAttributes_error(
    const ns::Data& data, const ns::Dictionary& options, ns::Dictionary* documentAttributes, ns::ErrorPtr* error) {
    if (documentAttributes) documentAttributes->clear();
    const ns::String type = documentTypeOf(options, DocumentTypeDocumentOption);
    const ns::Id encoding = options.objectForKey(CharacterEncodingDocumentOption);
    if (type == HTMLTextDocumentType &&
        (encoding.isNil() || encoding.unsignedIntegerValue() == static_cast<ns::UInteger>(ns::UTF8StringEncoding))) {
        return HTMLReader().read(data.asStringView(), documentAttributes, error);
    }
    // RTF carries its own code pages; the encoding option does not apply. RTFD
    // (a folder of files) has no reader.
    if (type == RTFTextDocumentType) return RTFReader().read(data.asStringView(), documentAttributes, error);
    if (error) *error = unsupported(type);
    return nullptr;
}

std::optional<ns::Data> dataFromAttributedString_range_documentAttributes_error(const ns::AttributedString& text,
                                                                                ns::Range range,
                                                                                const ns::Dictionary& documentAttributes,
                                                                                ns::ErrorPtr* error) {
    const ns::String type = documentTypeOf(documentAttributes, DocumentTypeDocumentAttribute);
    if (type != HTMLTextDocumentType && type != RTFTextDocumentType) {
        if (error) *error = unsupported(type);
        return std::nullopt;
    }
    // The whole text is written where it stands: a conditional between the
    // reference and a substring would copy all of it first.
    std::optional<ns::AttributedString> part;
    if (range.location != 0 || range.length != text.length()) part = text.attributedSubstringFromRange(range);
    const ns::AttributedString& source = part ? *part : text;
    if (type == HTMLTextDocumentType) return ns::Data::fromString(HTMLWriter::pageFromAttributedString(source));
    return ns::Data::fromString(RTFWriter::documentFromAttributedString(source));
}

}  // namespace ui
