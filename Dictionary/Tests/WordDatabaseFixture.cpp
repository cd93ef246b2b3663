#include "Dictionary/Tests/WordDatabaseFixture.hpp"

#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"

#include <filesystem>
#include <fstream>

void WordDatabaseTest::SetUp() {
    UITest::SetUp();
    previousBundle_ = ns::Bundle::mainBundle()->bundlePath();
    resources_ = ns::String(sandboxHome() + "/Resources");
    std::filesystem::create_directories(resources_.UTF8String());
    ns::Bundle::setMainBundlePath(resources_);
}

void WordDatabaseTest::TearDown() {
    ns::Bundle::setMainBundlePath(previousBundle_);
    UITest::TearDown();
}

ns::String WordDatabaseTest::writeFile(const std::string& name, const std::string& contents) {
    const std::string path = sandboxHome() + "/" + name;
    std::ofstream(path, std::ios::binary) << contents;
    return ns::String(path);
}

ns::String WordDatabaseTest::databasePath(const std::string& language) const {
    return resources_.stringByAppendingPathComponent(
        VLNExtendedDictionary::databaseFileNameForLanguage(ns::String(language)));
}

VLNWordDatabaseBuildReport WordDatabaseTest::buildDatabase(const std::string& language, const std::string& words,
                                                           const std::string& thesaurus, const std::string& extras) {
    VLNWordDatabaseBuildOptions options;
    options.language = ns::String(language);
    options.wordListPath = writeFile("words-" + language + ".txt", words);
    if (!thesaurus.empty()) options.thesaurusPath = writeFile("thesaurus-" + language + ".dat", thesaurus);
    if (!extras.empty()) options.extrasPath = writeFile("extras-" + language + ".txt", extras);
    options.outputPath = databasePath(language);
    ns::ErrorPtr error;
    auto report = VLNWordDatabaseBuilder::build(options, &error);
    EXPECT_TRUE(report) << (error ? error->localizedDescription().UTF8String() : std::string());
    return report.value_or(VLNWordDatabaseBuildReport{});
}
