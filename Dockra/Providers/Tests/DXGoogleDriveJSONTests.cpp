// Reading the Drive service's answers and building its request bodies:
// sizes in their two forms, unsafe names, bad bodies, timestamps, and the
// multipart body's boundary.
#include "Dockra/Services/GoogleDrive/DXGoogleDriveJSON.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveMultipart.hpp"

#include <gtest/gtest.h>

namespace {

// Feeds JSON text to the Drive parsers and strings to the multipart builder, with no server
// involved. The parsers fill an object passed by the caller and return an error that tests as
// false on success, so `ASSERT_FALSE` here means that parsing worked. A bad field or entry is
// dropped while the rest is kept; a body that is unusable as a whole is an error.
TEST(DXGoogleDriveJSONTest, SizesComeFromStringsOrNumbersAndAnythingElseIsUnknown) {
    struct Case {
        const char* size;  // JSON text of the field, nullptr: absent
        std::optional<std::uint64_t> expected;
    };
    // The number with twenty nines exceeds 64 bits and must become unknown instead of wrapping.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through floating point
    // would give a value that is off by one.
    const Case cases[] = {
        {"\"12\"", 12},          {"12", 12},        {"\"0\"", 0},   {nullptr, std::nullopt},      {"\"12x\"", std::nullopt},
        {"\"-3\"", std::nullopt}, {"\"\"", std::nullopt}, {"-3", std::nullopt}, {"\"99999999999999999999\"", std::nullopt},
        {"true", std::nullopt},  {"\"9007199254740993\"", 9007199254740993ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size ? c.size : "absent");
        const std::string body = std::string("{\"id\":\"f\",\"name\":\"a\"") + (c.size ? std::string(",\"size\":") + c.size : "") + "}";
        DXGoogleDriveFile file;
        ASSERT_FALSE(DXGoogleDriveJSON::parseFile(body, file));
        EXPECT_EQ(file.size, c.expected);
    }
}

TEST(DXGoogleDriveJSONTest, AListingDropsUnsafeNamesAndResourcesWithoutIds) {
    DXGoogleDriveListPage page;
    ASSERT_FALSE(DXGoogleDriveJSON::parseListPage(
        R"({"files":[{"id":"1","name":""},{"id":"2","name":"."},{"id":"3","name":".."},{"id":"4","name":"a/b"},{"name":"x"},
                     {"id":5,"name":"n"},{"id":"6","name":"ok","parents":["root",7]}],"nextPageToken":"t"})",
        page));
    // Of seven entries just the last survives: four have names that are empty, dots or contain a
    // slash, one has no id, and one has a number as its id. Those six give the six warnings
    // expected below.
    ASSERT_EQ(page.files.size(), 1u);
    EXPECT_EQ(page.files[0].id, "6");
    // The number 7 among the parents is left out without dropping the file, and it adds no
    // warning.
    EXPECT_EQ(page.files[0].parents, std::vector<std::string>{"root"});
    EXPECT_EQ(page.warnings.size(), 6u);
    EXPECT_EQ(page.nextPageToken, "t");
}

TEST(DXGoogleDriveJSONTest, BadBodiesAreErrorsNotCrashes) {
    // This would be valid JSON with an empty list, but the 12 characters around the spaces put it
    // past the limit. It fails for its length alone.
    const std::string tooLong = "{\"files\":[" + std::string(DXGoogleDriveJSON::cMaximumBodyLength, ' ') + "]}";
    for (const std::string& body : {std::string(), std::string("{\"files\":[{\"id\""), std::string("[]"), std::string("{\"files\":{}}"), tooLong}) {
        DXGoogleDriveListPage page;
        EXPECT_TRUE(DXGoogleDriveJSON::parseListPage(body, page));
        EXPECT_TRUE(page.files.empty());
    }
    DXGoogleDriveTokenAnswer answer;
    EXPECT_TRUE(DXGoogleDriveJSON::parseTokenAnswer(R"({"error":"invalid_grant"})", answer));
    EXPECT_EQ(DXGoogleDriveJSON::errorMessage(R"({"error":{"code":404,"message":"File not found: x."}})"), "File not found: x.");
    // A body that is no JSON gives an empty message, not a failure, so callers can pass in
    // whatever a server sent.
    EXPECT_EQ(DXGoogleDriveJSON::errorMessage("<html>"), "");
}

TEST(DXGoogleDriveJSONTest, TimestampsWithAndWithoutFractions) {
    EXPECT_EQ(DXGoogleDriveJSON::secondsSince1970("1970-01-02T00:00:00Z"), 86400.0);
    EXPECT_DOUBLE_EQ(*DXGoogleDriveJSON::secondsSince1970("1970-01-01T00:00:01.250Z"), 1.25);
    for (const char* bad : {"", "1970-01-01", "1970-01-01T00:00:00", "1970-13-01T00:00:00Z", "1970-01-01T00:00:00Zjunk"}) {
        EXPECT_EQ(DXGoogleDriveJSON::secondsSince1970(bad), std::nullopt) << bad;
    }
}

TEST(DXGoogleDriveMultipartTest, TheBoundaryOccursInNeitherPartAndAnUnsafeMediaTypeIsLeftOut) {
    const auto part = DXGoogleDriveMultipart::make("{}", "media --velmora- text", "text/plain");
    const std::string boundary = part.contentType.substr(part.contentType.find('=') + 1);
    // The expected position is 0, so the body has to begin with exactly this text: the metadata
    // part, the media part and the closing boundary, each line ending in CR LF.
    EXPECT_EQ(part.body.find("--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n{}\r\n--" + boundary +
                             "\r\nContent-Type: text/plain\r\n\r\nmedia --velmora- text\r\n--" + boundary + "--\r\n"),
              0u);
    const auto bare = DXGoogleDriveMultipart::make("{}", "x", "");
    EXPECT_EQ(bare.body.find("Content-Type: text"), std::string::npos);
    // A line break inside the media type would add a header of its own to the part, so such a type
    // is left out as a whole.
    const auto injected = DXGoogleDriveMultipart::make("{}", "x", "text/plain\r\nX-Evil: 1");
    EXPECT_EQ(injected.body.find("X-Evil"), std::string::npos);
}

}  // namespace
