/*
 * Runs each test with a sandbox folder as the main bundle and fills it with databases built from
 * inline texts. SetUp() must come before the helpers, which need the paths it prepares; TearDown()
 * puts back the previous bundle and drops the hyphenation table. buildDatabase() writes its inputs
 * to the sandbox and its output to databasePath(), which takes the file name from the dictionary
 * class, so writer and reader agree on it.
 */
#include "Dictionary/Tests/WordDatabaseFixture.hpp"

#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Hyphenation.hpp"

#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Hyphenation points from a table of hyphenated words.
class TableHyphenation final : public NSString_NYXAdditions::HyphenationSource {
public:
    explicit TableHyphenation(const std::vector<std::string>& hyphenated) {
        for (const auto& h : hyphenated) {
            std::string word;
            std::vector<ns::Integer> points;
            for (char c : h) {
                // A point is the length of the word so far in string units, not bytes, so umlauts
                // do not shift it. "Gar-din-stan-ge" gives 3, 6 and 10, in rising order.
                if (c == '-') points.push_back(ns::String(word).length());
                else word += c;
            }
            table_[ns::String(word)] = points;
        }
    }
    bool isOfferedForLocale(const ns::Locale&) const override { return true; }
    ns::Integer locationBeforeIndex(const ns::String& text, ns::Integer index, ns::Range,
                                    const ns::Locale&) const override {
        const auto found = table_.find(text);
        if (found == table_.end()) return ns::NotFound;
        // The points rise, so the last one below index is the nearest: for 3, 6 and 10 an index of
        // 10 gives 6, and an index of 3 gives NotFound.
        ns::Integer best = ns::NotFound;
        for (ns::Integer p : found->second)
            if (p < index) best = p;
        return best;
    }

private:
    std::map<ns::String, std::vector<ns::Integer>> table_;
};

}  // namespace

void WordDatabaseTest::SetUp() {
    UITest::SetUp();
    previousBundle_ = ns::Bundle::mainBundle()->bundlePath();
    resources_ = ns::String(sandboxHome() + "/Resources");
    std::filesystem::create_directories(resources_.UTF8String());
    ns::Bundle::setMainBundlePath(resources_);
}

void WordDatabaseTest::TearDown() {
    NSString_NYXAdditions::setHyphenationSource(nullptr);
    ns::Bundle::setMainBundlePath(previousBundle_);
    UITest::TearDown();
}

ns::String WordDatabaseTest::writeFile(const std::string& name, const std::string& contents) {
    const std::string path = sandboxHome() + "/" + name;
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is handed out. Binary mode keeps line ends as given.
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
    // A failed build is recorded above but does not stop the test; the caller then gets a default
    // report.
    return report.value_or(VLNWordDatabaseBuildReport{});
}

void WordDatabaseTest::useSyllables(std::vector<std::string> hyphenated) {
    NSString_NYXAdditions::setHyphenationSource(std::make_shared<TableHyphenation>(hyphenated));
}
