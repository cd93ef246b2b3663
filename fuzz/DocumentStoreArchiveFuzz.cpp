// Feeds arbitrary bytes to the transformers of the document store's archived
// attributes (the remote file, the last error, the converter), as a damaged
// or hostile store file would. A value either decodes into the attribute's
// own classes or reads as nil; nothing may crash, and whatever decodes must
// archive again.
#include "Dockra/Core/DXFile.hpp"
#include "Editor/Store/VLNPlainTextConverter.hpp"
#include "Platform/Data/ValueTransformer.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        DXItemArchiveClasses();
        VLNPlainTextConverter::registerAsFactory();
        return true;
    }();
    (void)registered;
    // The allowed classes of the store model's transformable attributes.
    static const cd::KeyedArchiveTransformer transformers[] = {
        cd::KeyedArchiveTransformer({u"DXFile", u"DXFolder"}),
        cd::KeyedArchiveTransformer({}),
        cd::KeyedArchiveTransformer({u"VLNTextConverter", u"VLNPlainTextConverter"}),
    };
    const ns::Data bytes(data, size);
    for (const auto& transformer : transformers) {
        ns::Id value = transformer.reverseTransformedValue(bytes);
        if (value.isNil()) continue;
        if (!transformer.transformedValue(value)) std::abort();
    }
    return 0;
}
