// Feeds arbitrary bytes to the share item's reader, as another process may
// leave them in the app group. Whatever gives an item must archive again and
// read back with the same configuration and text; nothing may crash.
#include "Shell/AppGroup/VLNExtensionItem.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto item = VLNExtensionItem::initWithArchiveData(ns::Data(data, size));
    if (!item) return 0;
    auto again = item->archive();
    if (!again) std::abort();
    auto back = VLNExtensionItem::initWithArchiveData(*again);
    if (!back || back->pConfiguration() != item->pConfiguration()) std::abort();
    const bool hadText = item->pContentText() != nullptr;
    if (hadText != (back->pContentText() != nullptr)) std::abort();
    if (hadText && back->pContentText()->string() != item->pContentText()->string()) std::abort();
    return 0;
}
