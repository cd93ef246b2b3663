// The parsed document: frames, resources, links, lookups, the hostile-input
// limits and the geometry model.
#include "Platform/Web/Document/WebDocument.hpp"
#include "Platform/Web/WebView.hpp"

#include <gtest/gtest.h>

namespace {

wk::WebDocumentPtr parse(const std::string& html) {
    return wk::WebDocument::parseHTML(html, ns::URL::fileURLWithPath(u"/books/page.html"));
}

TEST(WebDocument, KeepsFramesResourcesLinksAndNamedElements) {
    // The raw string needs its html delimiter: one frame source ends in a bracket followed by a
    // quote, which would close a plain raw string.
    auto page = parse(R"html(<html><head><title>T &amp; U</title><script>alert(1)</script></head><body>
        <a name="one" data-iframename="iFrame1"></a><iframe id="iFrame1" src="c1.html"></iframe>
        <p id="p">Text <a href="other.html#x">link</a></p><img src="a.png"><video src="v.mp4"></video>
        <iframe src="javascript:alert(1)"></iframe></body></html>)html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), std::optional<std::string>("T & U"));
    // Sources come back as written and in page order, the javascript one too; whether a frame is
    // shown is settled later, when WebView loads it.
    EXPECT_EQ(page->frameSources(), (std::vector<std::string>{"c1.html", "javascript:alert(1)"}));
    EXPECT_EQ(page->linkTargets(), (std::vector<std::string>{"other.html#x"}));
    // The image and the video count as resources, the two frames do not.
    ASSERT_EQ(page->resources().size(), 2u);
    EXPECT_EQ(page->resources()[0].source, "a.png");
    EXPECT_EQ(page->resources()[1].element, "video");
    EXPECT_EQ(page->elementByName("one")->attribute("data-iframename"), std::optional<std::string>("iFrame1"));
    EXPECT_EQ(page->elementById("p")->textContent(), "Text link");
    EXPECT_FALSE(page->elementById("missing"));
}

TEST(WebDocument, HostileInputIsBoundedNotFatal) {
    // Far deeper nesting than the limit: the deep part is dropped.
    std::string deep;
    // No div is closed, so the paragraph sits 5000 levels down.
    for (int i = 0; i < 5000; ++i) deep += "<div>";
    deep += "<p id=\"bottom\">x</p>";
    auto page = parse(deep);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->elementById("bottom"));
    // Layout must also return on what was kept; its height is not checked.
    page->layoutAtWidth(320);
    // Above the size cap nothing is parsed; broken markup is recovered.
    EXPECT_FALSE(wk::WebDocument::parseHTML(std::string(wk::WebDocument::cMaximumPageBytes + 1, 'a'), nullptr));
    auto broken = parse("<p id=a>unclosed <b><i>tags</p></div><<>>&nope;");
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->elementById("a"));
}

// At width 160 a line holds 16 characters (160 / 9.6 = 16.67), so the same 40 characters take
// three lines.
TEST(WebDocument, GeometryFollowsTheDocumentedModel) {
    // 320 pt hold 33 characters of 9.6 pt; 40 characters take two lines of 19.2 pt.
    auto page = parse("<p>" + std::string(40, 'x') + "</p><img src=a.png height=100><img src=b.png><p id=after>y</p>");
    ASSERT_TRUE(page);
    // Two text lines make 38.4, the image with a height 100, the one without a height 150 and the
    // last paragraph 19.2: 307.6 in all.
    EXPECT_DOUBLE_EQ(page->layoutAtWidth(320), 2 * 19.2 + 100 + 150 + 19.2);
    EXPECT_DOUBLE_EQ(page->elementById("after")->top, 2 * 19.2 + 100 + 150);
    // At half the width the text takes more lines.
    EXPECT_DOUBLE_EQ(page->layoutAtWidth(160), 3 * 19.2 + 100 + 150 + 19.2);
}

TEST(ScriptCalls, ParseNamesWithJSONArgumentsOnly) {
    // Quotes, brackets and semicolons inside the JSON string must not end the argument; the window
    // prefix is not part of the name.
    auto call = wk::parseScriptCall(R"(window.jumpToAnchor("x');alert(1);('", null);)");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->first, "jumpToAnchor");
    ASSERT_EQ(call->second.size(), 2u);
    EXPECT_EQ(call->second[0].get<std::string>(), "x');alert(1);('");
    EXPECT_TRUE(call->second[1].is_null());
    EXPECT_TRUE(wk::parseScriptCall("centerContent(276, \"16\")"));
    // In turn: no call at all, single quotes that JSON does not know, a dotted name, no name, and
    // no closing bracket.
    for (const char* other : {"document.height", "jumpToAnchor('single', null)", "a.b(1)", "(1)", "f(1"})
        EXPECT_FALSE(wk::parseScriptCall(other)) << other;
}

}  // namespace
