// The in-app browser against a loopback server: the probe's fallback, the
// store link check, link taps and a silent server.
#include "Shell/Services/VLNMainPageProbe.hpp"
#include "Shell/Services/VLNWebBrowserViewController.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Testing/Net/LoopbackServer.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

namespace {

// Runs the browser controller against a server inside the test process, with a host controller in
// a real window to present it. SetUp registers the pages, redirects and the slow address; open()
// presents a browser and waits until its page load ends. The probe tests then look at the shown
// address and recorded status, while the store link tests call the web view delegate methods
// directly and move time forward to see whether the host still presents the browser.
class WebBrowserTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        server.serve("GET", "/main", {200, {{"Content-Type", "text/html"}}, "<html><body>main</body></html>"});
        server.serve("HEAD", "/main", {200, {{"Content-Type", "text/html"}}, ""});
        server.serve("GET", "/fallback", {200, {{"Content-Type", "text/html"}}, "<html><body>fallback</body></html>"});
        server.serve("HEAD", "/missing", {404, {}, ""});
        server.serve("GET", "/missing", {404, {}, "gone"});
        // Chains of redirects to the main page: five hops are followed, six are too many.
        for (const char* chain : {"five", "six"}) {
            // For "five" the chain is /five1 to /five5, and /five5 points to /main, which makes
            // five redirects before the page. "six" has one more.
            const int hops = std::string(chain) == "five" ? 5 : 6;
            for (int hop = 1; hop <= hops; ++hop) {
                const std::string next = hop == hops ? "/main" : "/" + std::string(chain) + std::to_string(hop + 1);
                // Both methods get the same answer, so the chain has the same length whether it is
                // walked with HEAD or with GET.
                for (const char* method : {"HEAD", "GET"})
                    server.serve(method, "/" + std::string(chain) + std::to_string(hop), {302, {{"Location", next}}, ""});
            }
        }
        // Answers only after the probe gave up (its timeout is 1 s here).
        server.setFault("/silent", ns::testing::LoopbackFault::Delay, 3.0);
        host = std::make_shared<ui::ViewController>();
        window = std::make_shared<ui::Window>();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        // Shortens the wait for the silent address. It has to stay below the 3 s delay set above,
        // or that server would answer in time.
        VLNMainPageProbe::setTimeout(1.0);
    }
    void TearDown() override {
        // The timeout is shared by the whole class, so it is put back for tests that run later in
        // the same process.
        VLNMainPageProbe::setTimeout(VLNMainPageProbe::cTimeout);
        window->setRootViewController(nullptr);
        UITest::TearDown();
    }
    ns::URLPtr url(const std::string& path) { return ns::URL::URLWithString(ns::String(server.url(path))); }
    std::shared_ptr<VLNWebBrowserViewController> open(const std::string& main, const std::string& fallback) {
        auto browser = std::make_shared<VLNWebBrowserViewController>();
        browser->pURL = url(main);
        if (!fallback.empty()) browser->pAlternativeURL = url(fallback);
        host->presentViewController_animated_completion(browser, false, nullptr);
        // Runs the main loop for at most 30 s. A load that does not end is recorded as a failure,
        // and the browser is returned all the same.
        EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return browser->pPageLoadEnded; }, 30.0));
        return browser;
    }
    std::string shown(const VLNWebBrowserViewController& browser) {
        auto address = browser.shownURL();
        // An empty string stands for no address, so a comparison with a server address fails
        // cleanly without touching a null pointer.
        return address ? address->absoluteString().UTF8String() : "";
    }
    void storeLink(VLNWebBrowserViewController& browser, wk::NavigationType type) {
        auto link = ns::URL::URLWithString(ns::String::stringWithFormat("https://%@/app/1", VLNWebBrowserViewController::appStoreHost()));
        // Plays the web view's part by asking the browser about the request. No request goes out,
        // and the answer is dropped because the tests look at the later effect.
        browser.webView_shouldStartLoadWithRequest_navigationType(*browser.pWebView, ns::URLRequest(link), type);
    }

    ns::testing::LoopbackServer server;
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<ui::Window> window;
};

TEST_F(WebBrowserTest, TheProbeChoosesBetweenTheMainPageAndTheFallback) {
    struct Case {
        const char* main;
        std::string shown;
        ns::Integer status;
    };
    const Case cases[] = {
        {"/main", "/main", 200},
        {"/missing", "/fallback", 404},
        // A server that never answers counts as unreachable once the probe times out.
        {"/silent", "/fallback", 0},
        {"/five1", "/five1", 200},
        {"/six1", "/fallback", 302},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.main);
        auto browser = open(row.main, "/fallback");
        EXPECT_EQ(shown(*browser), server.url(row.shown));
        EXPECT_EQ(browser->pMainURLStatus, row.status);
        // Each case presents from the same host, so the browser of this case has to go before the
        // next one is opened.
        host->dismissViewControllerAnimated_completion(false, nullptr);
    }
}

TEST_F(WebBrowserTest, WithoutFallbackTheMainPageLoadsAtOnceAndOtherSchemesAreRefused) {
    auto browser = open("/main", "");
    EXPECT_EQ(shown(*browser), server.url("/main"));
    // An empty optional means that no status was recorded, which differs from the 0 of an
    // unreachable server.
    EXPECT_FALSE(browser->pMainURLStatus.has_value());
    EXPECT_FALSE(VLNWebBrowserViewController::isLoadableURL(ns::URL::URLWithString(u"file:///etc/passwd")));
    EXPECT_FALSE(VLNWebBrowserViewController::isLoadableURL(ns::URL::URLWithString(u"javascript:alert(1)")));
    // The capital letters show that the scheme is compared without regard to case.
    EXPECT_TRUE(VLNWebBrowserViewController::isLoadableURL(ns::URL::URLWithString(u"HTTPS://example.org/")));
}

TEST_F(WebBrowserTest, AStoreLinkWithoutAFurtherLoadClosesTheBrowserAfterOneCheck) {
    auto browser = open("/main", "");
    storeLink(*browser, wk::NavigationType::Other);
    advanceBy(1.5);
    // A second redirect within the 2 s moves the one check.
    storeLink(*browser, wk::NavigationType::Other);
    // The second link came at 1.5 s, so the check is due at 3.5 s. This step ends at 3.4 s, where
    // the browser must still be open; a check left over from the first link would have run at 2 s.
    // The next step reaches 3.6 s.
    advanceBy(1.9);
    EXPECT_EQ(host->presentedViewController(), browser);
    advanceBy(0.2);
    advanceBy(1.0);
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(WebBrowserTest, AStoreLinkFollowedByALoadOrTappedByTheUserKeepsTheBrowser) {
    auto browser = open("/main", "");
    storeLink(*browser, wk::NavigationType::LinkClicked);
    advanceBy(3.0);
    EXPECT_EQ(host->presentedViewController(), browser);
    storeLink(*browser, wk::NavigationType::Other);
    // Reports a started load right after the redirect, which must call off the pending check. The
    // 3 s that follow are longer than its 2 s.
    browser->webViewDidStartLoad(*browser->pWebView);
    advanceBy(3.0);
    EXPECT_EQ(host->presentedViewController(), browser);
}

}  // namespace
