// A content object for plain text only: bytes are decoded with encoding
// detection and kept as unstyled text, which is written back in the
// document's encoding. It stands in while no converter of the formats layer
// is registered (the command-line host registers it then), so that documents
// can be opened and saved as plain text. Archived as "VLNPlainTextConverter".
#pragma once

#include "Editor/Store/VLNTextConverting.hpp"

class VLNPlainTextConverter final : public VLNTextConverting {
public:
    VLNPlainTextConverter() = default;
    explicit VLNPlainTextConverter(ns::KeyedUnarchiver& coder);
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::String className() const override { return u"VLNPlainTextConverter"; }

    // Registers the class for decoding and makes it the converter factory.
    static void registerAsFactory();
    // Decodes the bytes at once (recording the encoding in the document's
    // remote document) and calls the completion on the next turn of the main loop.
    static VLNTextConverterPtr initWithContent_forVLNDocument_withCompletion(const std::optional<ns::Data>& content,
                                                                             const std::shared_ptr<VLNDocument>& document,
                                                                             Completion completion);

    ns::Integer pContentType() const override { return pContentType_; }
    ns::AttributedStringPtr getAttributedString() const override;
    // The text in the remote document's encoding when one is recorded, else
    // UTF-8 with a byte-order mark; text the encoding cannot hold is written
    // as UTF-8 rather than lost.
    std::optional<ns::Data> getTXTContentFor(const std::shared_ptr<VLNDocument>& document) override;
    // Plain text has no note markup of its own.
    std::optional<ns::Data> getENML2ContentFor(const std::shared_ptr<VLNDocument>&) override { return std::nullopt; }
    ui::FontPtr getBaseFont() const override { return nullptr; }
    void updateAttributedString_withBaseFont(const ns::AttributedStringPtr& text, const ui::FontPtr& font) override;

private:
    ns::Integer pContentType_ = VLNContentTypeNone;
    std::optional<ns::String> pText_;
};
