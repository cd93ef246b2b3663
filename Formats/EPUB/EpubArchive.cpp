// Unpacking with minizip into a folder that nothing in the archive can leave.
#include "Formats/EPUB/EpubArchive.hpp"

#include "Formats/EPUB/ZipWriter.hpp"
#include "Formats/Extraction/ZipPart.hpp"

#include <minizip/unzip.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <vector>

namespace formats {

namespace {

// Unpacks a zip archive below a folder and resolves references against such a folder without
// letting them out of it. Both unpackArchive overloads open their source and hand it to
// unpackOpenedArchive, which walks the entries, normalizes and checks each name, and only then
// lets makeFolders or unpackEntry touch the disk. One byte total runs through all entries, so the
// caps hold for the whole archive. The first failure ends the walk, and what was written before it
// stays in the folder. resolvedPathInsideFolder works separately, on paths rather than archives.
struct ArchiveCloser {
    void operator()(void* archive) const { unzClose(static_cast<unzFile>(archive)); }
};

namespace fs = std::filesystem;

// Reads the entry's date as local time. The archive's year is the full one while std::tm counts
// from 1900, so 2024 becomes 124; months count from 0 on both sides and pass unchanged.
time_t entryTime(const unz_file_info64& info) {
    std::tm moment{};
    moment.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
    moment.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    moment.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    moment.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    moment.tm_min = static_cast<int>(info.tmu_date.tm_min);
    moment.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    // A negative value lets mktime work out whether daylight saving applied on that date.
    moment.tm_isdst = -1;
    return std::mktime(&moment);
}

// Makes every folder of the relative path below the root, refusing to pass
// through anything that is not a real folder (a link the archive could not
// have made, but the folder might hold).
bool makeFolders(const std::string& root, const std::string& relative) {
    // Grows the path one component per turn: for "a/b" it checks or makes root/a, then root/a/b.
    // The root itself is not checked here.
    std::string path = root;
    std::size_t start = 0;
    while (start < relative.size()) {
        const std::size_t slash = relative.find('/', start);
        const std::size_t end = slash == std::string::npos ? relative.size() : slash;
        path += "/" + relative.substr(start, end - start);
        std::error_code error;
        // symlink_status looks at the link itself; plain status would follow it and report a link
        // to a folder as a folder.
        const fs::file_status status = fs::symlink_status(path, error);
        if (fs::exists(status)) {
            if (!fs::is_directory(status)) return false;
        } else if (!fs::create_directory(path, error)) {
            return false;
        }
        // Steps over the slash. After the last component this lands one past the size, which ends
        // the loop.
        start = end + 1;
    }
    return true;
}

UnpackResult unpackEntry(unzFile archive, const std::string& root, const std::string& name, const unz_file_info64& info,
                         const UnpackLimits& limits, std::uint64_t* total) {
    const std::size_t lastSlash = name.rfind('/');
    // The parent folders come first because opening a file makes none; a name without a slash goes
    // straight into the root.
    if (lastSlash != std::string::npos && !makeFolders(root, name.substr(0, lastSlash))) return UnpackResult::WriteFailed;
    if (unzOpenCurrentFile(archive) != UNZ_OK) return UnpackResult::BrokenEntry;
    const std::string path = root + "/" + name;
    // Only regular files are written over: never through a link, never a folder.
    std::error_code error;
    const fs::file_status existing = fs::symlink_status(path, error);
    std::ofstream file;
    // When a link or folder holds the name, the stream stays unopened but still tests good below.
    // The first write then fails, or the close does for an empty entry, and both give WriteFailed.
    if (!fs::exists(existing) || fs::is_regular_file(existing)) file.open(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        unzCloseCurrentFile(archive);
        return UnpackResult::WriteFailed;
    }
    std::vector<char> buffer(1 << 16);
    std::uint64_t written = 0;
    UnpackResult result = UnpackResult::Done;
    while (true) {
        // Gives the number of bytes inflated, 0 at the end of the entry and a negative value on an
        // error.
        const int read = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read == 0) break;
        if (read < 0) {
            result = UnpackResult::BrokenEntry;
            break;
        }
        written += static_cast<std::uint64_t>(read);
        *total += static_cast<std::uint64_t>(read);
        // Checked before the write, so the piece that passes a cap never reaches the file;
        // reaching a cap exactly is still allowed.
        if (written > limits.maxEntryBytes || *total > limits.maxTotalBytes) {
            result = UnpackResult::TooLarge;
            break;
        }
        if (!file.write(buffer.data(), read)) {
            result = UnpackResult::WriteFailed;
            break;
        }
    }
    // Closing the entry checks its CRC once it was read to the end.
    if (unzCloseCurrentFile(archive) != UNZ_OK && result == UnpackResult::Done) result = UnpackResult::BrokenEntry;
    // Closed before the time is set, since flushing buffered bytes later would change the
    // modification time again.
    file.close();
    if (result != UnpackResult::Done) return result;
    // Catches bytes that were buffered by write but could not be flushed by the close.
    if (!file) return UnpackResult::WriteFailed;
    const auto moment = std::chrono::system_clock::from_time_t(entryTime(info));
    // The error is ignored on purpose of the result: a file whose time cannot be set still counts
    // as unpacked.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(moment), error);
    return UnpackResult::Done;
}

}  // namespace

UnpackResult unpackArchive(const ns::String& archivePath, const ns::String& folder, const UnpackLimits& limits) {
    return unpackOpenedArchive(unzOpen64(archivePath.UTF8String().c_str()), folder, limits);
}

UnpackResult unpackArchive(ByteView bytes, const ns::String& folder, const UnpackLimits& limits) {
    return unpackOpenedArchive(zipOpenInMemory(bytes), folder, limits);
}

UnpackResult unpackOpenedArchive(void* opened, const ns::String& folder, const UnpackLimits& limits) {
    // Owns the handle from here on, so every return below closes the archive.
    std::unique_ptr<void, ArchiveCloser> archive(opened);
    if (!archive) return UnpackResult::NotAnArchive;
    unzFile zip = static_cast<unzFile>(archive.get());
    const std::string root = folder.UTF8String();
    std::uint64_t entries = 0;
    std::uint64_t total = 0;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        // Folders and skipped names count too; with the default cap the 10001st entry ends the
        // unpacking.
        if (++entries > limits.maxEntries) return UnpackResult::TooLarge;
        unz_file_info64 info{};
        char rawName[4096];
        if (unzGetCurrentFileInfo64(zip, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK) {
            return UnpackResult::BrokenEntry;
        }
        // size_filename is the length the archive declares and may exceed the buffer, so the copy
        // stops at 4095 bytes.
        std::string name(rawName, std::min<std::size_t>(info.size_filename, sizeof rawName - 1));
        // Done before the folder test and the name check, so both see a single kind of separator.
        for (char& character : name) {
            if (character == '\\') character = '/';
        }
        // Must be read before the next line strips the trailing slashes that mark a folder.
        const bool isFolder = !name.empty() && name.back() == '/';
        while (!name.empty() && name.back() == '/') name.pop_back();
        if (!isSafeEntryName(ns::String(name))) continue;
        if (isFolder) {
            if (!makeFolders(root, name)) return UnpackResult::WriteFailed;
            continue;
        }
        const UnpackResult result = unpackEntry(zip, root, name, info, limits, &total);
        if (result != UnpackResult::Done) return result;
    }
    return UnpackResult::Done;
}

std::optional<ns::String> resolvedPathInsideFolder(const ns::String& root, const ns::String& base, const ns::String& relative) {
    static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
    const std::string text = relative.UTF8String();
    if (text.empty() || text.front() == '/' || text.find('\\') != std::string::npos ||
        text.find('\0') != std::string::npos || std::regex_search(text, scheme)) {
        return std::nullopt;
    }
    std::error_code error;
    // The root is resolved as well; if it lay behind a link, the resolved path would otherwise not
    // start with it.
    const fs::path canonicalRoot = fs::weakly_canonical(fs::path(root.UTF8String()), error);
    if (error) return std::nullopt;
    // Resolves links in the part that exists and normalizes the rest, so the target need not
    // exist.
    const fs::path resolved = fs::weakly_canonical(fs::path(base.UTF8String()) / text, error);
    if (error) return std::nullopt;
    const std::string rootText = canonicalRoot.string();
    const std::string resolvedText = resolved.string();
    // The character after the prefix must be a slash: for root "/books/a", "/books/ab/x" shares
    // the prefix but has 'b' there. The size test rejects the root itself and keeps that index in
    // range.
    if (resolvedText.size() <= rootText.size() + 1 || resolvedText.compare(0, rootText.size(), rootText) != 0 ||
        resolvedText[rootText.size()] != '/') {
        return std::nullopt;
    }
    return ns::String(resolvedText);
}

}  // namespace formats
