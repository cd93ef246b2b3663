// Writes small zip archives for the DOCX and ODT tests.
#include "Formats/Tests/CompoundFileWriter.hpp"

#include <minizip/zip.h>

#include <gtest/gtest.h>

namespace formats::testing {

std::string writeTemporaryZip(const std::string& name, const std::vector<ZipEntry>& entries) {
    std::string path = writeTemporaryFile(name, {});
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(archive, nullptr);
    if (!archive) return path;
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        zipWriteInFileInZip(archive, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
        zipCloseFileInZip(archive);
    }
    zipClose(archive, nullptr);
    return path;
}

}  // namespace formats::testing
