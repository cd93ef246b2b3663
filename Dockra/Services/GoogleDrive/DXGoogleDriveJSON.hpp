// The Drive service's JSON, read and written: file resources, a listing
// page, error bodies and token answers. Everything here reads untrusted
// bytes and answers a value or an error record, never both.
//
// Limits: a body over 16 MiB is refused before it is parsed (a page of the
// 1,000 resources asked for is far below). A resource's size comes as a
// JSON string holding an int64 (as the service sends it) or a number; any
// other form leaves the size unknown. A resource whose name is "", ".",
// ".." or holds "/" is dropped from a listing with a warning.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline const ns::String DXGoogleDriveErrorDomain = u"app.velmora.dockra.googledrive";

inline constexpr const char* DXGoogleDriveFolderMimeType = "application/vnd.google-apps.folder";

struct DXGoogleDriveFile {
    std::string id;
    std::string name;
    std::string mimeType;
    std::optional<std::uint64_t> size;  // absent for the service's native documents
    std::string modifiedTime;
    std::string createdTime;
    std::vector<std::string> parents;
    std::optional<bool> trashed;
    nlohmann::json resource;  // the whole object as received

    bool isFolder() const { return mimeType == DXGoogleDriveFolderMimeType; }
};

struct DXGoogleDriveListPage {
    std::vector<DXGoogleDriveFile> files;
    std::string nextPageToken;  // empty on the last page
    std::vector<std::string> warnings;
};

struct DXGoogleDriveTokenAnswer {
    std::string accessToken;
    std::string refreshToken;  // empty when the answer carries none (a refresh)
    std::optional<double> expiresIn;
};

namespace DXGoogleDriveJSON {

constexpr std::size_t cMaximumBodyLength = 16u << 20;

// The body as a JSON object; an error for a body too long, not JSON, or not an object.
ns::ErrorPtr parseObject(std::string_view body, nlohmann::json& object);
// A file resource; nil without a string id (every other field may be missing).
std::optional<DXGoogleDriveFile> fileFromJSON(const nlohmann::json& value);
ns::ErrorPtr parseFile(std::string_view body, DXGoogleDriveFile& file);
// One page of files.list; resources with unsafe names, or without an id, are dropped with a warning.
ns::ErrorPtr parseListPage(std::string_view body, DXGoogleDriveListPage& page);
// {"error": {"code": 404, "message": "File not found: x."}}: the message, or "" when unreadable.
std::string errorMessage(std::string_view body);
// A token answer; an error when there is no access token.
ns::ErrorPtr parseTokenAnswer(std::string_view body, DXGoogleDriveTokenAnswer& answer);
// "2026-01-02T03:04:05.678Z" as seconds since 1970; nil for any other form.
std::optional<double> secondsSince1970(const std::string& timestamp);
// Whether a name may stand as one path component.
bool isSafeName(const std::string& name);

}  // namespace DXGoogleDriveJSON
