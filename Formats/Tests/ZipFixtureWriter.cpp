// Temporary files and small zip archives for the extraction tests.
#include "Formats/Testing/CompoundFileWriter.hpp"

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace formats::testing {

// Writes test files and zip archives into a folder under the system's temporary directory that is
// named after the running test, so equal file names in different tests do not collide. The folder
// name comes from the test framework, so both functions must be called while a test runs. A file
// of the same name from an earlier run is overwritten.
std::string writeTemporaryFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora-formats-tests" /
                                   (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::create_directories(folder);
    std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string writeTemporaryZip(const std::string& name, const std::vector<ZipEntry>& entries, int level) {
    // Writing an empty file first creates the folder and yields the path; the archive then
    // replaces that file.
    std::string path = writeTemporaryFile(name, {});
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(archive, nullptr);
    if (!archive) return path;
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, level, 0),
                  ZIP_OK);
        zipWriteInFileInZip(archive, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
        zipCloseFileInZip(archive);
    }
    // Closing writes the central directory, without which readers find no entries.
    zipClose(archive, nullptr);
    return path;
}

}  // namespace formats::testing
