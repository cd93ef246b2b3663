// The digest and the URL-safe text against known values; random bytes differ between calls.
#include "Platform/Security/Crypto.hpp"

#include <gtest/gtest.h>

TEST(Crypto, DigestAndTextMatchTheKnownVerifierExample) {
    // The code-verifier example of the PKCE standard and its S256 challenge.
    const std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
    EXPECT_EQ(sec::base64URLEncoded(sec::sha256Digest(verifier)), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    EXPECT_EQ(sec::base64URLEncoded(std::string("\xfb\xff", 2)), "-_8");
    EXPECT_EQ(sec::base64URLEncoded(""), "");
    EXPECT_EQ(sec::base64Encoded("key:secret\xfb"), "a2V5OnNlY3JldPs=");
}

TEST(Crypto, BytesHaveTheAskedLengthAndDiffer) {
    const std::string a = sec::randomBytes(32);
    const std::string b = sec::randomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
}
