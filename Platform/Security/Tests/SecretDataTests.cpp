/*
 * Checks that a secret prints as a placeholder and compares by value, and that moving it hands the
 * value over and empties the source.
 */
#include "Platform/Security/SecretData.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(SecretData, PrintsAsPlaceholderAndRevealsOnlyOnRequest) {
    sec::SecretData secret("fixture-secret");
    std::ostringstream printed;
    printed << secret;
    EXPECT_EQ(printed.str(), "<secret>");
    EXPECT_EQ(::testing::PrintToString(secret).find("fixture"), std::string::npos);
    EXPECT_EQ(secret.reveal(), "fixture-secret");

    sec::SecretData moved = std::move(secret);
    EXPECT_TRUE(secret.isEmpty());  // NOLINT(bugprone-use-after-move): the source is left empty on purpose
    EXPECT_EQ(moved, sec::SecretData("fixture-secret"));
    // Differs only in the case of the last letter, so a prefix or case-blind comparison would fail
    // here.
    EXPECT_FALSE(moved == sec::SecretData("fixture-secreT"));
}

}  // namespace
