// The platform's import and export of styled text as documents: the document
// types, the option and document-attribute keys, and the two entry points
// that pick the reader or writer by document type.
//
// Example:
//   ns::Dictionary attributes;
//   ns::ErrorPtr error;
//   auto text = ui::attributedStringWithData_options_documentAttributes_error(
//       bytes, {{ui::DocumentTypeDocumentOption, ui::HTMLTextDocumentType}}, &attributes, &error);
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <optional>

namespace ui {

// Document types with the platform's values.
inline const ns::String PlainTextDocumentType = u"NSPlainText";
inline const ns::String HTMLTextDocumentType = u"NSHTML";
inline const ns::String RTFTextDocumentType = u"NSRTF";
inline const ns::String RTFDTextDocumentType = u"NSRTFD";

// Options of the import.
inline const ns::String DocumentTypeDocumentOption = u"DocumentType";
inline const ns::String CharacterEncodingDocumentOption = u"CharacterEncoding";
// Keys of the document attributes.
inline const ns::String DocumentTypeDocumentAttribute = u"DocumentType";
inline const ns::String CharacterEncodingDocumentAttribute = u"CharacterEncoding";
inline const ns::String TitleDocumentAttribute = u"Title";

inline const ns::String cStyledTextDocumentErrorDomain = u"StyledTextDocumentErrorDomain";
// The document type is missing, unknown or has no reader or writer yet.
inline constexpr ns::Integer cStyledTextDocumentErrorUnsupportedType = 1;

// Styled text from document bytes. The options name the document type; the
// character encoding, when given, must be UTF-8 for HTML. Nil with `error`
// set when the type is unsupported or the reader fails; `documentAttributes`
// (may be null) gets what the reader reports.
ns::MutableAttributedStringPtr attributedStringWithData_options_documentAttributes_error(
    const ns::Data& data, const ns::Dictionary& options, ns::Dictionary* documentAttributes, ns::ErrorPtr* error);

// The document bytes of a range of styled text; the document attributes name
// the document type. Nil with `error` set when the type is unsupported.
std::optional<ns::Data> dataFromAttributedString_range_documentAttributes_error(const ns::AttributedString& text,
                                                                                ns::Range range,
                                                                                const ns::Dictionary& documentAttributes,
                                                                                ns::ErrorPtr* error);

}  // namespace ui
