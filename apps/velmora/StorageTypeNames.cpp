/*
 * Maps storage types to short names and back through one table, searched from the top in both
 * directions, so a type added there is known to both look-ups. The list splitter works on plain
 * text and does not check its parts against the table.
 */
#include "apps/velmora/StorageTypeNames.hpp"

#include <sstream>
#include <utility>

namespace velmora {

namespace {

const std::vector<std::pair<const char*, DXStorageType>>& typeNames() {
    static const std::vector<std::pair<const char*, DXStorageType>> names = {
        {"local", DXStorageTypeLocal},         {"webdav", DXStorageTypeWebDAV},       {"owncloud", DXStorageTypeOwnCloud},
        {"dropbox", DXStorageTypeDropbox},     {"box", DXStorageTypeBox},             {"icloud", DXStorageTypeICloud},
        {"icloud-drive", DXStorageTypeICloudDrive}, {"evernote", DXStorageTypeEvernote}, {"googledrive", DXStorageTypeGoogleDrive},
        {"onedrive", DXStorageTypeOneDrive}};
    return names;
}

}  // namespace

std::optional<DXStorageType> typeNamed(const std::string& name) {
    // The match is exact, case included: "dropbox" is found, "Dropbox" is not.
    for (const auto& [id, type] : typeNames())
        if (name == id) return type;
    return std::nullopt;
}

std::string nameOfType(const DXStorageType& type) {
    for (const auto& [id, known] : typeNames())
        if (known == type) return id;
    return type.UTF8String();
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    // Spaces are kept: "a, b" gives "a" and " b".
    for (std::string part; std::getline(stream, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace velmora
