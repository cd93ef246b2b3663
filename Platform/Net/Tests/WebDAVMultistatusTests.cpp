#include "Platform/Net/WebDAV/WebDAVMultistatus.hpp"
#include "Platform/Net/WebDAV/WebDAVPaths.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

namespace {

std::string fixture(const std::string& name) { return ns::testing::readFile(TEST_DATA_DIR + "/webdav/" + name); }

TEST(WebDAVMultistatus, ReadsApacheListingWithPropertiesOfSuccessfulPropstatsOnly) {
    auto listing = ns::parseWebDAVMultistatus(fixture("apache_listing.xml"));
    ASSERT_FALSE(listing.error) << listing.error->localizedDescription().UTF8String();
    ASSERT_EQ(listing.entries.size(), 3u);
    const auto& folder = listing.entries[0];
    EXPECT_EQ(folder.href, "/dav/Notes/");
    EXPECT_TRUE(folder.isCollection);
    EXPECT_EQ(folder.contentLength, 0);  // listed only under the 404 propstat
    EXPECT_EQ(folder.etag, "\"1000-5f0a\"");
    const auto& file = listing.entries[1];
    EXPECT_EQ(file.href, "/dav/Notes/a%20b%2541.txt");  // decoding is the client's job
    EXPECT_FALSE(file.isCollection);
    EXPECT_EQ(file.contentLength, 1234567890123);
    EXPECT_EQ(file.etag, "W/\"5-5f0a\"");
    ASSERT_TRUE(file.lastModified);
    EXPECT_EQ(file.lastModified->timeIntervalSince1970(), 784111777.0);
    EXPECT_TRUE(listing.entries[2].isCollection);
    EXPECT_FALSE(listing.entries[2].lastModified);
}

TEST(WebDAVMultistatus, RefusesWhatIsNoSafeMultistatus) {
    struct Case {
        const char* name;
        std::string body;
        const char* words;
    };
    const Case cases[] = {
        {"doctype with entities", fixture("doctype_entities.xml"), "DOCTYPE"},
        {"undeclared entity", fixture("external_entity.xml"), ""},
        {"truncated", fixture("truncated.xml"), ""},
        {"html page", fixture("html_login_page.xml"), ""},
        {"another root", fixture("not_multistatus.xml"), "no DAV:multistatus"},
        {"empty", "", "empty"},
        {"no namespace", "<multistatus><response><href>/a</href></response></multistatus>", "no DAV:multistatus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto listing = ns::parseWebDAVMultistatus(c.body);
        ASSERT_TRUE(listing.error);
        EXPECT_EQ(listing.error->domain(), ns::WebDAVErrorDomain);
        EXPECT_EQ(listing.error->code(), 0);
        EXPECT_NE(listing.error->localizedDescription().UTF8String().find(c.words), std::string::npos)
            << listing.error->localizedDescription().UTF8String();
        EXPECT_TRUE(listing.entries.empty());
    }
}

TEST(WebDAVMultistatus, BoundsBodyAndEntries) {
    std::string body = "<D:multistatus xmlns:D=\"DAV:\">";
    for (int i = 0; i < 11; ++i) body += "<D:response><D:href>/dav/" + std::to_string(i) + "</D:href></D:response>";
    body += "</D:multistatus>";
    ns::WebDAVMultistatusLimits limits;
    limits.maximumEntries = 10;
    EXPECT_TRUE(ns::parseWebDAVMultistatus(body, limits).error);
    limits.maximumEntries = 11;
    EXPECT_EQ(ns::parseWebDAVMultistatus(body, limits).entries.size(), 11u);
    limits.maximumBodyLength = body.size() - 1;
    EXPECT_TRUE(ns::parseWebDAVMultistatus(body, limits).error);
}

TEST(WebDAVMultistatus, ReadsHTTPDatesOnlyInTheirOneForm) {
    EXPECT_EQ(ns::dateFromHTTPDate("Thu, 01 Jan 1970 00:00:00 GMT")->timeIntervalSince1970(), 0.0);
    EXPECT_EQ(ns::dateFromHTTPDate("Sun, 25 Oct 2026 01:30:00 GMT")->timeIntervalSince1970(), 1792891800.0);
    for (const char* bad : {"", "yesterday", "Sun, 06 Nov 1994 08:49:37 CET", "Sun, 06 Foo 1994 08:49:37 GMT",
                            "Sunday, 06-Nov-94 08:49:37 GMT", "Sun, 36 Nov 1994 08:49:37 GMT"}) {
        EXPECT_FALSE(ns::dateFromHTTPDate(bad)) << bad;
    }
}

TEST(WebDAVPaths, JoinsEncodesAndDecodesPaths) {
    auto server = ns::URL::URLWithString(u"https://ann:secret@host:8443/dav/?q=1#f");
    struct Case {
        const char* path;
        const char* address;
    };
    const Case cases[] = {
        {"/dav/a b.txt", "https://host:8443/dav/a%20b.txt"},
        {"/Notes/", "https://host:8443/dav/Notes/"},
        {"/", "https://host:8443/dav/"},
        {"/dav", "https://host:8443/dav"},
        {"/davx/%41 #?.txt", "https://host:8443/dav/davx/%2541%20%23%3F.txt"},
        {"/dav/caf\xC3\xA9", "https://host:8443/dav/caf%C3%A9"},
    };
    for (const Case& c : cases) EXPECT_EQ(ns::webDAVRequestAddress(*server, c.path), c.address) << c.path;

    struct Href {
        const char* href;
        std::optional<std::string> path;
    };
    const Href hrefs[] = {
        {"/dav/a%20b%2541.txt", "/dav/a b%41.txt"},
        {"dav/x", "/dav/x"},
        {"https://HOST:8443/dav/x/", "/dav/x/"},
        {"https://other:8443/dav/x", std::nullopt},
        {"/dav/../x", std::nullopt},
        {"/dav/./x", std::nullopt},
        {"/dav/a%2Fb", std::nullopt},
        {"/dav/%zz", std::nullopt},
    };
    for (const Href& h : hrefs) EXPECT_EQ(ns::webDAVPathOfHref(*server, h.href).path, h.path) << h.href;
}

}  // namespace
