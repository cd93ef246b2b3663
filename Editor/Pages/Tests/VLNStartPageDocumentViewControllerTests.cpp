// The start page against a real server on a loopback port: the built-in
// page by language with the English fallback, the one probe of the online
// copy after it, the online copy replacing it only on 200, and the built-in
// page staying on errors, a closed port, a huge body, a redirect to another
// host and a slow server.
#include "Editor/Pages/Tests/PreviewFixture.hpp"

#include "Editor/Pages/VLNStartPageDocumentViewController.hpp"
#include "Platform/Net/URLCache.hpp"
#include "Platform/Testing/Net/LoopbackListener.hpp"
#include "Platform/Testing/Net/LoopbackServer.hpp"

namespace {

using ns::testing::LoopbackFault;
using ns::testing::LoopbackServer;

// Shows the start page with its built-in copies written into the test bundle and its online copy
// served by a local server. A test sets up the server's answer, calls showStartPage(), which runs
// the loads and the probe to rest, and then reads the ids in the loaded document and the server's
// request list. The preferred languages and the server address are process-wide, so TearDown() has
// to put them back.
class StartPageTest : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        // Read before the languages are changed below, so that TearDown() can restore them.
        languages = ns::Bundle::preferredLanguages();
        const ns::String bundle = ns::Bundle::mainBundle()->resourcePath();
        // The test bundle's identifier "test.velmora.pages" makes the edition "pages".
        writeResource("VLNStart_pages_DE.html", "<p id=\"builtin\">Willkommen</p>");
        writeResource("VLNStart_pages_EN.html", "<p id=\"builtin\">Welcome</p>");
        writeResource("de.lproj/Localizable.json", R"({"VLN_General_UILanguage": "DE", "VLN_OView_StartPage_Subtitle": "Startseite"})");
        // French gets strings but no page, which the fallback test relies on. It also has no start
        // page subtitle, so that test expects the label "Start page".
        writeResource("fr.lproj/Localizable.json", R"({"VLN_General_UILanguage": "FR"})");
        ns::Bundle::setPreferredLanguages({u"de"});
        // The cache is shared between tests. An answer left from an earlier one could stand in for
        // a request, and the tests count requests.
        ns::URLCache::sharedURLCache().removeAllCachedResponses();
        VLNStartPageDocumentViewController::setStartPageServerBaseAddress(ns::String(server.url("/")));
    }
    void TearDown() override {
        if (start) start->view()->removeFromSuperview();
        start.reset();
        // The address is static and would otherwise outlive this fixture's server.
        VLNStartPageDocumentViewController::setStartPageServerBaseAddress(std::nullopt);
        ns::Bundle::setPreferredLanguages(languages);
        PreviewTest::TearDown();
    }
    // Creates the folders on the way, as the lproj names need them. A failed ASSERT leaves only
    // this function, so SetUp() still goes on to its next step, but GoogleTest then skips the
    // test's body.
    static void writeResource(const std::string& relative, const std::string& bytes) {
        const ns::String path = ns::Bundle::mainBundle()->resourcePath().stringByAppendingPathComponent(ns::String(relative));
        ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(path.stringByDeletingLastPathComponent(), true, nullptr);
        ASSERT_TRUE(ns::Data::fromString(bytes).writeToFile_options_error(path, ns::DataWritingAtomic, nullptr));
    }
    static LoopbackServer::Handler page(const std::string& body) {
        // The body is captured by copy, because the handler runs long after the caller's string is
        // gone.
        return [body](const ns::testing::RecordedRequest&) { return ns::testing::LoopbackResponse{200, {{"Content-Type", "text/html"}}, body}; };
    }

    // The start page on screen, its loads and its probe run to rest.
    void showStartPage(double timeout = VLNStartPageDocumentViewController::cDefaultOnlineTimeout) {
        start = VLNStartPageDocumentViewController::controllerForDocument(nullptr, nullptr, nullptr, context);
        // Set before the view goes on screen, so that the probe, which follows the built-in page's
        // load, already finds it.
        start->pOnlineTimeout = timeout;
        window().addSubview(start->view());
        start->beginAppearanceTransition(true, false);
        start->endAppearanceTransition();
        settleStartPage();
    }
    void settleStartPage() {
        // The built-in load, the probe and the load of the online copy follow one another, so one
        // pass is not enough. The condition is never true, so each round runs the loop for its
        // full second; this also gives an unwanted extra request the time to show up.
        for (int round = 0; round < 3; ++round) {
            wk::WebViewDriver::finishPendingLoads(*start->pageWebView());
            ns::RunLoop::main().runUntil([] { return false; }, 1.0);
        }
    }
    // Which page is shown: "builtin", "online" or "none".
    std::string shown() {
        auto document = start->pageWebView()->document();
        if (!document) return "none";
        // The answer comes from the loaded document and not from the controller's flags, so the
        // tests can compare the two. The error bodies carry the online id as well: an error page
        // shown by mistake would read as "online".
        if (document->elementById("online")) return "online";
        return document->elementById("builtin") ? "builtin" : "none";
    }
    std::vector<std::string> requestedPaths() {
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) paths.push_back(request.path);
        return paths;
    }
    std::string pathLabel() {
        auto label = start->pPathLabel.lock();
        return label ? label->text().value_or(u"").UTF8String() : "";
    }

    // GoogleTest makes a new fixture for each test, so the list of requests starts empty. Declared
    // before the start page, the server is also destroyed after it.
    LoopbackServer server;
    VLNStartPageDocumentViewControllerPtr start;
    std::vector<ns::String> languages;
};

// The online copy has the same file name as the built-in page, below a folder that the start page
// adds to the base address.
const std::string kGermanOnline = "/apps/vln/VLNStart_pages_DE.html";

TEST_F(StartPageTest, TheGermanPageIsShownThenItsOnlineCopyOn200) {
    server.handle("GET", kGermanOnline, page("<p id=\"online\">Neu</p>"));
    showStartPage();
    EXPECT_EQ(shown(), "online");
    EXPECT_TRUE(start->pShowsOnlineVersion);
    EXPECT_FALSE(start->pManageScrollPosition);
    EXPECT_FALSE(start->pFailedToPreviewDocument);
    EXPECT_FALSE(start->pageWebView()->isHidden());
    EXPECT_FALSE(start->pageWebView()->suppressesIncrementalRendering());
    EXPECT_EQ(pathLabel(), "Startseite");
    // One probe; the second request is the web view's own load. The online
    // page's end starts no further probe.
    EXPECT_EQ(start->pOnlineProbeCount, 1);
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{kGermanOnline, kGermanOnline}));
    // Three more rounds give the finished online page time to start another probe; the count
    // staying at two shows that it does not.
    settleStartPage();
    EXPECT_EQ(server.requests().size(), 2u);
    // Links of the online page are still the app's to decide.
    EXPECT_FALSE(start->pUseDocumentView);
    EXPECT_FALSE(start->pageWebView()->allowsNetworkLoads());
}

TEST_F(StartPageTest, ALanguageWithoutAPageFallsBackToEnglishAndAsksForTheEnglishName) {
    // Replaces the German choice of SetUp(), and has to come before the page is shown, since the
    // language picks both the built-in file and the name asked for online.
    ns::Bundle::setPreferredLanguages({u"fr"});
    server.handle("GET", "/apps/vln/VLNStart_pages_EN.html", page("<p id=\"online\">New</p>"));
    showStartPage();
    EXPECT_EQ(shown(), "online");
    ASSERT_FALSE(server.requests().empty());
    // The name follows the page found, not the language: the French name is not tried on the
    // server.
    EXPECT_EQ(server.requests().front().path, "/apps/vln/VLNStart_pages_EN.html");
    EXPECT_EQ(pathLabel(), "Start page");
}

TEST_F(StartPageTest, TheBuiltInPageStaysUnlessTheServerAnswers200) {
    // Would answer with a valid online page under the same path. Its request list staying empty
    // shows that the redirect was not followed at all, rather than followed and then thrown away.
    LoopbackServer elsewhere;
    elsewhere.handle("GET", kGermanOnline, page("<p id=\"online\">Elsewhere</p>"));
    const struct {
        const char* name;
        std::function<void(LoopbackServer&)> serve;
        // One request is the probe alone. A second would mean that the web view had gone on to
        // load the online address.
        std::size_t requests;
    } cases[] = {
        {"notFound", [](LoopbackServer& s) { s.serve("GET", kGermanOnline, {404, {}, "<p id=\"online\">404</p>"}); }, 1},
        {"serverError", [](LoopbackServer& s) { s.serve("GET", kGermanOnline, {500, {}, "<p id=\"online\">500</p>"}); }, 1},
        {"hugeBody",
         [](LoopbackServer& s) {
             // The status is 200 and the body one byte over the limit, so the size alone decides.
             // If this page were shown, shown() would answer "none", as it has neither id.
             s.serve("GET", kGermanOnline, {200, {}, std::string(VLNStartPageDocumentViewController::cMaximumOnlineBytes + 1, 'x')});
         },
         1},
        {"redirectToAnotherHost",
         [&elsewhere](LoopbackServer& s) { s.setFault(kGermanOnline, LoopbackFault::RedirectToOtherOrigin, 0, elsewhere.url(kGermanOnline)); },
         1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A new server for each case, so its request count starts at zero. It has to live until
        // showStartPage() has run everything to rest.
        LoopbackServer answering;
        each.serve(answering);
        VLNStartPageDocumentViewController::setStartPageServerBaseAddress(ns::String(answering.url("/")));
        showStartPage();
        EXPECT_EQ(shown(), "builtin");
        EXPECT_FALSE(start->pShowsOnlineVersion);
        EXPECT_FALSE(start->pFailedToPreviewDocument);
        EXPECT_EQ(start->pOnlineProbeCount, 1);
        EXPECT_EQ(answering.requests().size(), each.requests);
        // The next round replaces the controller, so its view has to leave the window first; the
        // last one is released by TearDown().
        start->view()->removeFromSuperview();
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(StartPageTest, WithoutAServerOrWithASlowOneTheBuiltInPageStays) {
    // Opening a listener and closing it again yields a port number on which nothing should be
    // answering.
    ns::testing::LoopbackListener closed;
    closed.close();
    VLNStartPageDocumentViewController::setStartPageServerBaseAddress(ns::String("http://127.0.0.1:" + std::to_string(closed.port()) + "/"));
    showStartPage();
    EXPECT_EQ(shown(), "builtin");
    EXPECT_EQ(start->pOnlineProbeCount, 1);
    start->view()->removeFromSuperview();

    VLNStartPageDocumentViewController::setStartPageServerBaseAddress(ns::String(server.url("/")));
    server.setFault(kGermanOnline, LoopbackFault::Delay, 5.0);
    // The timeout of 0.5 is far below the server's delay of 5.0, so the probe gives up first and
    // the built-in page is left alone.
    showStartPage(0.5);
    EXPECT_EQ(shown(), "builtin");
    EXPECT_FALSE(start->pShowsOnlineVersion);
}

TEST_F(StartPageTest, ReloadLocalShowsTheBuiltInPageAndProbesAgain) {
    // With a 404 the online copy never takes over, so the built-in page is expected both before
    // and after the reload.
    server.serve("GET", kGermanOnline, {404, {}, ""});
    showStartPage();
    start->reloadLocal();
    settleStartPage();
    EXPECT_EQ(shown(), "builtin");
    // The count runs on across the reload: one probe from showing the page, one from
    // reloadLocal().
    EXPECT_EQ(start->pOnlineProbeCount, 2);
    const auto lines = log().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Reload local start page!"), lines.end());
}

TEST_F(StartPageTest, WithoutAnyBuiltInPageTheInfoPanelShows) {
    // SetUp() wrote only a German and an English page. With the English one gone, French has
    // neither its own page nor the fallback.
    ns::FileManager::defaultManager().removeItemAtPath_error(
        ns::Bundle::mainBundle()->resourcePath().stringByAppendingPathComponent(u"VLNStart_pages_EN.html"), nullptr);
    ns::Bundle::setPreferredLanguages({u"fr"});
    showStartPage();
    EXPECT_TRUE(start->pFailedToPreviewDocument);
    EXPECT_FALSE(start->pDocumentInfoViewController->view()->isHidden());
    // The probe comes only after a built-in page has loaded, so here the server is not asked.
    EXPECT_EQ(start->pOnlineProbeCount, 0);
    EXPECT_TRUE(server.requests().empty());
}

// Works on the process-wide cache without a fixture, so it empties the cache itself at the start
// and at the end.
TEST(URLCache, KeepsCompleteAnswersAndForgetsThemOnRequest) {
    auto& cache = ns::URLCache::sharedURLCache();
    cache.removeAllCachedResponses();
    auto url = ns::URL::URLWithString(u"https://example.org/a.html");
    ns::URLRequest request(url);
    ns::URLRequest fragment(ns::URL::URLWithString(u"https://example.org/a.html#top"));
    auto ok = std::make_shared<ns::HTTPURLResponse>(url, 200, ns::HTTPHeaderFields{});
    auto missing = std::make_shared<ns::HTTPURLResponse>(url, 404, ns::HTTPHeaderFields{});
    // Only a complete good answer may be kept: the 404 is refused here, and below a 200 whose body
    // is one byte over the entry limit.
    cache.storeCachedResponse_forRequest({missing, ns::Data::fromString("no")}, request);
    EXPECT_FALSE(cache.cachedResponseForRequest(request));
    cache.storeCachedResponse_forRequest({ok, ns::Data::fromString(std::string(ns::URLCache::cMaximumEntryBytes + 1, 'x'))}, request);
    EXPECT_FALSE(cache.cachedResponseForRequest(request));
    cache.storeCachedResponse_forRequest({ok, ns::Data::fromString("yes")}, request);
    // The fragment is not part of the key, so a.html#top finds what was stored for a.html, and
    // removing it by that address removes the same entry. An ASSERT, because the next line uses
    // the result unchecked.
    ASSERT_TRUE(cache.cachedResponseForRequest(fragment));
    EXPECT_EQ(cache.cachedResponseForRequest(fragment)->data.asStringView(), "yes");
    cache.removeCachedResponseForRequest(fragment);
    EXPECT_FALSE(cache.cachedResponseForRequest(request));
    // Removing the entry must also give back its bytes, or the cache would slowly count itself
    // full.
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
    // Past the capacity the least recently used go first.
    for (int i = 0; i < 10; ++i)
        cache.storeCachedResponse_forRequest({ok, ns::Data::fromString(std::string(ns::URLCache::cMaximumEntryBytes, 'x'))},
                                             ns::URLRequest(ns::URL::URLWithString(ns::String("https://example.org/" + std::to_string(i)))));
    // Ten entries of the largest size do not fit together, so the oldest, /0, has to make room
    // while the newest, /9, stays.
    EXPECT_LE(cache.currentMemoryUsage(), ns::URLCache::cMemoryCapacity);
    EXPECT_FALSE(cache.cachedResponseForRequest(ns::URLRequest(ns::URL::URLWithString(u"https://example.org/0"))));
    EXPECT_TRUE(cache.cachedResponseForRequest(ns::URLRequest(ns::URL::URLWithString(u"https://example.org/9"))));
    cache.removeAllCachedResponses();
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
}

}  // namespace
