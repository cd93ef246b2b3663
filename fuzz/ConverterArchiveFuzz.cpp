// Feeds arbitrary bytes to the decoder of the document converter's archive,
// as the document store's converter attribute of a damaged or hostile store
// file would. Whatever decodes must keep the content invariants and archive
// again; nothing may crash.
#include "Formats/Converters/VLNTextConverter.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VLNTextConverter::registerArchiveClass();
    ns::ErrorPtr error;
    auto converter = ns::KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<VLNTextConverter>(
        {cVLNTextConverterClassName}, ns::Data(data, size), &error);
    if (!converter) {
        if (!error) std::abort();  // a failure must always say why
        return 0;
    }
    const auto type = converter->pContentType();
    if (type < VLNContentTypeNone || type > VLNContentTypeStyledText) std::abort();
    if (type == VLNContentTypeStyledText && !converter->getAttributedString()) std::abort();
    if (type == VLNContentTypePreview && (converter->getAttributedString() || converter->getBaseFont())) std::abort();
    if (!ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(ns::Id(converter), true, &error))
        std::abort();
    return 0;
}
