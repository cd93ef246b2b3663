// Reading the Box API's JSON.
#include "Dockra/Services/Box/DXBoxJSON.hpp"
#include "Dockra/Services/DXServiceJSON.hpp"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace DXBoxJSON {

namespace {

using DXServiceJSON::member;
using DXServiceJSON::memberOfKind;
using DXServiceJSON::stringMember;

// Turns an answer's body into a value along one path: parseObject bounds and parses it, the parser
// for that call picks its members, and itemFromJSON builds the items. Failures come back as the
// error made here, code 0 with a short reason; null means success, and a single item or a token
// answer is filled in only then.
ns::ErrorPtr unreadable(const std::string& what) {
    return ns::Error::errorWithDomain_code_message(DXBoxJSONErrorDomain, 0, ns::String("Box sent an unreadable answer: " + what));
}

// Each line break character becomes one space, so the length is unchanged when it is tested; a
// text of 250 bytes keeps its first 200 and gains the ellipsis.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    if (text.size() > 200) text = text.substr(0, 200) + "…";
    return text;
}

}  // namespace

ns::ErrorPtr parseObject(std::string_view body, nlohmann::json& object) {
    if (body.size() > cMaximumBodyLength) return unreadable("the answer is larger than 16 MiB");
    // With exceptions off, malformed text yields a discarded value instead of a throw. It is
    // tested before is_object, which would fail too, so the two cases keep their own messages.
    object = nlohmann::json::parse(body, nullptr, false);
    if (object.is_discarded()) return unreadable("no JSON");
    if (!object.is_object()) return unreadable("no JSON object");
    return nullptr;
}

bool isBoxId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    // isalnum is undefined for negative values other than EOF, hence the unsigned char for bytes
    // above 127.
    for (unsigned char c : id) {
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    }
    return true;
}

bool isSafeName(const std::string& name) { return DXServiceJSON::isSafeName(name); }

std::optional<DXBoxItem> itemFromJSON(const nlohmann::json& value) {
    auto type = stringMember(value, "type");
    auto id = stringMember(value, "id");
    // Only type and id are required. A missing name turns into an empty one below, which the
    // callers refuse through isSafeName.
    if (!type || !id || !isBoxId(*id)) return std::nullopt;
    DXBoxItem item;
    item.type = *type;
    item.id = *id;
    item.name = stringMember(value, "name").value_or("");
    // Stays nil for a negative, fractional or textual size, which keeps an unknown size apart from
    // 0.
    item.size = memberOfKind<std::uint64_t>(value, "size");
    item.createdAt = stringMember(value, "created_at").value_or("");
    item.modifiedAt = stringMember(value, "modified_at").value_or("");
    item.etag = stringMember(value, "etag").value_or("");
    return item;
}

ns::ErrorPtr parseItem(std::string_view body, DXBoxItem& item) {
    nlohmann::json object;
    if (ns::ErrorPtr error = parseObject(body, object)) return error;
    auto parsed = itemFromJSON(object);
    if (!parsed) return unreadable("an item without type or id");
    if (!isSafeName(parsed->name)) return unreadable("an item without a usable name");
    item = *parsed;
    return nullptr;
}

ns::ErrorPtr parseUploadAnswer(std::string_view body, DXBoxItem& item) {
    nlohmann::json object;
    if (ns::ErrorPtr error = parseObject(body, object)) return error;
    const nlohmann::json* entries = member(object, "entries");
    // front() needs a non-empty array, so emptiness is refused first; entries after the first are
    // not read.
    if (!entries || !entries->is_array() || entries->empty()) return unreadable("an upload answer without its file");
    auto parsed = itemFromJSON(entries->front());
    if (!parsed || !isSafeName(parsed->name)) return unreadable("an upload answer without a usable file");
    item = *parsed;
    return nullptr;
}

ns::ErrorPtr parseItemsPage(std::string_view body, DXBoxItemsPage& page) {
    nlohmann::json object;
    if (ns::ErrorPtr error = parseObject(body, object)) return error;
    const nlohmann::json* entries = member(object, "entries");
    if (!entries || !entries->is_array()) return unreadable("a page without entries");
    page.totalCount = memberOfKind<std::uint64_t>(object, "total_count");
    // Taken before the loop drops anything: of 100 received entries with 2 unusable, this is 100
    // while 98 are added.
    page.receivedCount = entries->size();
    for (const nlohmann::json& entry : *entries) {
        auto item = itemFromJSON(entry);
        if (!item) {
            page.warnings.push_back("Box - Dropped an entry without type or id");
        } else if (!isSafeName(item->name)) {
            page.warnings.push_back("Box - Dropped the entry " + item->id + ": its name cannot stand in a path");
        } else {
            page.entries.push_back(std::move(*item));
        }
    }
    return nullptr;
}

ns::ErrorPtr parseTokenAnswer(std::string_view body, DXBoxTokenAnswer& answer) {
    nlohmann::json object;
    if (ns::ErrorPtr error = parseObject(body, object)) return error;
    auto access = stringMember(object, "access_token");
    if (!access || access->empty()) return unreadable("a token answer without access_token");
    answer.accessToken = *access;
    answer.refreshToken = stringMember(object, "refresh_token").value_or("");
    answer.expiresIn = memberOfKind<double>(object, "expires_in").value_or(0);
    return nullptr;
}

DXBoxErrorBody parseErrorBody(std::string_view body) {
    DXBoxErrorBody error;
    if (body.size() > cMaximumBodyLength) return error;
    nlohmann::json object = nlohmann::json::parse(body, nullptr, false);
    if (!object.is_object()) return error;
    // The API's errors carry "code" and "message"; the token endpoint's "error" and "error_description".
    error.code = oneLine(stringMember(object, "code").value_or(stringMember(object, "error").value_or("")));
    // The fallback applies when message is absent or no string; an empty message is kept.
    error.message = oneLine(stringMember(object, "message").value_or(stringMember(object, "error_description").value_or("")));
    return error;
}

std::optional<double> secondsSince1970(const std::string& timestamp) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    // %n is not part of the returned count, so six means that all the fields were read. Requiring
    // 19 consumed characters enforces the zero-padded form: 2026-1-2T03:04:05 also reads six
    // fields but stops at 17.
    if (std::sscanf(timestamp.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &consumed) != 6 ||
        consumed != 19)
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    std::string zone = timestamp.substr(19);
    if (!zone.empty() && zone.front() == '.') {  // fractions of a second are dropped
        // Starts past the dot, so .123Z leaves Z.
        std::size_t digits = 1;
        while (digits < zone.size() && std::isdigit(static_cast<unsigned char>(zone[digits]))) ++digits;
        zone = zone.substr(digits);
    }
    long offset = 0;
    if (zone != "Z") {
        int zoneHours = 0, zoneMinutes = 0, zoneConsumed = 0;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') ||
            std::sscanf(zone.c_str() + 1, "%2d:%2d%n", &zoneHours, &zoneMinutes, &zoneConsumed) != 2 || zoneConsumed != 5 ||
            zoneHours > 23 || zoneMinutes > 59)
            return std::nullopt;
        // -08:00 gives -28800; subtracting it at the end moves 03:04:05 local to 11:04:05 UTC.
        offset = (zoneHours * 3600L + zoneMinutes * 60L) * (zone[0] == '-' ? -1 : 1);
    }
    // tm counts years from 1900 and months from 0, so January 2026 is 126 and 0. timegm reads the
    // parts as UTC, whatever the device's time zone, and carries second 60 into the next minute.
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return static_cast<double>(timegm(&parts) - offset);
}

}  // namespace DXBoxJSON
