// Reading the Drive service's JSON.
#include "Dockra/Services/GoogleDrive/DXGoogleDriveJSON.hpp"
#include "Dockra/Services/DXServiceJSON.hpp"

#include "Platform/Foundation/Values/Format.hpp"

#include <charconv>
#include <cmath>
#include <ctime>

namespace DXGoogleDriveJSON {

namespace {

// The parsers below return such an error on failure and null on success.
ns::ErrorPtr unreadable(const std::string& text) {
    return ns::Error::errorWithDomain_code_message(DXGoogleDriveErrorDomain, 0, ns::String("Google Drive - " + text));
}

using DXServiceJSON::memberOfKind;

// A member for which memberOfKind finds no string becomes "", so callers test for an empty string
// to see that something is missing.
std::string stringField(const nlohmann::json& object, const char* key) {
    return memberOfKind<std::string>(object, key).value_or(std::string());
}

std::optional<std::uint64_t> sizeField(const nlohmann::json& object) {
    auto found = object.find("size");
    if (found == object.end()) return std::nullopt;
    // The unsigned case comes first because is_number_integer is also true for unsigned numbers;
    // reading those as signed would turn values above the signed range negative.
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        return value < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(value));
    }
    if (!found->is_string()) return std::nullopt;
    const std::string text = found->get<std::string>();
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number: "1024" gives 1024, while "12a" stops early and gives nil.
    // A minus sign is accepted by from_chars, hence the separate test for negative values.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

}  // namespace

ns::ErrorPtr parseObject(std::string_view body, nlohmann::json& object) {
    if (body.size() > cMaximumBodyLength) return unreadable("The answer is too long.");
    // With exceptions switched off, broken JSON comes back as a discarded value, which the next
    // line tests.
    object = nlohmann::json::parse(body, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        object = nlohmann::json();
        return unreadable("The answer could not be read.");
    }
    return nullptr;
}

std::optional<DXGoogleDriveFile> fileFromJSON(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    DXGoogleDriveFile file;
    file.id = stringField(value, "id");
    // The id is the one member a file cannot do without; other missing text members are left
    // empty.
    if (file.id.empty()) return std::nullopt;
    file.name = stringField(value, "name");
    file.mimeType = stringField(value, "mimeType");
    file.size = sizeField(value);
    file.modifiedTime = stringField(value, "modifiedTime");
    file.createdTime = stringField(value, "createdTime");
    if (auto parents = value.find("parents"); parents != value.end() && parents->is_array()) {
        for (const auto& parent : *parents) {
            if (parent.is_string()) file.parents.push_back(parent.get<std::string>());
        }
    }
    if (auto trashed = memberOfKind<bool>(value, "trashed")) file.trashed = *trashed;
    // Keeps the complete JSON, so members that have no field of their own stay available.
    file.resource = value;
    return file;
}

ns::ErrorPtr parseFile(std::string_view body, DXGoogleDriveFile& file) {
    nlohmann::json object;
    if (ns::ErrorPtr error = parseObject(body, object)) return error;
    auto parsed = fileFromJSON(object);
    if (!parsed) return unreadable("The answer holds no file.");
    // The caller's file is replaced only here, after everything succeeded; on an error it keeps
    // its old content.
    file = std::move(*parsed);
    return nullptr;
}

bool isSafeName(const std::string& name) { return DXServiceJSON::isSafeName(name); }

// Files and warnings are appended to what the page already holds, while the token is replaced. An
// unusable entry costs only itself: of three entries, one without an id, two become files and one
// a warning. A missing "files" array is an error, an empty one is not.
ns::ErrorPtr parseListPage(std::string_view body, DXGoogleDriveListPage& page) {
    nlohmann::json object;
    if (ns::ErrorPtr error = parseObject(body, object)) return error;
    auto files = object.find("files");
    if (files == object.end() || !files->is_array()) return unreadable("The listing holds no files.");
    for (const auto& value : *files) {
        auto file = fileFromJSON(value);
        if (!file) {
            page.warnings.push_back("Google Drive - Skipped a listed item without an id.");
            continue;
        }
        if (!isSafeName(file->name)) {
            page.warnings.push_back(ns::stringWithFormat("Google Drive - Skipped item %@: its name cannot be shown as a path.",
                                                         ns::String(file->id))
                                        .UTF8String());
            continue;
        }
        page.files.push_back(std::move(*file));
    }
    // An empty token means that the answer named no further page.
    page.nextPageToken = stringField(object, "nextPageToken");
    return nullptr;
}

std::string errorMessage(std::string_view body) {
    if (body.size() > cMaximumBodyLength) return {};
    auto object = nlohmann::json::parse(body, nullptr, false);
    // This also covers text that is not JSON, since a discarded value is no object. An empty
    // result means that no message was found.
    if (!object.is_object()) return {};
    auto error = object.find("error");
    if (error == object.end()) return {};
    if (error->is_string()) {
        // The token endpoint: {"error": "invalid_grant", "error_description": "…"}
        const std::string description = stringField(object, "error_description");
        return error->get<std::string>() + (description.empty() ? "" : ": " + description);
    }
    return error->is_object() ? stringField(*error, "message") : std::string();
}

ns::ErrorPtr parseTokenAnswer(std::string_view body, DXGoogleDriveTokenAnswer& answer) {
    nlohmann::json object;
    if (ns::ErrorPtr error = parseObject(body, object)) return error;
    answer.accessToken = stringField(object, "access_token");
    answer.refreshToken = stringField(object, "refresh_token");
    // A lifetime that is missing, negative or not finite leaves expiresIn as the caller passed it
    // in.
    if (auto seconds = memberOfKind<double>(object, "expires_in"); seconds && std::isfinite(*seconds) && *seconds >= 0)
        answer.expiresIn = *seconds;
    // Tested last, so on this error the answer's tokens have already been overwritten.
    if (answer.accessToken.empty()) return unreadable("The token answer holds no access token.");
    return nullptr;
}

std::optional<double> secondsSince1970(const std::string& timestamp) {
    std::tm parts{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    // The %n stores how many characters were read and does not count towards the six results;
    // parsing goes on from that position.
    if (std::sscanf(timestamp.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6) {
        return std::nullopt;
    }
    double fraction = 0;
    std::size_t at = static_cast<std::size_t>(used);
    if (at < timestamp.size() && timestamp[at] == '.') {
        double scale = 0.1;
        for (++at; at < timestamp.size() && std::isdigit(static_cast<unsigned char>(timestamp[at])); ++at, scale /= 10) {
            // Each digit weighs a tenth of the one before: ".25" adds 2 × 0.1 and 5 × 0.01.
            fraction += (timestamp[at] - '0') * scale;
        }
    }
    // Exactly one character may be left, and it must be "Z"; an offset such as "+02:00" gives nil.
    // The length test comes first, so the index is valid when it is used.
    if (at + 1 != timestamp.size() || timestamp[at] != 'Z') return std::nullopt;
    // Second 60 allows for leap seconds. The day is not matched to the month, so timegm carries
    // February 30 over into March.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the parts as UTC, where mktime would apply the local time zone.
    // "1970-01-02T00:00:00.5Z" gives 86400.5.
    return static_cast<double>(timegm(&parts)) + fraction;
}

}  // namespace DXGoogleDriveJSON
