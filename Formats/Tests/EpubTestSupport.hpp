// Helpers of the book tests: the dictionary's languages as a fake source,
// pictures, reading back the entries of a written book, and running the
// outside checkers on it.
#pragma once

#include "Formats/EPUB/VLNLanguageSource.hpp"

#include "Platform/Graphics/Image.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <string>
#include <vector>

namespace formats::testing {

// The dictionary's 29 supported languages; the current one is "de_DE".
class FakeLanguageSource : public VLNLanguageSource {
public:
    ns::String getCurrentLanguage() const override { return u"de_DE"; }
    std::vector<ns::String> getListOfSupportedLanguages() const override;
};

// Registers the fake language source for every test.
class EpubTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override;
};

struct ZipEntryInfo {
    std::string name;
    int method = 0;            // 0 stored, 8 deflated
    unsigned long flag = 0;    // general-purpose bits
    std::string bytes;
};

// Every entry of the archive in its order; empty when it does not open.
std::vector<ZipEntryInfo> readZipEntries(const std::string& path);
std::vector<std::string> zipEntryNames(const std::string& path);
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

// A small opaque picture.
ui::ImagePtr makePicture(int width, int height);

// Runs a shell command; its exit status, output (both streams) in *output.
int runCommand(const std::string& command, std::string* output);
bool hasProgram(const char* name);
// How to run the EPUB checker: Debian installs it as a Java archive that is
// run with the Java runtime. Empty when either is missing.
std::string epubcheckCommand();

// The text as UTF-8, to compare with a literal.
inline std::string utf8(const ns::String& text) { return text.UTF8String(); }

}  // namespace formats::testing
