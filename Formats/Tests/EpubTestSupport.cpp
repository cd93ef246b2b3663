// Helpers of the book tests.
#include "Formats/Tests/EpubTestSupport.hpp"

#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Text/Color.hpp"

#include <minizip/unzip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace formats::testing {

// Gives the book tests a fixed set of languages and the tools to look at a finished book from
// outside. The fixture registers the fake language source before a test body runs. Archives are
// read back whole into memory through minizip, and the outside checkers run through the shell.
// Several helpers report failure by an empty result or -1, not by throwing, so a caller has to
// check what it gets.
std::vector<ns::String> FakeLanguageSource::getListOfSupportedLanguages() const {
    return {u"cs_CZ", u"da_DK", u"de_DE", u"en_US", u"en_GB", u"en_AU", u"en_CA", u"en_IN", u"en_SG", u"es_ES",
            u"es_MX", u"fr_FR", u"it_IT", u"hu_HU", u"nl_NL", u"nb_NO", u"pl_PL", u"pt_PT", u"pt_BR", u"ru_RU",
            u"fi_FI", u"sv_SE", u"tr_TR", u"el_GR", u"hi",    u"ko_KR", u"vi_VN", u"ar",    u"ars"};
}

void EpubTest::SetUp() {
    PlatformTest::SetUp();
    VLNLanguageSource::registerSource(std::make_shared<FakeLanguageSource>());
}

std::vector<ZipEntryInfo> readZipEntries(const std::string& path) {
    std::vector<ZipEntryInfo> entries;
    unzFile archive = unzOpen64(path.c_str());
    if (!archive) return entries;
    // The loop ends at whatever status is not UNZ_OK: the regular end of the list as well as a
    // damaged directory. Entries gathered until then are returned.
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        ZipEntryInfo entry;
        entry.name = name;
        entry.method = static_cast<int>(info.compression_method);
        entry.flag = info.flag;
        // An entry that cannot be opened is still listed, with its name and method but empty
        // bytes.
        if (unzOpenCurrentFile(archive) == UNZ_OK) {
            std::vector<char> buffer(1 << 16);
            int count = 0;
            // The count is 0 at the end of the entry and negative on an error. Both stop the loop,
            // and the bytes read so far stay.
            while ((count = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
                entry.bytes.append(buffer.data(), static_cast<size_t>(count));
            }
            unzCloseCurrentFile(archive);
        }
        entries.push_back(std::move(entry));
    }
    unzClose(archive);
    return entries;
}

std::vector<std::string> zipEntryNames(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : readZipEntries(path)) names.push_back(entry.name);
    return names;
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

ui::ImagePtr makePicture(int width, int height) {
    // Scale 1.0 makes one point one pixel, so a 60 by 90 picture has exactly 60 by 90 pixels.
    ui::GraphicsBeginImageContextWithOptions({static_cast<double>(width), static_cast<double>(height)}, true, 1.0);
    ui::GraphicsGetCurrentContext()->setFillColor(*ui::Color::colorWithRed_green_blue_alpha(0.2, 0.4, 0.8, 1.0));
    ui::GraphicsGetCurrentContext()->fillRect({{0, 0}, {static_cast<double>(width), static_cast<double>(height)}});
    // The image has to be taken while the context is still current, before the call that ends it.
    ui::ImagePtr image = ui::GraphicsGetImageFromCurrentImageContext();
    ui::GraphicsEndImageContext();
    return image;
}

int runCommand(const std::string& command, std::string* output) {
    // popen reads standard output alone, so the shell is told to send the error stream there too.
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, count);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code: a program ending with exit(1) gives 1 here,
    // one killed by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool hasProgram(const char* name) {
    std::string ignored;
    return runCommand(std::string("command -v ") + name, &ignored) == 0;
}

std::string epubcheckCommand() {
    const char* archive = "/usr/share/java/epubcheck.jar";
    // Callers test for the empty string before they build a command line from the result.
    if (!std::filesystem::exists(archive) || !hasProgram("java")) return std::string();
    return std::string("java -jar ") + archive;
}

}  // namespace formats::testing
