// Tests of the word databases: a temporary resource folder as the app's
// bundle, and databases made by the builder from small inline lists.
#pragma once

#include "Dictionary/Builder/VLNWordDatabaseBuilder.hpp"
#include "Platform/UI/Testing/UITest.hpp"

#include <string>
#include <vector>

class WordDatabaseTest : public ui::testing::UITest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file of the sandbox with the given bytes; answers its path.
    ns::String writeFile(const std::string& name, const std::string& contents);
    // Builds "WordDB_XX.zvb" for the language into the resource folder from
    // a word list (one word a line) and optional thesaurus and extras texts.
    VLNWordDatabaseBuildReport buildDatabase(const std::string& language, const std::string& words,
                                             const std::string& thesaurus = "", const std::string& extras = "");
    ns::String databasePath(const std::string& language) const;
    // Hyphenation from a table ("Gar-din-stan-ge") instead of the installed
    // patterns, for cases about the splitting rule; the patterns come back
    // after the test.
    static void useSyllables(std::vector<std::string> hyphenated);
    const ns::String& resourceFolder() const { return resources_; }

private:
    ns::String resources_;
    ns::String previousBundle_;
};
