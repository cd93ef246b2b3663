// HMAC-SHA1 against the published test vectors of the algorithm.
#include "Platform/Security/HmacSha1.hpp"

#include <gtest/gtest.h>

namespace {

std::string hexOfBytes(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(HmacSha1, MatchesTheStandardVectors) {
    EXPECT_EQ(hexOfBytes(sec::hmacSha1(std::string(20, '\x0b'), "Hi There")), "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(hexOfBytes(sec::hmacSha1("Jefe", "what do ya want for nothing?")), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // A key longer than the block is hashed first.
    EXPECT_EQ(hexOfBytes(sec::hmacSha1(std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
              "aa4ae5e15272d00e95705637ce8a3b55ed402112");
}

}  // namespace
