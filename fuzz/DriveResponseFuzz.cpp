// Feeds arbitrary bytes through every reader of the Drive service's
// answers: a file listing, a file resource, an error body and a token
// answer. Nothing may crash; a page read without an error keeps only
// resources with an id and a name that stands as one path component.
#include "Dockra/Services/GoogleDrive/DXGoogleDriveJSON.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DXGoogleDriveListPage page;
    if (!DXGoogleDriveJSON::parseListPage(bytes, page)) {
        for (const DXGoogleDriveFile& file : page.files) {
            if (file.id.empty() || !DXGoogleDriveJSON::isSafeName(file.name)) std::abort();
        }
    }
    DXGoogleDriveFile file;
    if (!DXGoogleDriveJSON::parseFile(bytes, file) && file.id.empty()) std::abort();
    DXGoogleDriveJSON::errorMessage(bytes);
    DXGoogleDriveTokenAnswer answer;
    if (!DXGoogleDriveJSON::parseTokenAnswer(bytes, answer) && answer.accessToken.empty()) std::abort();
    DXGoogleDriveJSON::secondsSince1970(std::string(bytes.substr(0, 64)));
    return 0;
}
