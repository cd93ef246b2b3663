// Feeds arbitrary bytes through every reader of the Box API's answers: a
// folder's items page, an item, an upload answer, a token answer and an
// error body. Nothing may crash; whatever is read without an error keeps
// only entries with an id and a name that can stand in a path.
#include "Dockra/Services/Box/DXBoxJSON.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DXBoxItemsPage page;
    if (!DXBoxJSON::parseItemsPage(bytes, page)) {
        if (page.entries.size() > page.receivedCount) std::abort();
        for (const DXBoxItem& entry : page.entries) {
            if (entry.id.empty() || !DXBoxJSON::isSafeName(entry.name)) std::abort();
        }
    }
    DXBoxItem item;
    if (!DXBoxJSON::parseItem(bytes, item) && (item.id.empty() || !DXBoxJSON::isSafeName(item.name))) std::abort();
    DXBoxItem uploaded;
    if (!DXBoxJSON::parseUploadAnswer(bytes, uploaded) && uploaded.id.empty()) std::abort();
    DXBoxTokenAnswer answer;
    if (!DXBoxJSON::parseTokenAnswer(bytes, answer) && answer.accessToken.empty()) std::abort();
    DXBoxErrorBody error = DXBoxJSON::parseErrorBody(bytes);
    if (error.code.find('\n') != std::string::npos || error.message.find('\n') != std::string::npos) std::abort();
    DXBoxJSON::secondsSince1970(std::string(bytes.substr(0, 64)));
    return 0;
}
