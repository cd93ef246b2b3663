/*
 * Turns a file URL into a small text record and later leads that record back to a file. Creation
 * writes a header and one "key value" line per field; resolution runs parse(), compares the item
 * at the recorded path, and calls findMoved() only when that comparison fails. identityOfPath()
 * serves both directions, so whatever it collects decides what counts as the same item. No state
 * is kept between calls, and a new field has to be both written by creation and read by parse().
 */
#include "Platform/Services/Bookmarks.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Services/URL.hpp"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace svc {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "velmora-bookmark 1";
// Where a moved file is looked for: everything below the folder that holds
// the recorded folder (so moves between sibling folders are found), or the
// nearest existing folder at most two levels further up; at most this many
// entries, so resolution stays quick on a big disk.
constexpr int kSearchLevelsUp = 2;
constexpr int kSearchEntryLimit = 20000;

// Two items are the same only if all four fields agree. Inode numbers can be reused after a
// deletion, so the birth time tells a newer file from the recorded one where the file system keeps
// it; without it both sides hold 0 and device and inode decide.
struct Identity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long birthSeconds = 0;  // 0 when the file system keeps no birth time
    unsigned long long birthNanoseconds = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
};

std::optional<Identity> identityOfPath(const std::string& path) {
    struct statx info {};
    // Flags of 0 make statx follow symbolic links, so a link yields the identity of its target. On
    // failure errno is left for the caller.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_BTIME, &info) != 0) return std::nullopt;
    Identity identity;
    // Major goes in the upper 32 bits and minor in the lower: device 8:1 becomes 8 * 2^32 + 1 =
    // 34359738369.
    identity.device = (static_cast<unsigned long long>(info.stx_dev_major) << 32) | info.stx_dev_minor;
    identity.inode = info.stx_ino;
    // statx can succeed without a birth time; the mask says whether the field was really filled
    // in.
    if (info.stx_mask & STATX_BTIME) {
        identity.birthSeconds = info.stx_btime.tv_sec;
        identity.birthNanoseconds = info.stx_btime.tv_nsec;
    }
    return identity;
}

// Hex keeps blanks and line breaks in a path from upsetting the line format: "/a" is written as
// "2f61".
std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::optional<std::string> bytesOfHex(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        auto [end, failure] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // from_chars stops at the first character that is no hex digit, so "4g" parses as 4 with
        // the end one short; checking the end refuses it.
        if (failure != std::errc() || end != hex.data() + i + 2) return std::nullopt;
        bytes += static_cast<char>(value);
    }
    return bytes;
}

struct Record {
    std::string path;
    Identity identity;
};

// Lines may come in any order after the header, and a repeated key overwrites the earlier value. A
// line without a blank or with a malformed known value refuses the whole bookmark.
std::optional<Record> parse(const ns::Data& bookmark) {
    std::istringstream lines{std::string(bookmark.asStringView())};
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) return std::nullopt;
    Record record;
    bool hasPath = false, hasInode = false;
    while (std::getline(lines, line)) {
        auto blank = line.find(' ');
        if (blank == std::string::npos) return std::nullopt;
        std::string_view key(line.data(), blank), value(line.data() + blank + 1, line.size() - blank - 1);
        auto number = [&value](auto& field) {
            // The whole value must be used up, so "12x" and an empty value both fail.
            auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), field);
            return failure == std::errc() && end == value.data() + value.size();
        };
        bool ok = true;
        if (key == "path") {
            auto bytes = bytesOfHex(value);
            // Only an absolute path without NUL is accepted, since the bytes later go to statx as
            // a C string.
            ok = bytes && !bytes->empty() && bytes->front() == '/' && bytes->find('\0') == std::string::npos;
            if (ok) record.path = *bytes;
            hasPath = ok;
        } else if (key == "device") ok = number(record.identity.device);
        else if (key == "inode") ok = (hasInode = number(record.identity.inode));
        else if (key == "birth") ok = number(record.identity.birthSeconds);
        else if (key == "birthns") ok = number(record.identity.birthNanoseconds);
        // Unknown keys (and "scope") are left for later versions.
        if (!ok) return std::nullopt;
    }
    // Device and birth may be absent and then stay 0; path and inode have no usable default.
    if (!hasPath || !hasInode) return std::nullopt;
    return record;
}

std::optional<std::string> findMoved(const Record& record) {
    // For /home/u/docs/a.txt the search starts at /home/u; if that is gone it climbs to /home.
    // Reaching the root gives up, so the whole disk is never walked.
    fs::path root = fs::path(record.path).parent_path().parent_path();
    std::error_code failure;
    for (int level = 0; !fs::is_directory(root, failure) && level < kSearchLevelsUp; ++level) root = root.parent_path();
    if (!fs::is_directory(root, failure) || root == root.root_path()) return std::nullopt;
    int seen = 0;
    for (fs::recursive_directory_iterator entry(root, fs::directory_options::skip_permission_denied, failure), end;
         !failure && entry != end && seen < kSearchEntryLimit; entry.increment(failure), ++seen) {
        // statx would report the target's identity for a link, and the link would be returned in
        // place of the moved file.
        if (entry->is_symlink(failure)) continue;
        auto identity = identityOfPath(entry->path().string());
        if (identity && *identity == record.identity) return entry->path().string();
    }
    return std::nullopt;
}

}  // namespace

namespace URL_Bookmarks {

std::optional<ns::Data> bookmarkDataWithOptions_includingResourceValuesForKeys_relativeToURL_error(
    const ns::URL& self, ns::UInteger options, const std::vector<ns::String>&, const ns::URLPtr&, ns::ErrorPtr* error) {
    const std::string path = fs::path(self.path().UTF8String()).lexically_normal().string();
    auto identity = self.isFileURL() ? identityOfPath(path) : std::nullopt;
    if (!identity) {
        if (error) *error = ns::fileErrorForErrno(self.isFileURL() ? errno : EINVAL, self.path(), ns::FileAccess::Reading);
        return std::nullopt;
    }
    std::ostringstream text;
    text << kHeader << "\n"
         << "scope " << ((options & NSURLBookmarkCreationWithSecurityScope) ? 1 : 0) << "\n"
         << "device " << identity->device << "\n"
         << "inode " << identity->inode << "\n"
         << "birth " << identity->birthSeconds << "\n"
         << "birthns " << identity->birthNanoseconds << "\n"
         << "path " << hexOf(path) << "\n";
    return ns::Data::fromString(text.str());
}

ns::URLPtr URLByResolvingBookmarkData_options_relativeToURL_bookmarkDataIsStale_error(
    const ns::Data& bookmark, ns::UInteger, const ns::URLPtr&, bool* isStale, ns::ErrorPtr* error) {
    // Set before anything can fail, so the caller's flag is defined on every return.
    if (isStale) *isStale = false;
    auto record = parse(bookmark);
    if (!record) {
        if (error) {
            *error = ns::Error::errorWithDomain_code_message(
                ns::NSCocoaErrorDomain, ns::NSFileReadCorruptFileError,
                "The file couldn’t be opened because it isn’t in the correct format.");
        }
        return nullptr;
    }
    auto atPath = identityOfPath(record->path);
    if (atPath && *atPath == record->identity) return ns::URL::fileURLWithPath(ns::String(record->path));
    std::optional<std::string> found = findMoved(*record);
    if (!found && atPath) found = record->path;  // replaced by another item under the same name
    if (!found) {
        if (error) *error = ns::fileErrorForErrno(ENOENT, ns::String(record->path), ns::FileAccess::Reading);
        return nullptr;
    }
    if (isStale) *isStale = true;
    return ns::URL::fileURLWithPath(ns::String(*found));
}

}  // namespace URL_Bookmarks

}  // namespace svc
