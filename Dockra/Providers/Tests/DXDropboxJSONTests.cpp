// Reading the Dropbox API's JSON from untrusted bytes: every bad shape is an
// error record, unsafe entries are dropped, and the argument header is ASCII.
#include "Dockra/Services/Dropbox/DXDropboxJSON.hpp"

#include <gtest/gtest.h>

namespace {

// Feeds hand-written JSON to the Dropbox parser and checks what it accepts, drops or refuses. The
// listing and result-header parsers return an error pointer, null on success, and fill an output
// argument; the route-error parser returns a plain record, empty where nothing could be read. The
// listing tests build their bodies from page() and this well-formed file entry, so a case can
// break a single part of an otherwise good answer. The last tests go the other way, to the text of
// the argument header, and to the one date form that is read.
const char* kFile = R"({".tag":"file","name":"a.txt","path_display":"/Notes/a.txt","path_lower":"/notes/a.txt","rev":"015a","size":5,"server_modified":"2026-01-02T03:04:05Z"})";

// The arguments are pasted in as raw JSON, which lets a case pass a wrong type. A string cursor
// therefore brings its own quotes, and null is passed without them.
std::string page(const std::string& entries, const std::string& more = "false", const std::string& cursor = R"("c1")") {
    return R"({"entries":[)" + entries + R"(],"has_more":)" + more + R"(,"cursor":)" + cursor + "}";
}

TEST(DXDropboxJSON, BadListingsAreErrorsNeverPartialPages) {
    // 25,001 small entries, with a comma before each but the first so that the JSON stays well
    // formed and only the number of entries is out of the ordinary.
    const std::string many = [] {
        std::string entries;
        for (int i = 0; i < 25001; ++i) entries += std::string(i ? "," : "") + R"({".tag":"deleted","name":"x"})";
        return page(entries);
    }();
    // The padding alone is 16,777,216 bytes, so the body ends up just over 16 MiB although its
    // JSON is complete.
    const std::string huge = R"({"entries":[],"has_more":false,"pad":")" + std::string(16u << 20, 'x') + "\"}";
    const std::string cases[] = {
        "",
        "{",
        page(kFile).substr(0, 40),
        "[]",
        R"({"entries":{},"has_more":false})",
        R"({"entries":[],"has_more":"no"})",
        page(R"({".tag":"file","name":"a.txt","path_display":"/Notes/a.txt"})"),  // a file without rev and size
        page(R"({".tag":"file","name":"a.txt","path_display":"/Notes/a.txt","rev":"1","size":-1,"server_modified":"x"})"),
        page(R"({".tag":"folder","name":7,"path_display":"/Notes/x"})"),
        page("", "true", "null"),  // more announced, nothing to continue with
        many,
        huge,
    };
    for (const std::string& body : cases) {
        // Shortened, as the two large bodies would otherwise flood the output of a failure.
        SCOPED_TRACE(body.substr(0, 80));
        DXDropboxListPage result;
        ns::ErrorPtr error = DXDropboxJSON::parseListPage(body, "/Notes", result);
        // Must be fatal, since the lines below dereference the error.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), DXDropboxErrorDomain);
        // Only the common start is compared, because the rest of the text depends on what was
        // wrong.
        EXPECT_TRUE(error->localizedDescription().hasPrefix("Dropbox sent an unreadable answer: "));
    }
}

// Six entries go in. The names ".." and "a/b" and the path under /Other are dropped with one
// warning each, while the file, /NOTES/Sub and the deleted entry stay. Unlike a malformed entry,
// an unsafe one does not fail the page.
TEST(DXDropboxJSON, UnsafeNamesAndEntriesOutsideTheFolderAreDroppedWithAWarning) {
    const std::string entries = std::string(kFile) +
                                R"(,{".tag":"folder","name":"..","path_display":"/Notes/.."})"
                                R"(,{".tag":"folder","name":"a/b","path_display":"/Notes/a/b"})"
                                R"(,{".tag":"folder","name":"x","path_display":"/Other/x"})"
                                R"(,{".tag":"folder","name":"Sub","path_display":"/NOTES/Sub"})"
                                R"(,{".tag":"deleted","name":"gone.txt","path_display":"/Notes/gone.txt"})";
    DXDropboxListPage result;
    // The folder is given as /notes while the entries say /Notes and /NOTES, so the test for being
    // inside has to ignore case.
    ASSERT_FALSE(DXDropboxJSON::parseListPage(page(entries, "true"), "/notes", result));
    ASSERT_EQ(result.entries.size(), 3u);
    EXPECT_EQ(result.entries[0].rev, "015a");
    EXPECT_EQ(result.entries[0].size, 5u);
    EXPECT_EQ(result.entries[1].pathDisplay, "/NOTES/Sub");  // case differs, still inside
    EXPECT_EQ(result.entries[2].tag, DXDropboxMetadata::Tag::Deleted);
    EXPECT_EQ(result.warnings.size(), 3u);
    EXPECT_TRUE(result.hasMore);
    EXPECT_EQ(result.cursor, "c1");

    // The root is listed as "".
    ASSERT_FALSE(DXDropboxJSON::parseListPage(page(R"({".tag":"folder","name":"Notes","path_display":"/Notes"})"), "", result = {}));
    // The output was reset with result = {} in the call itself, so the one entry counted here
    // comes from this page and not from the one before.
    EXPECT_EQ(result.entries.size(), 1u);
}

// A missing .tag is accepted as long as the file's fields are there, but a tag that says folder is
// refused, as are an empty header and a cut-off one.
TEST(DXDropboxJSON, ResultHeaderNeedsFileMetadata) {
    DXDropboxMetadata metadata;
    EXPECT_TRUE(DXDropboxJSON::parseResultHeader("", metadata));
    EXPECT_TRUE(DXDropboxJSON::parseResultHeader("{\"name\":", metadata));
    EXPECT_TRUE(DXDropboxJSON::parseResultHeader(R"({".tag":"folder","name":"x","path_display":"/x"})", metadata));
    ASSERT_FALSE(DXDropboxJSON::parseResultHeader(R"({"name":"a.txt","path_display":"/a.txt","rev":"9","size":3,"server_modified":"2026-01-02T03:04:05Z"})",
                                                  metadata));
    EXPECT_EQ(metadata.size, 3u);
}

TEST(DXDropboxJSON, RouteErrorsGiveTagAndReasonWhateverTheirShape) {
    struct Case {
        const char* body;
        const char* tag;
        const char* reason;
    };
    // The reason is found either under the tag's own name, as in path_lookup, or under "reason".
    // An error without a nested object gives the tag alone, and an error that is mere text, or a
    // body that is not JSON, gives two empty strings.
    const Case cases[] = {
        {R"({"error_summary":"path_lookup/not_found/..","error":{".tag":"path_lookup","path_lookup":{".tag":"not_found"}}})", "path_lookup",
         "not_found"},
        {R"({"error_summary":"path/conflict/file/..","error":{".tag":"path","reason":{".tag":"conflict"}}})", "path", "conflict"},
        {R"({"error_summary":"reset/..","error":{".tag":"reset"}})", "reset", ""},
        {R"({"error":"text"})", "", ""},
        {"not json", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        DXDropboxRouteError error = DXDropboxJSON::parseRouteError(c.body);
        EXPECT_EQ(error.tag, c.tag);
        EXPECT_EQ(error.reason, c.reason);
    }
}

TEST(DXDropboxJSON, ArgumentHeaderIsPlainASCII) {
    // Characters beyond the 16-bit range become a surrogate pair: U+1F600 less 0x10000 is 0xF600,
    // whose upper ten bits give d83d and lower ten de00. The control character 0x7f is escaped
    // too, although it is ASCII.
    EXPECT_EQ(DXDropboxJSON::argumentHeaderText({{"path", "/Café ☕/\x7f😀"}}),
              R"({"path":"/Caf\u00e9 \u2615/\u007f\ud83d\ude00"})");
    // Bytes that are no UTF-8 are replaced, never passed on raw.
    EXPECT_EQ(DXDropboxJSON::argumentHeaderText({{"path", std::string("/a\xff")}}), R"({"path":"/a\ufffd"})");
}

TEST(DXDropboxJSON, OnlyTheServiceDateFormCounts) {
    // 2026-01-02 begins at 1,767,312,000 seconds, and 03:04:05 adds 11,045.
    EXPECT_EQ(DXDropboxJSON::secondsSince1970("2026-01-02T03:04:05Z"), 1767323045.0);
    // Each differs from the good form in one respect: nothing at all, a space for the T, month 13,
    // an offset in place of Z, and a character after the Z.
    for (const char* bad : {"", "2026-01-02 03:04:05Z", "2026-13-02T03:04:05Z", "2026-01-02T03:04:05+01:00", "2026-01-02T03:04:05Zx"}) {
        EXPECT_FALSE(DXDropboxJSON::secondsSince1970(bad)) << bad;
    }
}

}  // namespace
