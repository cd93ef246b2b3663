// Feeds arbitrary bytes as a handed-over file URL to the Inbox decision: an
// accepted path must lie below the Inbox folder, whatever "..", escapes or
// NULs the URL carries. The folder does not exist, so no file is touched.
#include "Shell/Handover/VLNInboxSource.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ns::String inbox = u"/nonexistent-velmora-home/Documents/Inbox";
    auto url = ns::URL::URLWithString(ns::String(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (!url) return 0;
    const auto decision = VLNInboxSource::decide(*url, inbox);
    if (decision.refusal != VLNInboxRefusal::None) return 0;
    // "a/../b" below the Inbox is fine; once resolved the path must stay below it.
    const std::string normal = std::filesystem::path(decision.path.UTF8String()).lexically_normal().string();
    if (normal.rfind(inbox.UTF8String() + "/", 0) != 0 || normal.size() <= inbox.UTF8String().size() + 1) std::abort();
    return 0;
}
