// What the document store asks of a document's content object. The
// converter itself belongs to the formats layer, which registers its factory
// at start; the store only archives it (class name "VLNTextConverter") and
// calls the operations below. Tests register a recording fake.
#pragma once

#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Text/Font.hpp"

#include <functional>
#include <memory>
#include <optional>

class VLNDocument;

// The converter's content state.
enum VLNContentType : ns::Integer {
    VLNContentTypeNone = 0,        // no content yet, or the text could not be decoded
    VLNContentTypePreview = 1,     // import failed or was cancelled; shown read-only
    VLNContentTypeStyledText = 2,  // editable styled text
};

// The archive class name of the formats layer's converter.
inline const ns::String cVLNTextConverterClassName = u"VLNTextConverter";

// The object base is virtual because the formats layer's converter also
// inherits it through its converter chain.
class VLNTextConverting : public virtual ns::Object, public ns::Coding {
public:
    virtual ns::Integer pContentType() const = 0;
    // The stored styled text; nil when the converter holds none.
    virtual ns::AttributedStringPtr getAttributedString() const = 0;
    // The text as bytes for a storage file, in the document's encoding; nil
    // when the converter holds no text.
    virtual std::optional<ns::Data> getTXTContentFor(const std::shared_ptr<VLNDocument>& document) = 0;
    // The styled text as note markup (UTF-8); nil when the converter holds no text.
    virtual std::optional<ns::Data> getENML2ContentFor(const std::shared_ptr<VLNDocument>& document) = 0;
    // Nil when no font was stored with the content.
    virtual ui::FontPtr getBaseFont() const = 0;
    // Stores a copy of the text and the font and makes the content editable; nothing is saved.
    virtual void updateAttributedString_withBaseFont(const ns::AttributedStringPtr& text, const ui::FontPtr& font) = 0;

    using ConverterPtr = std::shared_ptr<VLNTextConverting>;
    using Completion = ns::Block<void(const ConverterPtr& converter)>;
    // Makes a converter for the bytes of a document and starts its import;
    // the completion comes once, on the main thread, when the import is done.
    using Factory = std::function<ConverterPtr(const std::optional<ns::Data>& content, const std::shared_ptr<VLNDocument>& document,
                                               Completion completion)>;
    // A null factory removes the registered one.
    static void registerFactory(Factory factory);
    static bool hasFactory();
    // The registered factory's converter; nil (and no completion) when none is registered.
    static ConverterPtr initWithContent_forVLNDocument_withCompletion(const std::optional<ns::Data>& content,
                                                                      const std::shared_ptr<VLNDocument>& document,
                                                                      Completion completion);
};

using VLNTextConverterPtr = std::shared_ptr<VLNTextConverting>;
