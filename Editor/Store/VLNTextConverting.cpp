// The registry of the converter factory.
#include "Editor/Store/VLNTextConverting.hpp"

#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Values/Log.hpp"

namespace {
VLNTextConverting::Factory& registeredFactory() {
    static VLNTextConverting::Factory factory;
    return factory;
}
}  // namespace

void VLNTextConverting::registerFactory(Factory factory) { registeredFactory() = std::move(factory); }

bool VLNTextConverting::hasFactory() { return static_cast<bool>(registeredFactory()); }

VLNTextConverterPtr VLNTextConverting::initWithContent_forVLNDocument_withCompletion(const std::optional<ns::Data>& content,
                                                                                     const std::shared_ptr<VLNDocument>& document,
                                                                                     Completion completion) {
    auto& factory = registeredFactory();
    if (!factory) return nullptr;
    return factory(content, document, std::move(completion));
}

ns::Range VLNTextConverting::unrepresentableRangeForEncoding(ns::StringEncoding encoding) const {
    auto styled = getAttributedString();
    if (!styled) return ns::Range::none();
    const ns::String& text = styled->string();
    if (text.canBeConvertedToEncoding(encoding)) return ns::Range::none();
    ns::Range found = ns::Range::none();
    for (ns::Integer at = 0; at < text.length();) {
        const ns::Range character = text.rangeOfComposedCharacterSequenceAtIndex(at);
        const bool representable = text.substringWithRange(character).canBeConvertedToEncoding(encoding);
        if (!representable && found.isNotFound()) found = character;
        else if (!representable) found.length = character.max() - found.location;
        else if (!found.isNotFound()) break;
        at = character.max();
    }
    return found;
}

ns::StringEncoding VLNTextConverting::savingEncodingForText_chosen_document(const ns::String& text, ns::StringEncoding chosen,
                                                                           const std::shared_ptr<VLNDocument>& document) {
    if (text.canBeConvertedToEncoding(chosen)) return chosen;
    ns::Log("The text has characters that %@ cannot hold; it is saved as UTF-8 instead.", ns::localizedNameOfStringEncoding(chosen));
    auto remote = document ? document->pRemoteDocument() : nullptr;
    if (remote) remote->setPEncoding(ns::UTF8StringEncoding);
    return ns::UTF8StringEncoding;
}
