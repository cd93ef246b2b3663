// The Box API's JSON, read: items (files, folders, web links), a folder's
// items page, token answers and error bodies. Everything here reads
// untrusted bytes and answers a value or an error record, never both.
//
// Limits: a body over 16 MiB is refused before it is parsed (a page of the
// service's 1,000 items is far below). Items whose name is empty, "." or
// "..", or holds "/", are dropped from a page with a warning: their display
// paths could not be told apart from their folder's or another's.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline const ns::String DXBoxJSONErrorDomain = u"app.velmora.dockra.box.json";

struct DXBoxItem {
    std::string type;  // "folder", "file", "web_link" …
    std::string id;
    std::string name;
    std::optional<std::uint64_t> size;
    std::string createdAt;   // "2026-01-02T03:04:05-08:00"
    std::string modifiedAt;
    std::string etag;
    bool isFolder() const { return type == "folder"; }
};

struct DXBoxItemsPage {
    std::vector<DXBoxItem> entries;       // unsafe entries dropped
    std::size_t receivedCount = 0;        // entries the page held, dropped ones included
    std::optional<std::uint64_t> totalCount;
    std::vector<std::string> warnings;    // one line per dropped entry
};

struct DXBoxTokenAnswer {
    std::string accessToken;
    std::string refreshToken;  // empty when none came
    double expiresIn = 0;
};

struct DXBoxErrorBody {
    std::string code;     // "not_found", "item_name_in_use" …
    std::string message;  // the service's words, one line, shortened
};

namespace DXBoxJSON {

constexpr std::size_t cMaximumBodyLength = 16u << 20;

// The body as a JSON object; an error for a body too long, not JSON, or not an object.
ns::ErrorPtr parseObject(std::string_view body, nlohmann::json& object);
// Ids go into call addresses: only letters, digits, "_" and "-", at most 64.
bool isBoxId(const std::string& id);
// One item; nil when its type is missing or its id is missing or no Box id.
std::optional<DXBoxItem> itemFromJSON(const nlohmann::json& value);
// An item answered as the body (files, folders, copy, rename).
ns::ErrorPtr parseItem(std::string_view body, DXBoxItem& item);
// The answer of an upload: {"total_count": 1, "entries": [item]}.
ns::ErrorPtr parseUploadAnswer(std::string_view body, DXBoxItem& item);
// GET /folders/{id}/items.
ns::ErrorPtr parseItemsPage(std::string_view body, DXBoxItemsPage& page);
// A token answer (/oauth2/token); an error when there is no access token.
ns::ErrorPtr parseTokenAnswer(std::string_view body, DXBoxTokenAnswer& answer);
// An error body {"type": "error", "status": 404, "code": "not_found", "message": "…"};
// empty fields when it cannot be read.
DXBoxErrorBody parseErrorBody(std::string_view body);
// Whether a name may stand as one component of a display path.
bool isSafeName(const std::string& name);
// "2026-01-02T03:04:05Z" or with "+hh:mm"/"-hh:mm" as seconds since 1970; nil for any other form.
std::optional<double> secondsSince1970(const std::string& timestamp);

}  // namespace DXBoxJSON
