// The zip writer over minizip.
#include "Formats/EPUB/ZipWriter.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"

#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace formats {

namespace {

// General-purpose flag bit 11: the entry name is UTF-8.
constexpr unsigned long cZipUTF8NamesFlag = 1ul << 11;
constexpr unsigned long long cClassicZipLimit = 0xFFFFFFFFull;

// Entries are written in slices: minizip takes at most 4 GB a call.
constexpr std::size_t cWriteSlice = 1u << 20;

// Zip dates are local wall-clock times, as other tools read them.
zip_fileinfo infoForModificationTime(std::time_t modified) {
    // Zeroed first, so the date fields stay zero when localtime_r fails.
    zip_fileinfo info{};
    std::tm local{};
    if (localtime_r(&modified, &local)) {
        info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
        // tm_year counts from 1900, so 124 becomes 2024; the month stays zero-based on both sides.
        info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    }
    return info;
}

}  // namespace

bool isSafeEntryName(const ns::String& name) {
    const std::u16string_view text = name.view();
    if (text.empty() || text.front() == u'/') return false;
    if (text.find(u'\\') != std::u16string_view::npos || text.find(u'\0') != std::u16string_view::npos) return false;
    if (text.size() >= 2 && text[1] == u':') return false;  // "C:..." reads as a drive on some unpackers
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find(u'/', start);
        // The last component runs to the end of the text. "a/b" gives "a" and "b" and passes;
        // "a//b" and "a/" each give an empty component and are refused.
        const std::u16string_view component = text.substr(start, slash == std::u16string_view::npos ? slash : slash - start);
        if (component.empty() || component == u"." || component == u"..") return false;
        if (slash == std::u16string_view::npos) return true;
        start = slash + 1;
    }
}

ZipWriter::ZipWriter(const ns::String& archivePath) {
    archive_ = zipOpen64(archivePath.UTF8String().c_str(), APPEND_STATUS_CREATE);
}

ZipWriter::~ZipWriter() {
    if (archive_) zipClose(static_cast<zipFile>(archive_), nullptr);
}

bool ZipWriter::addFile(const ns::String& filePath, const ns::String& entryName, ZipCompression compression) {
    if (!archive_ || failed_) return false;
    if (!isSafeEntryName(entryName)) {
        failed_ = true;
        return false;
    }
    ns::ErrorPtr error;
    std::optional<ns::Dictionary> attributes =
        ns::FileManager::defaultManager().attributesOfItemAtPath_error(filePath, &error);
    // A missing or non-regular file returns NO without setting failed_, as do the open and seek
    // failures below: no entry has been started yet, so later entries and close can still succeed.
    if (!attributes || attributes->objectForKey(ns::NSFileType) != ns::Id(ns::NSFileTypeRegular)) return false;
    // The file is read a slice at a time: a book's entries never sit in memory whole.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(filePath.UTF8String().c_str(), "rb"), &std::fclose);
    if (!file || fseeko(file.get(), 0, SEEK_END) != 0) return false;
    const off_t size = ftello(file.get());
    if (size < 0 || fseeko(file.get(), 0, SEEK_SET) != 0) return false;

    // The current time stands in when the file has no modification date.
    std::time_t modified = std::time(nullptr);
    const ns::Id date = attributes->objectForKey(ns::NSFileModificationDate);
    if (date.date()) {
        modified = static_cast<std::time_t>(date.date()->timeIntervalSince1970());
    }
    const zip_fileinfo info = infoForModificationTime(modified);
    const bool stored = compression == ZipCompression::Stored;
    // The large format must be chosen before any data is written, so the size is measured first. A
    // size of exactly 0xFFFFFFFF already counts as large.
    const int large = static_cast<unsigned long long>(size) >= cClassicZipLimit ? 1 : 0;
    auto archive = static_cast<zipFile>(archive_);
    // The negative window size asks zlib for raw deflate data without its own header, as zip
    // entries need. Method and level 0 store the bytes unchanged.
    if (zipOpenNewFileInZip4_64(archive, entryName.UTF8String().c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, cZipUTF8NamesFlag, large) != ZIP_OK) {
        failed_ = true;
        return false;
    }
    bool ok = true;
    // An empty file gives an empty buffer and skips the loop, leaving a valid entry of no bytes. A
    // file of 2.5 MB takes two full slices and one of half a megabyte.
    std::vector<char> slice(static_cast<std::size_t>(std::min<off_t>(size, static_cast<off_t>(cWriteSlice))));
    for (off_t left = size; ok && left > 0;) {
        const std::size_t count = std::min(slice.size(), static_cast<std::size_t>(left));
        // A short read, for example when the file shrank after it was measured, fails the entry.
        ok = std::fread(slice.data(), 1, count, file.get()) == count &&
             zipWriteInFileInZip(archive, slice.data(), static_cast<unsigned>(count)) == ZIP_OK;
        left -= static_cast<off_t>(count);
    }
    // The entry is closed even after a failed write, since it was opened above.
    if (zipCloseFileInZip(archive) != ZIP_OK) ok = false;
    if (!ok) failed_ = true;
    return ok;
}

bool ZipWriter::close() {
    if (!archive_) return false;
    const bool closed = zipClose(static_cast<zipFile>(archive_), nullptr) == ZIP_OK;
    // Cleared whatever the result, so that neither the destructor nor a second close passes the
    // handle to zipClose again.
    archive_ = nullptr;
    return closed && !failed_;
}

}  // namespace formats
