// Plain-text content: decoding with detection, encoding for saving, archive.
#include "Editor/Store/VLNPlainTextConverter.hpp"

#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"

namespace {
// Archives are read back by these strings, so changing one makes existing archives lose that value
// when decoded.
const ns::String kKeyText = u"VLNPlainTextConverterKeyText";
const ns::String kKeyContentType = u"VLNPlainTextConverterKeyContentType";
}  // namespace

VLNPlainTextConverter::VLNPlainTextConverter(ns::KeyedUnarchiver& coder) {
    pText_ = coder.decodeStringForKey(kKeyText);
    // Decoded as an object first, so that a missing or non-numeric entry becomes
    // VLNContentTypeNone instead of being read as a number.
    auto type = coder.decodeObjectForKey(kKeyContentType);
    pContentType_ = type.isNumber() ? type.integerValue() : VLNContentTypeNone;
    // A stored type outside the known values, or text claimed without text, reads as no content.
    if (pContentType_ < VLNContentTypeNone || pContentType_ > VLNContentTypeStyledText ||
        (pContentType_ == VLNContentTypeStyledText && !pText_))
        pContentType_ = VLNContentTypeNone;
}

void VLNPlainTextConverter::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeObject_forKey(ns::Id(pText_), kKeyText);
    coder.encodeInteger_forKey(pContentType_, kKeyContentType);
}

void VLNPlainTextConverter::registerAsFactory() {
    // The static runs the class registration once however often this is called, while the factory
    // below is set again on each call.
    static const bool registered = ns::KeyedUnarchiver::registerClass<VLNPlainTextConverter>(u"VLNPlainTextConverter");
    (void)registered;
    registerFactory(&VLNPlainTextConverter::initWithContent_forVLNDocument_withCompletion);
}

VLNTextConverterPtr VLNPlainTextConverter::initWithContent_forVLNDocument_withCompletion(
    const std::optional<ns::Data>& content, const std::shared_ptr<VLNDocument>& document, Completion completion) {
    auto converter = std::make_shared<VLNPlainTextConverter>();
    if (!content) {
        // No bytes at all means a new, empty text, which is valid content. Bytes that cannot be
        // decoded are different: they leave the converter without text and with
        // VLNContentTypeNone.
        converter->pText_ = ns::String();
        converter->pContentType_ = VLNContentTypeStyledText;
    } else {
        ns::StringEncoding used = ns::UTF8StringEncoding;
        if (auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&*content, &used, nullptr)) {
            converter->pText_ = *text;
            converter->pContentType_ = VLNContentTypeStyledText;
            // The detected encoding is recorded here so that getTXTContentFor can later write the
            // text back in the same one.
            if (auto remote = document ? document->pRemoteDocument() : nullptr) remote->setPEncoding(used);
        }
    }
    // The block holds the converter, which keeps it alive until the completion has run even if the
    // caller drops the returned pointer.
    ns::dispatchMain([converter, completion = std::move(completion)]() mutable { ns::callOnceAndClear(completion, converter); });
    return converter;
}

ns::AttributedStringPtr VLNPlainTextConverter::getAttributedString() const {
    // Null stands for no content; an empty text still gives an attributed string.
    if (!pText_) return nullptr;
    return std::make_shared<ns::AttributedString>(*pText_);
}

std::optional<ns::Data> VLNPlainTextConverter::getTXTContentFor(const std::shared_ptr<VLNDocument>& document) {
    if (!pText_) return std::nullopt;
    auto remote = document ? document->pRemoteDocument() : nullptr;
    if (auto encoding = remote ? remote->pEncoding() : std::nullopt; encoding && *encoding != ns::UTF8StringEncoding)
        if (auto bytes = pText_->dataUsingEncoding(static_cast<ns::StringEncoding>(*encoding))) return bytes;
    // Reached with no recorded encoding, with UTF-8 recorded, or when the conversion above fails.
    // The text "A" becomes EF BB BF 41.
    std::vector<std::uint8_t> bytes{0xEF, 0xBB, 0xBF};
    const std::string utf8 = pText_->UTF8String();
    bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    return ns::Data(std::move(bytes));
}

void VLNPlainTextConverter::updateAttributedString_withBaseFont(const ns::AttributedStringPtr& text, const ui::FontPtr&) {
    // Only the characters are kept; attributes and the font are dropped. A null text becomes an
    // empty one, so the content type set below is always backed by text, as the decoding
    // constructor demands.
    pText_ = text ? text->string() : ns::String();
    pContentType_ = VLNContentTypeStyledText;
}
