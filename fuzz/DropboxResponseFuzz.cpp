// Feeds arbitrary bytes through every reader of the Dropbox API's answers:
// a listing page, metadata (plain and wrapped), a route error, the
// download's result header and a token answer. Nothing may crash; a page
// read without an error keeps only safe entries directly inside the listed
// folder, never more than the page cap.
#include "Dockra/Services/Dropbox/DXDropboxJSON.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DXDropboxListPage page;
    if (!DXDropboxJSON::parseListPage(bytes, "/Notes", page)) {
        if (page.entries.size() > DXDropboxJSON::cMaximumEntriesPerPage) std::abort();
        if (page.hasMore && page.cursor.empty()) std::abort();
        for (const DXDropboxMetadata& entry : page.entries) {
            if (entry.name.empty() || entry.name == "." || entry.name == ".." || entry.name.find('/') != std::string::npos) std::abort();
            if (entry.tag == DXDropboxMetadata::Tag::File && entry.rev.empty()) std::abort();
        }
    } else if (!page.entries.empty() && page.entries.size() > DXDropboxJSON::cMaximumEntriesPerPage) {
        std::abort();
    }
    DXDropboxMetadata metadata;
    DXDropboxJSON::parseMetadata(bytes, false, metadata);
    DXDropboxJSON::parseMetadata(bytes, true, metadata, "folder");
    if (!DXDropboxJSON::parseResultHeader(bytes, metadata) && metadata.tag != DXDropboxMetadata::Tag::File) std::abort();
    DXDropboxJSON::parseRouteError(bytes);
    DXDropboxTokenAnswer answer;
    if (!DXDropboxJSON::parseTokenAnswer(bytes, answer) && answer.accessToken.empty()) std::abort();
    return 0;
}
