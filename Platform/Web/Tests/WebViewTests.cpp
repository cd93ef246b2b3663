// Loads of the web view model on the run loop: the delegate's calls for the
// page and its frames, failures as error records, refused requests, PDF
// pages, links tapped by the driver and the script bridge.
#include "Platform/Web/WebView.hpp"
#include "Platform/Web/WebViewDriver.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

namespace {

// Writes each delegate call down as a short text, so a test can compare the whole order of calls
// with one list. Errors are also kept as objects, in the order of their fail entries.
class Recorder : public wk::WebViewDelegate {
public:
    std::vector<std::string> events;
    std::vector<ns::ErrorPtr> errors;
    // Left empty, it lets every request through; a test sets it to refuse some.
    std::function<bool(const ns::URLRequest&, wk::NavigationType)> decide;
    bool webView_shouldStartLoadWithRequest_navigationType(wk::WebView&, const ns::URLRequest& request,
                                                           wk::NavigationType type) override {
        const std::string url = request.URL() ? request.URL()->lastPathComponent().UTF8String() : "(nil)";
        // Noted before the decision, so refused requests appear in the list too. The last path
        // component has no fragment: a link to c2.html#b is noted as "link c2.html".
        events.push_back((type == wk::NavigationType::LinkClicked ? "link " : "should ") + url);
        return decide ? decide(request, type) : true;
    }
    void webViewDidStartLoad(wk::WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(wk::WebView&) override { events.push_back("finish"); }
    void webView_didFailLoadWithError(wk::WebView&, const ns::ErrorPtr& error) override {
        events.push_back("fail " + std::to_string(error ? error->code() : 0));
        errors.push_back(error);
    }
};

// Gives each test a web view of 320 x 480 in a window, with a fresh recorder as its delegate, and
// a site folder in the sandbox for its pages.
class WebViewTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        // The base set-up goes first, before the window is used below.
        UITest::SetUp();
        web = std::make_shared<wk::WebView>(ui::Rect{{0, 0}, {320, 480}});
        recorder = std::make_shared<Recorder>();
        web->setDelegate(recorder);
        window().addSubview(web);
    }
    std::string path(const std::string& name) { return sandboxHome() + "/site/" + name; }
    void write(const std::string& name, const std::string& bytes) {
        ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(ns::String(sandboxHome() + "/site"), true, nullptr);
        // A failed ASSERT leaves this helper only; the test that called it runs on.
        ASSERT_TRUE(ns::Data::fromString(bytes).writeToFile_options_error(ns::String(path(name)), 0, nullptr));
    }
    void load(const std::string& name) {
        web->loadRequest(ns::URLRequest(ns::URL::fileURLWithPath(ns::String(path(name)))));
        // Holds at once, because startLoad raises the flag before its block has run on the run
        // loop; the delegate has not been asked yet.
        EXPECT_TRUE(web->isLoading());
        EXPECT_TRUE(wk::WebViewDriver::finishPendingLoads(*web));
    }
    std::shared_ptr<wk::WebView> web;
    std::shared_ptr<Recorder> recorder;
};

// Both frames are asked about and read before any finish is told, since loadFrames collects the
// outcomes and finishMainLoad reports them afterwards. The first two finishes are the frames', the
// last is the page's.
TEST_F(WebViewTest, APageWithFramesFinishesOncePerFrameThenForThePage) {
    write("c1.html", "<p id=a>one</p><a href=\"c2.html#b\">next</a>");
    write("c2.html", "<p>two</p><p id=b>b</p>");
    write("page.html", "<a name=c1.html></a><iframe id=iFrame1 src=c1.html></iframe><iframe src=\"c2.html\"></iframe>");
    load("page.html");
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"should page.html", "start", "should c1.html", "should c2.html",
                                                          "finish", "finish", "finish"}));
    ASSERT_TRUE(web->document());
    EXPECT_EQ(web->document()->frames().size(), 2u);
    // Each frame brings two lines of text and the page itself none, so the height is 4 * 19.2 =
    // 76.8, which the script below gets rounded to 77.
    EXPECT_DOUBLE_EQ(web->scrollView()->contentSize().height, 4 * 19.2);
    EXPECT_EQ(web->request()->URL()->lastPathComponent(), ns::String("page.html"));
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(u"document.height"), ns::String("77"));

    // A link inside a frame is taken against the frame's address.
    recorder->events.clear();
    // Refusing link taps keeps the page in place: followLink returns before startLoad, so the view
    // is not loading afterwards.
    recorder->decide = [](const ns::URLRequest&, wk::NavigationType type) { return type != wk::NavigationType::LinkClicked; };
    EXPECT_TRUE(wk::WebViewDriver::tapLink(*web, u"c2.html#b"));
    // No link has this target, so the delegate hears nothing and the list keeps its single entry.
    EXPECT_FALSE(wk::WebViewDriver::tapLink(*web, u"nowhere.html"));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"link c2.html"}));
    EXPECT_FALSE(web->isLoading());
}

TEST_F(WebViewTest, FailuresAreErrorRecords) {
    // One byte above the limit is enough for parseHTML to give no document.
    write("big.html", std::string(wk::WebDocument::cMaximumPageBytes + 1, ' '));
    write("bad.pdf", "%PDF-1.4 nothing else");
    // Each address fails at a different step: the missing file, the missing scheme and the foreign
    // schemes in readURL, the https page before any request is sent, the last two while their
    // bytes are parsed.
    const struct {
        std::string url;
        wk::WebKitErrorCode code;
    } cases[] = {
        {"file://" + path("missing.html"), wk::WebKitErrorFileDoesNotExist},
        {"thisshallfail", wk::WebKitErrorCannotShowURL},
        {"javascript:alert(1)", wk::WebKitErrorCannotShowURL},
        {"data:text/html,<p>x</p>", wk::WebKitErrorCannotShowURL},
        {"https://example.com/page.html", wk::WebKitErrorNetworkNotAllowed},
        {"file://" + path("big.html"), wk::WebKitErrorPageTooLarge},
        {"file://" + path("bad.pdf"), wk::WebKitErrorCannotParse},
    };
    for (const auto& each : cases) {
        recorder->events.clear();
        web->loadRequest(ns::URLRequest(ns::URL::URLWithString(ns::String(each.url))));
        ASSERT_TRUE(wk::WebViewDriver::finishPendingLoads(*web)) << each.url;
        ASSERT_FALSE(recorder->events.empty()) << each.url;
        // Only the last entry is compared, because the question and the start come before the
        // failure.
        EXPECT_EQ(recorder->events.back(), "fail " + std::to_string(each.code)) << each.url;
    }
}

// Of the three frames one has no file, one has a scheme that cannot be shown and one is refused.
// The first two each add a fail, the refused one adds nothing, so the single finish is the page's
// own.
TEST_F(WebViewTest, ARefusedRequestEndsSilentlyAndAFailedFrameTellsFail) {
    write("page.html", "<iframe src=gone.html></iframe><iframe src=\"javascript:alert(1)\"></iframe><iframe src=kept.html></iframe>");
    write("kept.html", "<p>k</p>");
    recorder->decide = [](const ns::URLRequest& request, wk::NavigationType) {
        return request.URL()->lastPathComponent() != ns::String("kept.html");
    };
    load("page.html");
    EXPECT_EQ(recorder->events.back(), "finish");
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "fail 102"), 1);
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "fail 101"), 1);
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "finish"), 1);

    recorder->events.clear();
    // Refusing the page itself leaves just the question: no start, no fail and no finish follow.
    recorder->decide = [](const ns::URLRequest&, wk::NavigationType) { return false; };
    load("page.html");
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"should page.html"}));
}

TEST_F(WebViewTest, PDFDataShowsItsPagesScaledToTheWidth) {
    // Two pages of 612 x 792 points; poppler rebuilds the missing cross-reference table.
    const std::string pdf =
        "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
        "2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >> endobj\n"
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\n"
        "4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\n"
        "trailer << /Root 1 0 R >>\n%%EOF\n";
    // Data handed over directly is not put to the delegate for a decision, so the list begins with
    // start.
    web->loadData_MIMEType_textEncodingName_baseURL(ns::Data::fromString(pdf), u"application/pdf", u"utf-8", nullptr);
    ASSERT_TRUE(wk::WebViewDriver::finishPendingLoads(*web));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finish"}));
    ASSERT_EQ(web->document()->pdfPageSizes().size(), 2u);
    // Each page shrinks by 320 / 612 and becomes about 414.12 high; two of them make about 828.24.
    EXPECT_NEAR(web->scrollView()->contentSize().height, 2 * 792 * 320.0 / 612, 0.01);
}

// A registered function takes the call and leaves no record. Scripts without one are recorded and
// looked up in the answer table, where a missing answer gives an empty string.
TEST_F(WebViewTest, ScriptsReachOnlyNativeFunctionsOrTheAnswerTable) {
    std::vector<std::string> seen;
    web->registerNativeFunction("jumpToAnchor", [&](wk::WebView&, const wk::ScriptArguments& args) {
        seen.push_back(args.at(0).get<std::string>());
        return ns::String("YES");
    });
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(u"jumpToAnchor(\"c1.html\", null)"), ns::String("YES"));
    EXPECT_EQ(seen, std::vector<std::string>{"c1.html"});
    web->setAnswerForScript(u"document.title", u"Book");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(u"document.title"), ns::String("Book"));
    // This parses as a call, but no function has that name, so it falls through to the table.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(u"alert(1)"), ns::String(""));
    EXPECT_EQ(web->recordedScripts(), (std::vector<ns::String>{u"document.title", u"alert(1)"}));
}

}  // namespace
