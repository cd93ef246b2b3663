#include "Platform/Testing/MissingTextsCheck.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/MissingTexts.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace ns::testing {

namespace {

class MissingTextsCheck : public ::testing::EmptyTestEventListener {
    // Keys missed before the test (static set-up, an earlier test's tear-down) are not its own.
    void OnTestStart(const ::testing::TestInfo&) override { takeMissingTexts(); }

    // End events reach the listeners in reverse order: this one runs before
    // the result printer's, so the failure counts for the test that ends.
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const MissingText& missing : takeMissingTexts())
            ADD_FAILURE() << missingTextLine(missing) << ": the key was shown as its own text";
    }
};

std::string& appTextsFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

void installMissingTextsCheck(const char* appTexts) {
    static const bool installed = [appTexts] {
        appTextsFolder() = appTexts;
        Bundle::setMainBundlePath(String(appTexts));
        ::testing::UnitTest::GetInstance()->listeners().Append(new MissingTextsCheck);
        return true;
    }();
    (void)installed;
}

void linkAppTexts(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& language : fs::directory_iterator(appTextsFolder(), error)) {
        const fs::path target = fs::path(folder) / language.path().filename();
        fs::create_directories(target, error);
        for (const auto& table : fs::directory_iterator(language.path(), error)) {
            if (!fs::exists(target / table.path().filename(), error))
                fs::create_symlink(fs::canonical(table.path(), error), target / table.path().filename(), error);
        }
    }
}

}  // namespace ns::testing
