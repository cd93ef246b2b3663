/*
 * Checks PIN verifiers from the key derivation up to the stored record. The derivation is compared
 * with published vectors; then verifiers are made, turned into records, read back and asked to
 * match right and wrong PINs. Damaged records are built by editing a good one at fixed offsets, so
 * these tests depend on the 53-byte layout. Cheap iteration counts keep the round trips quick.
 */
#include "Platform/Security/PinVerifier.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::string hexOfSpan(std::span<const std::uint8_t> bytes) {
    static const char* const digits = "0123456789abcdef";
    std::string out;
    for (auto byte : bytes) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
    }
    return out;
}

// A view without a copy: the text must outlive the span, as the string literals passed here do.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The published PBKDF2-HMAC-SHA-256 test vectors of the scrypt RFC (section 11).
TEST(PinVerifier, DerivesThePublishedPbkdf2Vectors) {
    struct Vector {
        const char* password;
        const char* salt;
        std::uint32_t iterations;
        const char* derived;
    };
    const Vector vectors[] = {
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
    };
    for (const auto& vector : vectors) {
        SCOPED_TRACE(vector.password);
        // 64 bytes are two SHA-256 outputs of 32, so the vectors also cover the joining of derived
        // blocks.
        std::vector<std::uint8_t> out(64);
        ASSERT_TRUE(sec::pbkdf2HmacSha256(vector.password, bytesOf(vector.salt), vector.iterations, out));
        EXPECT_EQ(hexOfSpan(out), vector.derived);
    }
    std::vector<std::uint8_t> out(32);
    EXPECT_FALSE(sec::pbkdf2HmacSha256("x", bytesOf("salt"), 0, out));
}

TEST(PinVerifier, RecordRoundTripsAndAcceptsOnlyItsPin) {
    // 1,000 iterations lie below the floor of 100,000, so readRecord below has to be given the
    // lower minimum to accept the record.
    auto verifier = sec::PinVerifier::makeForPin("4711", 1000);
    ASSERT_TRUE(verifier);
    sec::SecretData record = verifier->recordData();
    // 1 + 16 + 4 + 32 = 53 bytes.
    ASSERT_EQ(record.size(), sec::PinVerifier::cRecordLength);
    EXPECT_EQ(record.reveal()[0], 1);

    std::string problem;
    auto read = sec::PinVerifier::readRecord(record.reveal(), &problem, 1000);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(read->iterations(), 1000u);
    // Compares SecretData objects, so a failure prints "<secret>" and not the record.
    EXPECT_EQ(read->recordData(), record);
    EXPECT_EQ(read->fingerprint(), verifier->fingerprint());
    // 32 digest bytes make 64 hexadecimal digits.
    EXPECT_EQ(read->fingerprint().size(), 64u);
    // Digests that differ in the first or the last byte, and near misses, are all refused.
    for (const char* wrong : {"4712", "3711", "0000", "471", "47110", ""}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(read->matchesPin(wrong));
    }
    EXPECT_TRUE(read->matchesPin("4711"));
}

TEST(PinVerifier, SameDigitsGetANewSaltAndANewFingerprint) {
    auto first = sec::PinVerifier::makeForPin("1234", 1000);
    auto second = sec::PinVerifier::makeForPin("1234", 1000);
    ASSERT_TRUE(first && second);
    // The PIN and count are the same, so only the random salt can make the records differ.
    EXPECT_NE(first->recordData(), second->recordData());
    EXPECT_NE(first->fingerprint(), second->fingerprint());
}

TEST(PinVerifier, RefusesDamagedRecordsWithoutQuotingThem) {
    // Uses the lowest count that the default limit accepts. With a cheaper one the unedited record
    // would be refused as well, and the edits would prove nothing.
    auto verifier = sec::PinVerifier::makeForPin("2580", sec::PinVerifier::cMinimumIterations);
    ASSERT_TRUE(verifier);
    std::string good(verifier->recordData().reveal());
    // Rewrites the count in a copy of the good record. It starts at offset 17, after the version
    // byte and 16 salt bytes, highest byte first: 99,999 is 0x0001869F and becomes 00 01 86 9F.
    auto withCount = [&](std::uint32_t count) {
        std::string bytes = good;
        bytes[17] = char(count >> 24);
        bytes[18] = char(count >> 16);
        bytes[19] = char(count >> 8);
        bytes[20] = char(count);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    };
    std::string unknownVersion = good;
    unknownVersion[0] = 2;
    // Each row expects the exact reason. The short salt leaves out byte 16, the last of the salt;
    // the record shrinks to 52 bytes and so fails on its length. The counts 99,999 and 10,000,001
    // lie one step outside the range.
    const Case cases[] = {
        {"empty", "", "the PIN record has the wrong length"},
        {"truncated", good.substr(0, good.size() - 1), "the PIN record has the wrong length"},
        {"trailing byte", good + "x", "the PIN record has the wrong length"},
        {"salt of 15 bytes", good.substr(0, 16) + good.substr(17), "the PIN record has the wrong length"},
        {"unknown version", unknownVersion, "the PIN record has an unknown version"},
        {"count below the floor", withCount(99999), "the PIN record's iteration count is out of range"},
        {"count zero", withCount(0), "the PIN record's iteration count is out of range"},
        {"count above the ceiling", withCount(10000001), "the PIN record's iteration count is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a message left by the previous one cannot satisfy the check.
        std::string problem;
        EXPECT_FALSE(sec::PinVerifier::readRecord(c.bytes, &problem));
        EXPECT_EQ(problem, c.problem);
    }
    // The ceiling itself is accepted. The digest was derived with another count, but reading
    // judges only the record's form; a null problem pointer is allowed.
    EXPECT_TRUE(sec::PinVerifier::readRecord(withCount(10000000), nullptr));
    EXPECT_TRUE(sec::PinVerifier::readRecord(good, nullptr));
}

TEST(PinVerifier, NumericPinsAreExactlyFourAsciiDigits) {
    for (const char* good : {"0000", "1234", "9999"}) EXPECT_TRUE(sec::isNumericPin(good)) << good;
    // "12a4", " 123", "123\n" and "-123" are four characters long, so a length check alone would
    // let them through. The last entry contains no ASCII byte at all.
    for (const char* bad : {"", "123", "12345", "12a4", " 123", "123\n", "-123", "\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4"})
        EXPECT_FALSE(sec::isNumericPin(bad)) << bad;
}

}  // namespace
