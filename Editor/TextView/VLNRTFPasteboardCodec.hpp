// RTF on the pasteboard, as the editor writes and reads it: a copy puts the
// selection as RTF (beside its plain text), and RTF that another app put
// there is read and cleaned into the editor's styles (body font, up to three
// heading sizes, the three marker colours, list paragraphs), as files of
// other programs are when they are imported.
//
// Example (at start, once):
//   VLNRTFPasteboardCodec::registerRTFPasteboardCodec();
#pragma once

#include "Platform/UI/RichTextCodec.hpp"

class VLNRTFPasteboardCodec final : public ui::RichTextCodec {
public:
    ns::String pasteboardType() const override;
    // The platform's RTF of the styled text as it is.
    std::optional<ns::Data> dataFromAttributedString(const ns::AttributedString& text) const override;
    // Nil with the reader's error for bytes that are not RTF, and for more
    // bytes than the editor pastes at once.
    std::optional<ns::AttributedString> attributedStringFromData(const ns::Data& data, ns::ErrorPtr* error) const override;

    // Registers the codec with the pasteboard's codecs (again replaces it).
    static void registerRTFPasteboardCodec();
};
