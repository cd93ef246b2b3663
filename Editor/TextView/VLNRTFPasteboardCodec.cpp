/*
 * Converts between styled text and RTF bytes for the pasteboard. Reading passes through a size
 * check, the platform's reader and the text view's clean-up, in that order. VLNTextView::paste
 * finds the codec only once it is registered; until then RTF alone does not keep a paste from
 * being reduced to plain text.
 */
#include "Editor/TextView/VLNRTFPasteboardCodec.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Text/RTFReader.hpp"
#include "Platform/Text/RTFWriter.hpp"
#include "Platform/UI/Pasteboard.hpp"

ns::String VLNRTFPasteboardCodec::pasteboardType() const { return ui::UTTypeRTF; }

std::optional<ns::Data> VLNRTFPasteboardCodec::dataFromAttributedString(const ns::AttributedString& text) const {
    return ns::Data::fromString(ui::RTFWriter::documentFromAttributedString(text));
}

std::optional<ns::AttributedString> VLNRTFPasteboardCodec::attributedStringFromData(const ns::Data& data, ns::ErrorPtr* error) const {
    const std::string_view bytes = data.asStringView();
    // Checked before parsing, so oversized input costs no reading; a size equal to the limit still
    // passes.
    if (bytes.size() > static_cast<std::size_t>(VLNTextView::cLargestPaste)) {
        if (error)
            *error = ns::Error::errorWithDomain_code_message(
                ui::cRTFReaderErrorDomain, ui::cRTFReaderErrorInputTooLarge,
                ns::stringWithFormat("%lu bytes of RTF are more than the editor pastes at once", static_cast<unsigned long>(bytes.size())));
        return std::nullopt;
    }
    auto styled = ui::RTFReader().read(bytes, nullptr, error);
    if (!styled) return std::nullopt;
    return VLNTextView::cleanupAttributedStringForZVWithViewColor(*styled);
}

void VLNRTFPasteboardCodec::registerRTFPasteboardCodec() {
    ui::RichTextCodecRegistry::registerCodec(std::make_shared<VLNRTFPasteboardCodec>());
}
