/*
 * Checks that URL strings are split, refused, changed and put back together with the right
 * escaping. Reading tests go from a string through URLWithString or componentsWithString to
 * decoded parts, while building tests set parts or change a path and compare the escaped string
 * that comes out. The last test calls the percent-encoding functions directly, with the character
 * set of one URL part at a time. The tests share no state, so their order does not matter.
 */
#include "Platform/Foundation/Services/URL.hpp"

#include <gtest/gtest.h>

using ns::String;
using ns::URL;
using ns::URLComponents;
using ns::URLQueryItem;

namespace {

TEST(URL, ParsesTheParts) {
    auto url = URL::URLWithString("https://user:pw@example.org:8443/a%20b/c.txt?x=1&y#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), String("https"));
    EXPECT_EQ(url->user(), String("user"));
    EXPECT_EQ(url->password(), String("pw"));
    EXPECT_EQ(url->host(), String("example.org"));
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), String("/a b/c.txt"));
    EXPECT_EQ(url->query(), String("x=1&y"));
    EXPECT_EQ(url->fragment(), String("top"));
    EXPECT_EQ(url->lastPathComponent(), String("c.txt"));
    EXPECT_EQ(url->pathExtension(), String("txt"));
    EXPECT_EQ(url->pathComponents(), (std::vector<String>{"/", "a b", "c.txt"}));
    EXPECT_FALSE(url->isFileURL());
}

TEST(URL, RejectsStringsThatAreNoURL) {
    // Reasons for refusal include a raw space in the host, an escape without two hex digits, a
    // port above 65535 or with a letter in it, a scheme that starts with a digit, a second "#" and
    // an unclosed IPv6 bracket.
    const char* invalid[] = {"", "http://exa mple.org/", "http://host/%zz", "http://host/%4", "http://host:99999/",
                             "http://host:12a/", "1http://host/", "a#b#c", "http://[::1/"};
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(URL::URLWithString(text));
    }
    EXPECT_TRUE(URL::URLWithString("http://[::1]:80/"));
    EXPECT_TRUE(URL::URLWithString("x-callback-url://create?text=a"));
    EXPECT_TRUE(URL::URLWithString("relative/path"));
}

TEST(URL, FileURLsAndPathChanges) {
    auto file = URL::fileURLWithPath_isDirectory("/tmp/My Notes/a#1.txt", false);
    ASSERT_TRUE(file);
    // The "#" in the file name has to become %23, otherwise the rest of the name would be read as
    // a fragment.
    EXPECT_EQ(file->absoluteString(), String("file:///tmp/My%20Notes/a%231.txt"));
    EXPECT_TRUE(file->isFileURL());
    EXPECT_EQ(file->path(), String("/tmp/My Notes/a#1.txt"));

    auto folder = URL::fileURLWithPath_isDirectory("/tmp/docs", true);
    // The directory flag shows up as a trailing slash in the string, but path() leaves that slash
    // out.
    EXPECT_EQ(folder->absoluteString(), String("file:///tmp/docs/"));
    EXPECT_EQ(folder->path(), String("/tmp/docs"));
    EXPECT_EQ(folder->URLByAppendingPathComponent("b c.md")->absoluteString(), String("file:///tmp/docs/b%20c.md"));
    EXPECT_EQ(file->URLByDeletingLastPathComponent()->absoluteString(), String("file:///tmp/My%20Notes/"));
    EXPECT_EQ(file->URLByDeletingPathExtension()->path(), String("/tmp/My Notes/a#1"));
    EXPECT_EQ(file->URLByDeletingPathExtension()->URLByAppendingPathExtension("md")->lastPathComponent(), String("a#1.md"));

    auto web = URL::URLWithString("https://h/dav/?q=1");
    // The new component goes before the query, and the slash already ending "/dav/" is not
    // doubled.
    EXPECT_EQ(web->URLByAppendingPathComponent("x.txt")->absoluteString(), String("https://h/dav/x.txt?q=1"));
    EXPECT_TRUE(web->isEqual(*URL::URLWithString("https://h/dav/?q=1")));
}

TEST(URLComponents, QueryItemsKeepOrderAndDecode) {
    // The first "=" separates name and value, so "eq=a=b" gives "a=b". A "+" stays a plus sign,
    // and "flag" without "=" has no value, unlike "empty=".
    auto parts = URLComponents::componentsWithString("x://cb/append?text=a%20b+c&flag&empty=&text=second&eq=a=b");
    ASSERT_TRUE(parts);
    auto items = parts->queryItems();
    ASSERT_TRUE(items);
    const std::vector<URLQueryItem> expected{{"text", String("a b+c")}, {"flag", std::nullopt}, {"empty", String("")},
                                             {"text", String("second")}, {"eq", String("a=b")}};
    EXPECT_EQ(*items, expected);

    // A URL without "?" has no item list at all; a bare "?" gives an empty one.
    EXPECT_FALSE(URLComponents::componentsWithString("x://cb/")->queryItems());
    EXPECT_TRUE(URLComponents::componentsWithString("x://cb/?")->queryItems()->empty());
}

TEST(URLComponents, AssemblesEscapedParts) {
    URLComponents parts;
    parts.setScheme(String("https"));
    parts.setHost(String("api.example.org"));
    parts.setPath("/2/files/My File.txt");
    parts.setQueryItems(std::vector<URLQueryItem>{{"q", String("a&b=c+d é")}, {"flag", std::nullopt}});
    EXPECT_EQ(parts.string(), String("https://api.example.org/2/files/My%20File.txt?q=a%26b%3Dc%2Bd%20%C3%A9&flag"));
    auto url = parts.URL();
    ASSERT_TRUE(url);
    EXPECT_EQ(URLComponents::componentsWithURL(*url).queryItems()->front().value, String("a&b=c+d é"));

    URLComponents broken;
    broken.setHost(String("h"));
    // After a host a path must be empty or begin with a slash, else "h" and "relative" would run
    // together, so no string is produced.
    broken.setPercentEncodedPath("relative");
    EXPECT_FALSE(broken.string());
}

TEST(URLComponents, PercentEncodingRoundTrips) {
    struct Case {
        const char16_t* text;
        ns::URLCharacters allowed;
        const char* encoded;
    };
    const Case cases[] = {
        {u"a b/c?d", ns::URLCharacters::Path, "a%20b/c%3Fd"},
        {u"a b/c?d", ns::URLCharacters::Query, "a%20b/c?d"},
        {u"user@x:y", ns::URLCharacters::User, "user%40x%3Ay"},
        {u"Gr\u00fc\u00dfe \U0001F600", ns::URLCharacters::Fragment, "Gr%C3%BC%C3%9Fe%20%F0%9F%98%80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded);
        String encoded = ns::stringByAddingPercentEncoding(String(c.text), c.allowed);
        EXPECT_EQ(encoded, String(c.encoded));
        EXPECT_EQ(ns::stringByRemovingPercentEncoding(encoded), String(c.text));
    }
    // The third argument takes "/" out of the allowed set, so it is escaped although Path would
    // keep it.
    EXPECT_EQ(ns::stringByAddingPercentEncoding("a/b", ns::URLCharacters::Path, u"/"), String("a%2Fb"));
    EXPECT_FALSE(ns::stringByRemovingPercentEncoding("100%"));
    EXPECT_FALSE(ns::stringByRemovingPercentEncoding("%C3%28"));  // not UTF-8
}

}  // namespace
