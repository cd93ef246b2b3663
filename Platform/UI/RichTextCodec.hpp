// Rich-text codecs for the pasteboard: each turns styled text into the bytes
// of one pasteboard type and back. The formats layer registers its codecs
// (RTF first) at start-up; text views write every registered type on copy
// and prefer them, in registration order, over plain text on paste. With
// none registered, copy and paste carry plain text only.
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class RichTextCodec {
public:
    virtual ~RichTextCodec() = default;
    // The pasteboard type the codec reads and writes ("public.rtf").
    virtual ns::String pasteboardType() const = 0;
    // Nil when the text cannot be written in the format.
    virtual std::optional<ns::Data> dataFromAttributedString(const ns::AttributedString& text) const = 0;
    // Nil with an error for bytes that do not read as the format.
    virtual std::optional<ns::AttributedString> attributedStringFromData(const ns::Data& data, ns::ErrorPtr* error) const = 0;
};

using RichTextCodecPtr = std::shared_ptr<const RichTextCodec>;

class RichTextCodecRegistry {
public:
    // A codec for a type already registered replaces it in place.
    static void registerCodec(const RichTextCodecPtr& codec);
    static void unregisterCodecForType(const ns::String& type);
    static std::vector<RichTextCodecPtr> codecs();
};

}  // namespace ui
