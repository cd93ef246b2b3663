// Feeds arbitrary bytes to the app's reading of the share queue, as the
// share extension's process may leave it: the input is cut at each "\xffVLNQ"
// into entries (an entry beginning with NUL stands for a value that is no
// data at all). Every entry that reads as an item on its own must be among
// the items of the queue, the others skipped; the items come oldest first;
// nothing may crash. The single record's round trip is ShareItemFuzz's.
#include "Shell/AppGroup/VLNShareQueue.hpp"

#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view cEntrySeparator = "\xffVLNQ";

ns::Array entriesOf(std::string_view input) {
    ns::Array entries;
    for (;;) {
        const auto end = input.find(cEntrySeparator);
        const std::string_view entry = input.substr(0, end);
        if (!entry.empty() && entry.front() == '\0') entries.push_back(ns::Id(ns::String(u"not data")));
        else entries.push_back(ns::Id(ns::Data(reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size())));
        if (end == std::string_view::npos) return entries;
        input.remove_prefix(end + cEntrySeparator.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ns::Array entries = entriesOf(std::string_view(reinterpret_cast<const char*>(data), size));
    std::size_t readable = 0;
    for (const auto& entry : entries)
        if (entry.data() && VLNExtensionItem::initWithArchiveData(*entry.data())) ++readable;

    const auto items = VLNShareQueue::unarchiveAndSortExtensionItems(entries);
    if (items.size() != readable) std::abort();
    for (std::size_t i = 1; i < items.size(); ++i)
        if (items[i]->pDate().timeIntervalSinceReferenceDate() < items[i - 1]->pDate().timeIntervalSinceReferenceDate()) std::abort();
    for (const auto& item : items) {
        // What the app applies: a configuration it knows or ignores, and a text or none.
        (void)item->pConfiguration();
        if (auto content = item->pContentText(); content && content->length() < 0) std::abort();
    }
    return 0;
}
