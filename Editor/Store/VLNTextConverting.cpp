// The registry of the converter factory.
#include "Editor/Store/VLNTextConverting.hpp"

namespace {
VLNTextConverting::Factory& registeredFactory() {
    // A function-local static is built on its first use, so a registration made from another
    // file's static initializer still meets a constructed factory.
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
    // Calling an empty std::function would throw. Returning here drops the completion uncalled, so
    // a caller that waits for it has to look at the result first.
    if (!factory) return nullptr;
    return factory(content, document, std::move(completion));
}
