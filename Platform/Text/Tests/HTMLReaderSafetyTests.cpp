// The HTML import on hostile and broken input: it never fetches anything,
// never recurses with the input's depth, keeps sizes in bounds and refuses
// input beyond its limit with an error record.
#include "Platform/Text/HTMLReader.hpp"

#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/Tests/StyledTextDump.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

// A TCP port on the loopback interface that counts the connections made to it.
class LoopbackListener {
public:
    LoopbackListener() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket_, 16) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener() {
        if (socket_ >= 0) ::close(socket_);
    }
    int port() const { return port_; }
    // Whether a connection waits to be accepted (the handshake completes
    // without an accept, so any attempt shows here at once).
    bool hasPendingConnection() const {
        pollfd entry{socket_, POLLIN, 0};
        return ::poll(&entry, 1, 50) > 0;
    }

private:
    int socket_ = -1;
    int port_ = 0;
};

TEST(HTMLReaderSafety, LoadsNothingThePagePointsAt) {
    LoopbackListener listener;
    ASSERT_GT(listener.port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(listener.port());
    const std::string html =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"" + base + "/strict.dtd\">\n"
        "<html><head><link rel=\"stylesheet\" href=\"" + base + "/sheet.css\">"
        "<style>@import url(\"" + base + "/imported.css\"); p { background: url(" + base + "/bg.png) }</style>"
        "<script src=\"" + base + "/script.js\"></script><base href=\"" + base + "/\"></head>"
        "<body onload=\"fetch('" + base + "/onload')\"><p>text<img src=\"" + base + "/image.png\">"
        "<iframe src=\"" + base + "/frame.html\"></iframe><object data=\"" + base + "/object.swf\"></object>"
        "<embed src=\"" + base + "/embed\"><video src=\"" + base + "/video.mp4\"></video>"
        "<span style=\"background-image: url(" + base + "/span.png)\">more</span></p></body></html>";
    ns::ErrorPtr error;
    auto text = ui::HTMLReader().read(html, nullptr, &error);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string().UTF8String(), "textmore\n");
    EXPECT_FALSE(listener.hasPendingConnection());
}

std::string repeated(const std::string& piece, std::size_t count) {
    std::string result;
    result.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) result += piece;
    return result;
}

double fontSizeAt(const ns::AttributedString& text, ns::Integer index) {
    return text.attribute_atIndex_effectiveRange(ns::FontAttributeName, index, nullptr).objectAs<const ui::Font>()->pointSize();
}

struct HostileCase {
    const char* name;
    std::function<std::string()> html;
    std::function<void(const ns::AttributedString&)> check;
};

const HostileCase kHostileCases[] = {
    {"MisnestedMarkup", [] { return std::string("<p><b>a<i>b</b>c</i></p><li>d</p></ul></table>"); },
     [](const ns::AttributedString& text) { EXPECT_EQ(text.string().UTF8String(), "abc\n\t•\td\n"); }},
    {"InvalidUTF8BecomesReplacementCharacters", [] { return std::string("<p>a\xFF" "b\xC3(\xED\xA0\x80" "c\xF0\x9F</p>"); },
     [](const ns::AttributedString& text) {
         EXPECT_EQ(text.string().UTF8String(), "a\uFFFDb\uFFFD(\uFFFD\uFFFD\uFFFDc\uFFFD\uFFFD\n");
     }},
    {"NulBytesDoNotEndTheText", [] { return std::string("<p>a\0b</p><p>c</p>", 18); },
     [](const ns::AttributedString& text) { EXPECT_EQ(text.string().UTF8String(), "a\uFFFDb\nc\n"); }},
    {"DeeplyNestedBlocksStayFlat", [] { return repeated("<div>", 200000) + "deep" + repeated("</div>", 200000); },
     [](const ns::AttributedString& text) { EXPECT_EQ(text.string().UTF8String(), "deep\n"); }},
    {"DeeplyNestedInlineElements", [] { return repeated("<b><i>", 100000) + "x"; },
     [](const ns::AttributedString& text) { EXPECT_EQ(text.string().UTF8String().back(), '\n'); }},
    {"UnterminatedCSS",
     [] { return std::string("<style>p { font-size: 20px; color: rgb(1, 2 /* never closed <p style='font: 30px \"Cour>x"); },
     [](const ns::AttributedString& text) { EXPECT_LE(text.length(), 2); }},
    {"HugeAndNegativeSizesAreClamped",
     [] {
         return std::string("<p><span style=\"font-size: 1e308px\">a</span><span style=\"font-size: -5px\">b</span>"
                            "<span style=\"font-size: 1e999pt\">c</span><span style=\"font: 1e308em serif\">d</span>"
                            "<span style=\"font-size: 1e-999px\">e</span></p>");
     },
     [](const ns::AttributedString& text) {
         EXPECT_EQ(fontSizeAt(text, 0), 1638);
         EXPECT_EQ(fontSizeAt(text, 1), 1);
         EXPECT_EQ(fontSizeAt(text, 2), 1638);
         EXPECT_EQ(fontSizeAt(text, 3), 1638);
         EXPECT_EQ(fontSizeAt(text, 4), 1);
     }},
    {"ThousandNestedListsClampTheLevel", [] { return repeated("<ul><li>item", 1000); },
     [](const ns::AttributedString& text) {
         const auto style = text.attribute_atIndex_effectiveRange(ns::ParagraphStyleAttributeName, text.length() - 2, nullptr)
                                .objectAs<const ui::ParagraphStyle>();
         ASSERT_TRUE(style);
         EXPECT_EQ(style->headIndent(), 36.0 * 21);
         EXPECT_EQ(text.string().componentsSeparatedByString(u"item").size(), 1001u);
     }},
};

class HTMLHostileInputTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HTMLHostileInputTest, ReadsWithoutFailing) {
    ns::ErrorPtr error;
    auto text = ui::HTMLReader().read(GetParam().html(), nullptr, &error);
    ASSERT_TRUE(text) << (error ? error->description().UTF8String() : "");
    GetParam().check(*text);
}

INSTANTIATE_TEST_SUITE_P(HTMLReaderSafety, HTMLHostileInputTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(HTMLReaderSafety, InputBeyondTheLimitIsRefused) {
    EXPECT_EQ(ui::HTMLReaderOptions().maximumInputLength, std::size_t{256} << 20);
    ui::HTMLReaderOptions options;
    options.maximumInputLength = 16;
    ns::Dictionary attributes{{u"stale", 1}};
    ns::ErrorPtr error;
    EXPECT_FALSE(ui::HTMLReader(options).read("<p>seventeen byte</p>", &attributes, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ui::cHTMLReaderErrorDomain);
    EXPECT_EQ(error->code(), ui::cHTMLReaderErrorInputTooLarge);
    EXPECT_TRUE(attributes.empty());
    error.reset();
    EXPECT_TRUE(ui::HTMLReader(options).read("<p>sixteen</p>", nullptr, &error));
    EXPECT_FALSE(error);
}

}  // namespace

// An attribute past the reader's budget stops the read with an error that says
// why, instead of holding the page's text hostage to one huge value.
TEST(HTMLReaderSafety, TenMegabyteAttributesStopTheReadWithAnError) {
    const std::string big(10 << 20, 'A');
    ns::ErrorPtr error;
    auto text = ui::HTMLReader().read("<p title=\"" + big + "\" style=\"color: red; " + big + ": 1; x" + big + "\">x</p>",
                                      nullptr, &error);
    EXPECT_FALSE(text);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->description().UTF8String().empty());
}
