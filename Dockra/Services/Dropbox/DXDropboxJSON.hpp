// The Dropbox API's JSON, read and written: file and folder metadata, a
// listing page, the error union of a refused call, the download's result
// header, token answers, and the argument header's text. Everything here
// reads untrusted bytes and answers a value or an error record, never both.
//
// Limits, each with its reason: a body over 16 MiB is refused before it is
// parsed (a listing page of the service's own 2,000 entries is far below);
// a page of more than 25,000 entries is refused (the service never sends
// that many; a server that does wants the memory); nesting is bounded by the
// parser's depth check on values we descend into (we read two levels only).
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline const ns::String DXDropboxErrorDomain = u"app.velmora.dockra.dropbox";

struct DXDropboxMetadata {
    enum class Tag { File, Folder, Deleted };
    Tag tag = Tag::File;
    std::string name;
    std::string pathDisplay;
    std::string pathLower;
    std::string rev;             // files
    std::uint64_t size = 0;      // files
    std::string serverModified;  // files: "2026-01-02T03:04:05Z"
};

struct DXDropboxListPage {
    std::vector<DXDropboxMetadata> entries;  // deleted entries included; unsafe ones dropped
    bool hasMore = false;
    std::string cursor;
    std::vector<std::string> warnings;  // one line per dropped entry
};

// A route error: the call's own error union, answered with status 409.
struct DXDropboxRouteError {
    std::string summary;  // "path_lookup/not_found/.."
    std::string tag;      // "path_lookup", "path", "path_write", "reset" …
    std::string reason;   // the tag inside it: "not_found", "conflict" … (may be empty)
};

struct DXDropboxTokenAnswer {
    std::string accessToken;
    std::string refreshToken;
    std::string accountId;
};

namespace DXDropboxJSON {

constexpr std::size_t cMaximumBodyLength = 16u << 20;
constexpr std::size_t cMaximumEntriesPerPage = 25000;

// The body as a JSON object; an error for a body too long, not JSON, or not an object.
ns::ErrorPtr parseObject(std::string_view body, nlohmann::json& object);
// Metadata of one entry; nil when a field it needs is missing or of another
// type. `untagged` is the kind of an object without ".tag" (nil: refused).
std::optional<DXDropboxMetadata> metadataFromJSON(const nlohmann::json& value, const char* untagged = nullptr);
// A metadata object given as a body (get_metadata, upload) or inside
// {"metadata": …} (the _v2 routes); `untagged` as above.
ns::ErrorPtr parseMetadata(std::string_view body, bool wrapped, DXDropboxMetadata& metadata, const char* untagged = nullptr);
// list_folder and list_folder/continue. Entries whose name holds "/" or is
// "." or "..", or whose display path is not directly inside `listedFolder`
// (compared ignoring case; "" or "/" for the root), are dropped with a warning.
ns::ErrorPtr parseListPage(std::string_view body, const std::string& listedFolder, DXDropboxListPage& page);
// The Dropbox-API-Result header of a download.
ns::ErrorPtr parseResultHeader(std::string_view header, DXDropboxMetadata& metadata);
// A 409 body; a summary of what could be read when the union itself is unreadable (tag empty).
DXDropboxRouteError parseRouteError(std::string_view body);
// A token answer (/oauth2/token); an error when there is no access token.
ns::ErrorPtr parseTokenAnswer(std::string_view body, DXDropboxTokenAnswer& answer);

// The text of a Dropbox-API-Arg header: compact JSON with every character
// outside printable ASCII written as \uXXXX (HTTP header values carry bytes,
// and the service reads them as ASCII).
std::string argumentHeaderText(const nlohmann::json& arguments);

// "2026-01-02T03:04:05Z" as seconds since 1970; nil for any other form.
std::optional<double> secondsSince1970(const std::string& timestamp);

}  // namespace DXDropboxJSON
