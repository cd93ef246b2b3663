// Writing zip archives entry by entry from files, as a book needs them:
// entry names in UTF-8, each entry dated with its file's modification time,
// stored or deflated at the default level.
//
// Example:
//   formats::ZipWriter zip(path);
//   bool ok = zip.isOpen() && zip.addFile(mimetypePath, "mimetype", formats::ZipCompression::Stored)
//             && zip.addFile(opfPath, "book.opf", formats::ZipCompression::Deflated);
//   ok = zip.close() && ok;
#pragma once

#include "Platform/Foundation/Values/String.hpp"

namespace formats {

enum class ZipCompression { Stored, Deflated };

// Whether a relative path may name an archive entry (or a file below a
// folder it is joined to): not empty, not absolute, no backslash, no NUL, no
// drive letter, and no empty, "." or ".." component. Unpackers that trust
// entry names would otherwise write outside their folder.
bool isSafeEntryName(const ns::String& name);

class ZipWriter {
public:
    // Creates (or truncates) the archive at the path; see isOpen.
    explicit ZipWriter(const ns::String& archivePath);
    // Closes an archive still open; the result is lost, so callers close themselves.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool isOpen() const { return archive_ != nullptr; }

    // Adds the file's bytes under the entry name. Entries stay in the classic
    // format unless the file needs the large one (4 GB and more), so a stored
    // entry's local header carries no extra field. NO when the entry name is
    // not safe (see isSafeEntryName), the file cannot be read or the entry
    // cannot be written (the archive is then unusable).
    bool addFile(const ns::String& filePath, const ns::String& entryName, ZipCompression compression);

    // Writes the central directory and closes the file; NO on any failure,
    // also of an earlier entry.
    bool close();

private:
    void* archive_ = nullptr;
    bool failed_ = false;
};

}  // namespace formats
