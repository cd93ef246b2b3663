#include "Platform/Net/HTTPURLResponse.hpp"
#include "Platform/Net/URLRequest.hpp"

#include <gtest/gtest.h>

namespace {

struct HeaderCase {
    const char* name;
    std::string field;
    std::string value;
    bool accepted;
};

const HeaderCase kHeaderCases[] = {
    {"PlainValue", "Depth", "1", true},
    {"EmptyValue", "X-Empty", "", true},
    {"CarriageReturn", "X-Note", "a\rInjected: 1", false},
    {"LineFeed", "X-Note", "a\nInjected: 1", false},
    {"Nul", "X-Note", std::string("a\0b", 3), false},
    {"BlankInName", "Bad Name", "1", false},
    {"ColonInName", "Bad:Name", "1", false},
};

TEST(URLRequest, RefusesHeaderFieldsThatCouldSplitTheRequest) {
    for (const auto& c : kHeaderCases) {
        SCOPED_TRACE(c.name);
        ns::URLRequest request;
        EXPECT_EQ(request.setValue_forHTTPHeaderField(c.value, c.field), c.accepted);
        EXPECT_EQ(request.valueForHTTPHeaderField(c.field).has_value(), c.accepted);
    }
}

TEST(URLRequest, ReplacesFieldsIgnoringCaseAndTakesAnyTokenAsMethod) {
    ns::URLRequest request;
    request.setValue_forHTTPHeaderField("0", "Depth");
    request.setValue_forHTTPHeaderField("1", "depth");
    ASSERT_EQ(request.allHTTPHeaderFields().size(), 1u);
    EXPECT_EQ(request.valueForHTTPHeaderField("DEPTH"), "1");
    for (const char* method : {"PROPFIND", "MKCOL", "COPY", "MOVE", "LOCK"}) EXPECT_TRUE(request.setHTTPMethod(method));
    EXPECT_FALSE(request.setHTTPMethod("GET /x HTTP/1.1"));
    EXPECT_EQ(request.HTTPMethod(), "LOCK");
}

TEST(HTTPURLResponse, ReadsLengthAndMediaType) {
    ns::HTTPURLResponse response(nullptr, 200,
                                 {{"Content-Length", "12"}, {"content-type", "Text/XML; charset=utf-8"}});
    EXPECT_EQ(response.expectedContentLength(), 12);
    EXPECT_EQ(response.MIMEType(), "text/xml");
    ns::HTTPURLResponse lying(nullptr, 200, {{"Content-Length", "12abc"}});
    EXPECT_EQ(lying.expectedContentLength(), -1);
    EXPECT_EQ(lying.MIMEType(), std::nullopt);
}

}  // namespace
