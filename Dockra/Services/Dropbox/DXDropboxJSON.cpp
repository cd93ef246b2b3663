// Reading and writing the Dropbox API's JSON.
#include "Dockra/Services/Dropbox/DXDropboxJSON.hpp"
#include "Dockra/Services/DXServiceJSON.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <ctime>
#include <cstdio>

namespace DXDropboxJSON {

namespace {

using DXServiceJSON::member;
using DXServiceJSON::memberOfKind;
using DXServiceJSON::stringMember;

// Reads the service's answers through parseObject and, for files and folders, through
// metadataFromJSON, which holds the rules for a usable entry; single answers, listings and
// download headers differ only in what they add around it. In the other direction,
// argumentHeaderText writes call arguments as header text. Failed parses return the error made
// here, code 0 with a reason, and null means success.
ns::ErrorPtr unreadable(const std::string& what) {
    return ns::Error::errorWithDomain_code_message(DXDropboxErrorDomain, 0, ns::String("Dropbox sent an unreadable answer: " + what));
}

std::string lowercase(const std::string& text) { return ns::String(text).lowercaseString().UTF8String(); }

}  // namespace

ns::ErrorPtr parseObject(std::string_view body, nlohmann::json& object) {
    if (body.size() > cMaximumBodyLength) return unreadable("the answer is larger than 16 MiB");
    // A failed parse leaves a discarded value in object, so callers read it only after a null
    // return.
    object = nlohmann::json::parse(body, nullptr, false);
    if (object.is_discarded()) return unreadable("no JSON");
    if (!object.is_object()) return unreadable("no JSON object");
    return nullptr;
}

std::optional<DXDropboxMetadata> metadataFromJSON(const nlohmann::json& value, const char* untagged) {
    auto tag = stringMember(value, ".tag");
    // The default stands in only when .tag is absent; a .tag that is present but no string still
    // makes the entry unusable.
    if (!tag && untagged && !member(value, ".tag")) tag = untagged;
    auto name = stringMember(value, "name");
    if (!tag || !name) return std::nullopt;
    DXDropboxMetadata metadata;
    metadata.name = *name;
    metadata.pathDisplay = stringMember(value, "path_display").value_or("");
    metadata.pathLower = stringMember(value, "path_lower").value_or("");
    // Returns before the path, rev and size tests: a deleted entry needs nothing but its name, and
    // its path may be empty.
    if (*tag == "deleted") {
        metadata.tag = DXDropboxMetadata::Tag::Deleted;
        return metadata;
    }
    // The empty test comes first because front() needs a character.
    if (metadata.pathDisplay.empty() || metadata.pathDisplay.front() != '/') return std::nullopt;
    if (*tag == "folder") {
        metadata.tag = DXDropboxMetadata::Tag::Folder;
        return metadata;
    }
    if (*tag != "file") return std::nullopt;
    auto rev = stringMember(value, "rev");
    auto modified = stringMember(value, "server_modified");
    auto size = memberOfKind<std::uint64_t>(value, "size");
    // Tests presence, not value, for the size: a file of 0 bytes is accepted, one without a size
    // is not.
    if (!rev || rev->empty() || !modified || !size) return std::nullopt;
    metadata.rev = *rev;
    metadata.serverModified = *modified;
    metadata.size = *size;
    return metadata;
}

ns::ErrorPtr parseMetadata(std::string_view body, bool wrapped, DXDropboxMetadata& metadata, const char* untagged) {
    nlohmann::json object;
    if (ns::ErrorPtr error = parseObject(body, object)) return error;
    // value points into object, which therefore has to live until the metadata has been built from
    // it.
    const nlohmann::json* value = wrapped ? member(object, "metadata") : &object;
    if (!value) return unreadable("no metadata");
    auto found = metadataFromJSON(*value, untagged);
    if (!found) return unreadable("metadata without the fields it needs");
    metadata = *found;
    return nullptr;
}

ns::ErrorPtr parseListPage(std::string_view body, const std::string& listedFolder, DXDropboxListPage& page) {
    nlohmann::json object;
    if (ns::ErrorPtr error = parseObject(body, object)) return error;
    const nlohmann::json* entries = member(object, "entries");
    const auto hasMore = memberOfKind<bool>(object, "has_more");
    if (!entries || !entries->is_array()) return unreadable("a listing without entries");
    // Without this, a missing has_more would pass for false and a partial listing would look
    // complete.
    if (!hasMore) return unreadable("a listing without has_more");
    if (entries->size() > cMaximumEntriesPerPage) return unreadable("a listing page of more than 25000 entries");
    page.hasMore = *hasMore;
    page.cursor = stringMember(object, "cursor").value_or("");
    // The cursor is what the next page is asked with; on the last page an empty one is accepted.
    if (page.hasMore && page.cursor.empty()) return unreadable("more entries announced without a cursor");
    // The root becomes an empty prefix, so A.txt in it is expected at /a.txt and not at //a.txt.
    const std::string folder = lowercase(listedFolder == "/" ? std::string() : listedFolder);
    for (const nlohmann::json& entry : *entries) {
        auto metadata = metadataFromJSON(entry);
        // One malformed entry fails the whole page, while an unusable name or a foreign path below
        // drops just that entry. Entries read before it are already in page, so the page counts
        // only after a null return.
        if (!metadata) return unreadable("a listing entry without the fields it needs");
        const std::string& name = metadata->name;
        if (!DXServiceJSON::isSafeName(name)) {
            page.warnings.push_back("Dropbox listing: dropped an entry with the name \"" + name + "\"");
            continue;
        }
        if (metadata->tag != DXDropboxMetadata::Tag::Deleted && lowercase(metadata->pathDisplay) != folder + "/" + lowercase(name)) {
            page.warnings.push_back("Dropbox listing: dropped an entry outside the listed folder: " + metadata->pathDisplay);
            continue;
        }
        page.entries.push_back(std::move(*metadata));
    }
    return nullptr;
}

ns::ErrorPtr parseResultHeader(std::string_view header, DXDropboxMetadata& metadata) {
    if (header.empty()) return unreadable("a download without its Dropbox-API-Result");
    nlohmann::json object;
    if (ns::ErrorPtr error = parseObject(header, object)) return error;
    auto found = metadataFromJSON(object, "file");
    // An explicit .tag wins over the default given above, so folder or deleted metadata can still
    // arrive here and is refused.
    if (!found || found->tag != DXDropboxMetadata::Tag::File) return unreadable("a Dropbox-API-Result without file metadata");
    metadata = *found;
    return nullptr;
}

DXDropboxRouteError parseRouteError(std::string_view body) {
    DXDropboxRouteError routeError;
    nlohmann::json object;
    // A non-null result is the failure; the caller still gets a route error to report, with empty
    // tag and reason.
    if (parseObject(body, object)) {
        routeError.summary = "unreadable error answer";
        return routeError;
    }
    routeError.summary = stringMember(object, "error_summary").value_or("");
    const nlohmann::json* error = member(object, "error");
    if (!error) return routeError;
    routeError.tag = stringMember(*error, ".tag").value_or("");
    // The tag names the member that holds the detail: {".tag": "path", "path": {".tag":
    // "not_found"}} gives the tag path and the reason not_found. With an empty tag there is no
    // member to look up.
    if (const nlohmann::json* inner = routeError.tag.empty() ? nullptr : member(*error, routeError.tag.c_str())) {
        routeError.reason = stringMember(*inner, ".tag").value_or("");
    }
    // Uploads put the reason beside the tag: {".tag": "path", "reason": {".tag": "conflict"}}.
    if (routeError.reason.empty()) {
        if (const nlohmann::json* reason = member(*error, "reason")) routeError.reason = stringMember(*reason, ".tag").value_or("");
    }
    return routeError;
}

ns::ErrorPtr parseTokenAnswer(std::string_view body, DXDropboxTokenAnswer& answer) {
    nlohmann::json object;
    if (ns::ErrorPtr error = parseObject(body, object)) return error;
    auto access = stringMember(object, "access_token");
    // Only the access token is required; a missing refresh token or account id is handed on as an
    // empty string.
    if (!access || access->empty()) return unreadable("a token answer without an access token");
    answer.accessToken = *access;
    answer.refreshToken = stringMember(object, "refresh_token").value_or("");
    answer.accountId = stringMember(object, "account_id").value_or("");
    return nullptr;
}

std::string argumentHeaderText(const nlohmann::json& arguments) {
    // ensure_ascii escapes everything above U+007F (as surrogate pairs past
    // the BMP); DEL is the one ASCII control it leaves as it is.
    std::string text = arguments.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // The text is pure ASCII by now, so a byte test cannot hit part of a longer character. The
        // escape stands for the same character in JSON, so the arguments keep their value.
        if (c == '\x7f') escaped += "\\u007f";
        else escaped += c;
    }
    return escaped;
}

std::optional<double> secondsSince1970(const std::string& timestamp) {
    if (timestamp.size() != 20) return std::nullopt;
    std::tm parts{};
    char zone = 0;
    int consumed = 0;
    // Seven conversions include the zone letter but not %n. With the length fixed at 20, consumed
    // rules out shorter fields followed by extra text.
    if (std::sscanf(timestamp.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour,
                    &parts.tm_min, &parts.tm_sec, &zone, &consumed) != 7 ||
        zone != 'Z' || consumed != 20)
        return std::nullopt;
    // The ranges are tested while month and year are still as written; only then are they shifted
    // to tm's form, 2026-01 becoming 126 and 0.
    if (parts.tm_mon < 1 || parts.tm_mon > 12 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 ||
        parts.tm_sec > 60)
        return std::nullopt;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return static_cast<double>(timegm(&parts));
}

}  // namespace DXDropboxJSON
