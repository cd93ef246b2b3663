#include "Platform/Testing/MissingTextsCheck.hpp"

#include "Platform/Foundation/Services/MissingTexts.hpp"

#include <gtest/gtest.h>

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

}  // namespace

void installMissingTextsCheck() {
    static const bool installed = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new MissingTextsCheck);
        return true;
    }();
    (void)installed;
}

}  // namespace ns::testing
