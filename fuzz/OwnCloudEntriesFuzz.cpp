// Feeds arbitrary bytes, as the answer to an ownCloud listing, through the
// whole way to the client's entries. Nothing may crash; only the first
// entry lacks a name; every name and parent path is encoded (no space, no
// raw "%" that does not start an escape) and every parent path is absolute.
#include "Platform/Net/OwnCloud/OwnCloudEntry.hpp"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace {

bool encoded(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= ' ' || c >= 0x7f) return false;
        if (c == '%' && (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                         !std::isxdigit(static_cast<unsigned char>(text[i + 2]))))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ns::URLPtr server = ns::URL::URLWithString(u"https://127.0.0.1:8443/cloud/remote.php/webdav/");
    auto listing = ns::ownCloudEntriesOfMultistatus(*server, "/cloud/remote.php/webdav/",
                                                    std::string_view(reinterpret_cast<const char*>(data), size));
    if (listing.error && !listing.entries.empty()) std::abort();
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const ns::OwnCloudEntry& entry = listing.entries[i];
        if (i == 0 && entry.fileName) std::abort();
        if (!entry.filePath || entry.filePath->empty() || entry.filePath->front() != '/' || entry.filePath->back() != '/') std::abort();
        if (!encoded(*entry.filePath) || (entry.fileName && !encoded(*entry.fileName))) std::abort();
        if (entry.size < 0) std::abort();
    }
    return 0;
}
