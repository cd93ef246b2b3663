/*
 * Checks the learned-words list on disk and the checker that uses it: a direct write and read, a
 * file with invalid bytes, then learning and forgetting. The first test calls the file functions
 * directly; the others go through the static `TextChecker` calls and compare the raw bytes at
 * `defaultPath()`. Those comparisons expect one word a line, in the order learned.
 */
#include "Platform/Services/TextChecker/LearnedWords.hpp"
#include "Platform/Services/TextChecker/TextChecker.hpp"

#include "Platform/Testing/PlatformTest.hpp"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

class LearnedWordsTests : public ns::testing::PlatformTest {
protected:
    // A file that cannot be opened gives an empty string, so comparing with non-empty text also
    // proves the file exists.
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(LearnedWordsTests, TheListIsWrittenForItsOwnerOnlyAndReadBack) {
    std::string path = svc::LearnedWords::defaultPath();
    ns::ErrorPtr error;
    ASSERT_TRUE(svc::LearnedWords::write(path, {"Velmora", "cœur"}, &error));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits from `st_mode`, leaving 0600: read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(svc::LearnedWords::read(path, &error), (std::vector<std::string>{"Velmora", "cœur"}));
    EXPECT_FALSE(error);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(LearnedWordsTests, ADamagedFileIsKeptAsideAndNeverOverwritten) {
    std::string path = svc::LearnedWords::defaultPath();
    // `std::ofstream` creates no directories, so the parent must exist before the bad bytes are
    // written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    { std::ofstream(path, std::ios::binary) << "Velmora\n\xff\xfe broken\n"; }
    std::string damaged = contents(path);

    EXPECT_TRUE(svc::TextChecker::learnedWords().empty());
    EXPECT_TRUE(svc::TextChecker::learnedWordsError());
    EXPECT_EQ(contents(path + ".damaged"), damaged);
    // Stops the test here, as `back()` on an empty container is undefined.
    ASSERT_FALSE(log().lines().empty());
    EXPECT_NE(log().lines().back().find(".damaged"), std::string::npos);

    // Learning goes on in a fresh list; the damaged one stays as it was.
    svc::TextChecker::learnWord(u"Pindle");
    EXPECT_EQ(contents(path), "Pindle\n");
    EXPECT_EQ(contents(path + ".damaged"), damaged);
}

TEST_F(LearnedWordsTests, LearningAndForgettingKeepTheFileInStep) {
    svc::TextChecker::learnWord(u"Velmora");
    // A repeated word must add no second line.
    svc::TextChecker::learnWord(u"Velmora");
    svc::TextChecker::learnWord(u"Pindle");
    EXPECT_TRUE(svc::TextChecker::hasLearnedWord(u"Velmora"));
    EXPECT_EQ(contents(svc::LearnedWords::defaultPath()), "Velmora\nPindle\n");
    svc::TextChecker::unlearnWord(u"Velmora");
    svc::TextChecker::unlearnWord(u"unknown");
    EXPECT_FALSE(svc::TextChecker::hasLearnedWord(u"Velmora"));
    EXPECT_EQ(contents(svc::LearnedWords::defaultPath()), "Pindle\n");
}

}  // namespace
