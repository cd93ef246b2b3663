// Reading the Box API's answers: what is kept, what is refused with an
// error record.
#include "Dockra/Services/Box/DXBoxJSON.hpp"

#include <gtest/gtest.h>

namespace {

// Feeds literal bodies straight to the DXBoxJSON parsers, without a server or storage. The page,
// token and item parsers fill the object passed in and return an error record only on failure, so
// ASSERT_FALSE means the body was read. A bad entry in a good page costs just that entry, while a
// bad body fails the call.
TEST(DXBoxJSON, AnItemsPageKeepsSafeEntriesAndCountsWhatCame) {
    DXBoxItemsPage page;
    ASSERT_FALSE(DXBoxJSON::parseItemsPage(
        R"({"total_count":9,"entries":[{"type":"folder","id":"11","name":"Sub"},{"type":"file","id":"12","name":"a.txt","size":5,
            "etag":"3"},{"type":"web_link","id":"13","name":"Link"},{"type":"file","id":"14","name":".."},
            {"type":"file","id":"../15","name":"x"},{"type":"file","name":"no id"}]})",
        page));
    // Six entries came. The folder, a.txt and the link stay; "..", the id "../15" and the entry
    // without an id go, with one warning each.
    ASSERT_EQ(page.entries.size(), 3u);
    // Dropped entries count too: an offset moved on by the 3 kept ones would ask again for entries
    // already received.
    EXPECT_EQ(page.receivedCount, 6u);
    EXPECT_EQ(page.totalCount, 9u);
    EXPECT_TRUE(page.entries[0].isFolder());
    EXPECT_EQ(page.entries[1].size, 5u);
    EXPECT_EQ(page.entries[1].etag, "3");
    EXPECT_EQ(page.entries[2].type, "web_link");
    EXPECT_EQ(page.warnings.size(), 3u);
    // Without total_count the page is still read (the empty page ends the listing).
    ASSERT_FALSE(DXBoxJSON::parseItemsPage(R"({"entries":[]})", page));
    // The page object is reused, so the 9 of the first body has to be cleared.
    EXPECT_FALSE(page.totalCount.has_value());
}

TEST(DXBoxJSON, BadBodiesGiveErrorRecords) {
    // The padding alone has the maximum length, so the JSON around it takes the body over the
    // limit. Its syntax is valid, which leaves the length as the reason to refuse it.
    const std::string oversized = R"({"entries":[],"pad":")" + std::string(DXBoxJSON::cMaximumBodyLength, 'x') + "\"}";
    for (const std::string& body : {std::string(""), std::string("{\"entries\":[{\"type\""), std::string("[1,2]"),
                                    std::string(R"({"entries":{}})"), std::string("null"), oversized}) {
        DXBoxItemsPage page;
        EXPECT_TRUE(DXBoxJSON::parseItemsPage(body, page)) << body.substr(0, 40);
    }
    DXBoxTokenAnswer answer;
    EXPECT_TRUE(DXBoxJSON::parseTokenAnswer(R"({"refresh_token":"R"})", answer));
    EXPECT_TRUE(DXBoxJSON::parseTokenAnswer(R"({"access_token":7})", answer));
    ASSERT_FALSE(DXBoxJSON::parseTokenAnswer(R"({"access_token":"A","refresh_token":"R","expires_in":3600})", answer));
    EXPECT_EQ(answer.refreshToken, "R");
    DXBoxItem item;
    EXPECT_TRUE(DXBoxJSON::parseUploadAnswer(R"({"total_count":0,"entries":[]})", item));
    EXPECT_TRUE(DXBoxJSON::parseItem(R"({"type":"file","id":"1","name":"a/b"})", item));
}

TEST(DXBoxJSON, ErrorBodiesAndDates) {
    DXBoxErrorBody error = DXBoxJSON::parseErrorBody(R"({"type":"error","status":409,"code":"item_name_in_use","message":"In\nuse"})");
    EXPECT_EQ(error.code, "item_name_in_use");
    // The JSON escape becomes a line break, which the parser turns into a space.
    EXPECT_EQ(error.message, "In use");
    EXPECT_EQ(DXBoxJSON::parseErrorBody(R"({"error":"invalid_grant","error_description":"Bad"})").code, "invalid_grant");
    EXPECT_EQ(DXBoxJSON::parseErrorBody("<html>").code, "");
    EXPECT_EQ(DXBoxJSON::secondsSince1970("1970-01-01T01:00:00+01:00"), 0.0);
    // Fractions are cut off: 0.250 seconds give 0.
    EXPECT_EQ(DXBoxJSON::secondsSince1970("1970-01-01T00:00:00.250Z"), 0.0);
    EXPECT_EQ(DXBoxJSON::secondsSince1970("2026-01-02T03:04:05-08:00"), DXBoxJSON::secondsSince1970("2026-01-02T11:04:05Z"));
    // In order: empty, month 13, no zone, a one-digit zone hour, a space instead of T.
    for (const char* bad : {"", "2026-13-02T03:04:05Z", "2026-01-02T03:04:05", "2026-01-02T03:04:05+1:00", "2026-01-02 03:04:05Z"}) {
        EXPECT_FALSE(DXBoxJSON::secondsSince1970(bad).has_value()) << bad;
    }
}

}  // namespace
