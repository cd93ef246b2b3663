// The base converter: raw markup to styled text, styled text to HTML, and the
// format tests.
#include "Formats/Converters/NYXTextConverter.hpp"

#include "Formats/Extraction/TextSignatures.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/StyledTextDocument.hpp"

#include <algorithm>

namespace {

template <class Test>
NYXTextConverterPtr makeIfAccepted(const ns::String& text, Test test, const ns::String& documentType) {
    // The test alone decides: a refused text gives null, and an accepted one is only stored.
    // Reading waits for attributedString, so a converter returned here can still fail to produce
    // text.
    if (!test(text)) return nullptr;
    return NYXTextConverter::initWithRawString_documentType(text, documentType);
}

}  // namespace

void NYXTextConverter::adoptRawString_documentType(const ns::String& raw, const ns::String& documentType) {
    // Both values are set together because attributedString reads only when both are present.
    pRaw_ = ns::MutableString(raw);
    pDocumentType_ = documentType;
}

NYXTextConverterPtr NYXTextConverter::initWithRawString_documentType(const ns::String& raw,
                                                                     const ns::String& documentType) {
    auto converter = std::make_shared<NYXTextConverter>();
    converter->adoptRawString_documentType(raw, documentType);
    return converter;
}

NYXTextConverterPtr NYXTextConverter::initWithENML2(const ns::String& text) {
    return makeIfAccepted(text, isENML2, ui::HTMLTextDocumentType);
}

NYXTextConverterPtr NYXTextConverter::initWithHTML4(const ns::String& text) {
    return makeIfAccepted(text, isHTML4, ui::HTMLTextDocumentType);
}

NYXTextConverterPtr NYXTextConverter::initWithRTF(const ns::String& text) {
    return makeIfAccepted(text, isRTF, ui::RTFTextDocumentType);
}

NYXTextConverterPtr NYXTextConverter::initWithRTFD(const ns::String& text) {
    return makeIfAccepted(text, isRTFD, ui::RTFDTextDocumentType);
}

NYXTextConverterPtr NYXTextConverter::initWithAutoDetection(const ns::String& text) {
    // The first constructor to return a converter wins, so the order matters for a text that
    // several tests would accept. The list can hold them because all four share one signature.
    for (auto constructor : {initWithENML2, initWithHTML4, initWithRTFD, initWithRTF}) {
        if (auto converter = constructor(text)) return converter;
    }
    return nullptr;
}

// Works once per adopted text, since the raw markup is used up whether or not the reading
// succeeds. A further call returns null with the attributes and the error cleared, until a text is
// adopted again.
ns::MutableAttributedStringPtr NYXTextConverter::attributedString() {
    pDocumentAttributes_.reset();
    pLastReadError_.reset();
    ns::MutableAttributedStringPtr text;
    if (pRaw_ && pDocumentType_) {
        // The markup's UTF-8 goes to the reader as it is made, and the raw
        // text goes before the reading: a long page is not held three times.
        std::vector<std::uint8_t> bytes;
        ns::utf8::encode(pRaw_->view(), bytes, U'\uFFFD');
        // The view passed to the encoder points into this string, so it can be released only after
        // the encoding. The document type stays, as the options below still need it.
        pRaw_.reset();
        const ns::Data data(std::move(bytes));
        // The stated encoding must match the bytes made above, or characters outside ASCII would
        // be misread.
        const ns::Dictionary options{{ui::DocumentTypeDocumentOption, *pDocumentType_},
                                     {ui::CharacterEncodingDocumentOption, ns::UInteger{ns::UTF8StringEncoding}}};
        // The attributes are read into a local and moved to the member only on success, so a
        // failed reading leaves the member empty.
        ns::Dictionary attributes;
        ns::ErrorPtr error;
        text = ui::attributedStringWithData_options_documentAttributes_error(data, options, &attributes, &error);
        if (text) pDocumentAttributes_ = std::move(attributes);
        else ns::Log(u"NYXTextConverter.attributedString error: %@", error);
        if (!text) pLastReadError_ = error;
    }
    // Already empty after a reading. This drops a raw text that had no document type and so was
    // skipped above.
    pRaw_.reset();
    return text;
}

// The way back from styled text, which uses none of the raw text held for reading. A failure is
// logged and gives nullopt, which callers can tell from an empty result.
std::optional<ns::String> NYXTextConverter::getHTML4(const ns::AttributedString& text) {
    ns::ErrorPtr error;
    const ns::Dictionary attributes{{ui::DocumentTypeDocumentAttribute, ui::HTMLTextDocumentType},
                                    {ui::CharacterEncodingDocumentAttribute, ns::UInteger{ns::UTF8StringEncoding}}};
    // The range runs from 0 over the full length, so the whole text is exported.
    auto data = ui::dataFromAttributedString_range_documentAttributes_error(text, ns::MakeRange(0, text.length()),
                                                                           attributes, &error);
    if (!data) {
        ns::Log(u"NYXTextConverter.getHTML4 error: %@", error);
        return std::nullopt;
    }
    // The data holds the UTF-8 requested in the attributes, so the encoding there and this
    // conversion must change together.
    return ns::String(data->asStringView());
}

bool NYXTextConverter::isENML2(const ns::String& text) { return formats::textLooksLikeENML(text); }

bool NYXTextConverter::isHTML(const ns::String& text) { return formats::textLooksLikeHTML(text); }

bool NYXTextConverter::isRTF(const ns::String& text) { return formats::textLooksLikeRTF(text); }

// An EPUB book is a zip container, and only the container is tested here, so a yes does not tell a
// book from another archive.
bool NYXTextConverter::isEPUB(const ns::String& text) { return formats::textLooksLikeZip(text); }

bool NYXTextConverter::isHTML4(const ns::String&) { return false; }

bool NYXTextConverter::isRTFD(const ns::String&) { return false; }
