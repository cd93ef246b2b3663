// The root of the converter chain: a raw markup text together with the
// document type that says how to read it, turned into styled text by the
// platform's styled-text import; styled text turned into an HTML page by the
// platform's export; and the format tests by which the import pipeline
// decides how to read a file. Runs on the main thread; keeps no state beyond
// its three fields.
//
// Example:
//   auto converter = NYXTextConverter::initWithRawString_documentType(html, ui::HTMLTextDocumentType);
//   auto text = converter->attributedString();   // pRaw is cleared afterwards
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <memory>
#include <optional>

class NYXTextConverter;
using NYXTextConverterPtr = std::shared_ptr<NYXTextConverter>;

// The object base is virtual: the document converter at the end of the chain
// is also the document store's content object, itself an ns::Object.
class NYXTextConverter : public virtual ns::Object {
public:
    NYXTextConverter() = default;

    // Constructors by type: each applies its format test to the text and
    // yields nil when the test rejects it; otherwise pRaw is a copy of the
    // text and pDocumentType the type the test stands for.
    static NYXTextConverterPtr initWithRawString_documentType(const ns::String& raw, const ns::String& documentType);
    static NYXTextConverterPtr initWithENML2(const ns::String& text);  // HTML type
    static NYXTextConverterPtr initWithHTML4(const ns::String& text);  // never accepts
    static NYXTextConverterPtr initWithRTF(const ns::String& text);
    static NYXTextConverterPtr initWithRTFD(const ns::String& text);  // never accepts
    // The first of ENML 2, HTML 4, RTFD and RTF whose test accepts the text.
    static NYXTextConverterPtr initWithAutoDetection(const ns::String& text);

    // The styled text of pRaw read as pDocumentType; nil when either field is
    // missing or the import fails (the error is logged). Clears
    // pDocumentAttributes first and pRaw in every outcome, so a second call
    // without new raw text answers nil.
    ns::MutableAttributedStringPtr attributedString();
    // The HTML page of the whole styled text; nil (logged) when the export
    // fails. An empty text gives the empty page with its head.
    static std::optional<ns::String> getHTML4(const ns::AttributedString& text);

    // Format tests; searches ignore letter case and compare character by character.
    static bool isENML2(const ns::String& text);
    static bool isHTML(const ns::String& text);
    static bool isRTF(const ns::String& text);
    static bool isEPUB(const ns::String& text);
    static bool isHTML4(const ns::String& text);
    static bool isRTFD(const ns::String& text);

    const std::optional<ns::MutableString>& pRaw() const { return pRaw_; }
    std::optional<ns::MutableString>& pRaw() { return pRaw_; }
    void setPRaw(std::optional<ns::MutableString> raw) { pRaw_ = std::move(raw); }
    const std::optional<ns::String>& pDocumentType() const { return pDocumentType_; }
    void setPDocumentType(std::optional<ns::String> type) { pDocumentType_ = std::move(type); }
    const std::optional<ns::Dictionary>& pDocumentAttributes() const { return pDocumentAttributes_; }
    // Why the last attributedString() gave nil (a limit of the reader, or unreadable text).
    const ns::ErrorPtr& pLastReadError() const { return pLastReadError_; }
    void setPDocumentAttributes(std::optional<ns::Dictionary> attributes) { pDocumentAttributes_ = std::move(attributes); }

    ns::String className() const override { return u"NYXTextConverter"; }

protected:
    // What the constructors do once a test accepted the text; for subclasses'
    // own constructors.
    void adoptRawString_documentType(const ns::String& raw, const ns::String& documentType);

private:
    std::optional<ns::MutableString> pRaw_;
    std::optional<ns::String> pDocumentType_;
    std::optional<ns::Dictionary> pDocumentAttributes_;
    ns::ErrorPtr pLastReadError_;
};
