// The preview page after its content loaded: the scroll state in the
// document (saving, clamping, zoom, the newest restore winning), the
// jump-back history of book anchors, the link table and the routes of links
// (special paths, app addresses, hostile schemes), rotation and the theme.
#include "Editor/Pages/Tests/PreviewFixture.hpp"

#include "Editor/Pages/VLNPreviewLinks.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/OpenURLService.hpp"
#include "Platform/UI/Screen.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarView.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarViewController.hpp"

namespace {

// A null on either side gives false, even when both are null, so a colour that was never set fails
// the check instead of matching another missing one. The colours are compared by value, not by
// pointer.
bool sameColor(const ui::ColorPtr& a, const ui::ColorPtr& b) { return a && b && a->isEqual(*b); }

// The 300 paragraphs make the content taller than the view, which the scroll tests need: without
// that room an offset such as 300 or 400 would not be a valid position. The same text serves as
// filler for book chapters.
std::string longPage() {
    std::string html;
    for (int i = 0; i < 300; ++i) html += "<p>Paragraph " + std::to_string(i) + " of a long page.</p>";
    return html;
}

// Adds short ways to read the scroll position, tap links and address book chapters. They all go
// through the page currently in `preview`, so a test has to show a page before it calls them.
class PreviewNavigationTest : public PreviewTest {
protected:
    // The shared URL service and the preferred languages outlive a single test. The service is
    // dropped here, so schemes registered and addresses opened by an earlier test do not count in
    // this one, and the languages are remembered for TearDown.
    void SetUp() override {
        PreviewTest::SetUp();
        ui::OpenURLService::setShared(nullptr);
        languages = ns::Bundle::preferredLanguages();
    }
    // Undoes the changes to shared state before the base fixture is torn down. The languages go
    // back to what SetUp read, because a test may have switched them to German.
    void TearDown() override {
        ui::OpenURLService::setShared(nullptr);
        ns::Bundle::setPreferredLanguages(languages);
        PreviewTest::TearDown();
    }
    // Looked up afresh on each call, because tests that loop over cases show a new page per round
    // and a kept pointer would still refer to the previous web view.
    std::shared_ptr<ui::ScrollView> scroll() { return preview->pageWebView()->scrollView(); }
    double offsetY() { return scroll()->contentOffset().y; }
    // A tap on a link with this address (as the web view asks its delegate).
    bool tap(const ns::String& address, wk::NavigationType type = wk::NavigationType::LinkClicked) {
        // Calls the delegate method directly, so no touch is simulated. The result is the answer
        // to the web view: false means it must not load the address itself, and whatever should
        // happen to the link has been done by the controller.
        return preview->webView_shouldStartLoadWithRequest_navigationType(*preview->pageWebView(),
                                                                          ns::URLRequest(ns::URL::URLWithString(address)), type);
    }
    // The file address of the book's chapter n (1-based) with a fragment.
    ns::String chapter(std::size_t n, const std::string& fragment = "") {
        // The fragment is joined on after the file URL has been built. Passed in as part of the
        // path, its "#" would be escaped as a character of the file name, and the address would
        // have no fragment at all.
        ns::String address = ns::URL::fileURLWithPath(preview->pBook->pChapterFiles.at(n - 1))->absoluteString();
        return fragment.empty() ? address : address.stringByAppendingString(ns::String("#" + fragment));
    }
    double chapterTop(std::size_t n) {
        // The chapters of a book stand in one document, each under an element named after its
        // chapter file. The element's top is therefore directly comparable with the scroll offset.
        // The chapter must exist, since the lookup result is used unchecked.
        auto shown = preview->pageWebView()->document();
        return shown->elementByName(preview->pBook->pChapterFiles.at(n - 1).lastPathComponent().UTF8String())->top;
    }
    std::vector<ns::String> languages;
};

// ---- scroll state

TEST_F(PreviewNavigationTest, ANeverSavedDocumentShowsTheTopAndItsStateIsSavedOnDisappearing) {
    auto previewed = showPreview(previewPage("long.html", longPage()));
    EXPECT_EQ(offsetY(), 0);
    // Makes sure that there is something to scroll, so the offset of 300 set below is a real
    // position in the page.
    EXPECT_GT(scroll()->contentSize().height, scroll()->frame().size.height);
    // The scroll bar follows the page.
    EXPECT_EQ(previewed->pScrollbarViewController->pTotalDocumentHeight(), scroll()->contentSize().height);
    scroll()->setContentOffset(ui::Point{0, 300});
    // The first argument false means disappearing, the second that it is not animated. Begin and
    // end belong together, and the document is read only after both have run.
    previewed->beginAppearanceTransition(false, false);
    previewed->endAppearanceTransition();
    EXPECT_EQ(previewed->pDocument->scrollContentOffset(), (ns::Point{0, 300}));
    EXPECT_EQ(previewed->pDocument->scrollContentSize(), scroll()->contentSize());
    EXPECT_EQ(previewed->pDocument->scrollContainerSize(), scroll()->frame().size);
}

TEST_F(PreviewNavigationTest, ASavedStateIsClampedAndZoomedAfterTheLoad) {
    // The area left for the web view is the screen less the path label. The cases are written as
    // multiples of this width and height, so they hold for any screen size.
    const ui::Size visible = ui::Size{ui::Screen::mainScreen().bounds().size.width,
                                      ui::Screen::mainScreen().bounds().size.height - VLNWebKitDocumentViewController::cPathLabelHeight};
    const double w = visible.width, h = visible.height;
    // Each offset is limited to 0 up to content minus visible size. With a content height of 3h
    // the largest y is 2h, so 10h becomes 2h and -50 becomes 0; a height of h/2 leaves no room, so
    // 80 becomes 0. The zoom is content width over visible width but not below 1: 2w gives 2.0 and
    // x is cut from 5w to w, while w/2 stays at 1.0 and x becomes 0.
    const struct {
        const char* name;
        ns::Size content;
        ns::Point offset;
        ns::Point expected;
        double zoom;
    } cases[] = {
        {"inside", {w, 3 * h}, {0, h}, {0, h}, 1.0},
        {"pastTheEnd", {w, 3 * h}, {0, 10 * h}, {0, 2 * h}, 1.0},
        {"aboveTheTop", {w, 3 * h}, {0, -50}, {0, 0}, 1.0},
        {"narrowContent", {w / 2, 3 * h}, {50, 20}, {0, 20}, 1.0},
        {"wideContent", {2 * w, 3 * h}, {5 * w, 20}, {w, 20}, 2.0},
        {"shortContent", {w, h / 2}, {0, 80}, {0, 0}, 1.0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto stored = previewPage(std::string(each.name) + ".html", longPage());
        // The state has to be in the document before the page is shown, because it is applied as
        // part of the load. It is kept as text, hence the conversion.
        stored->pDocument()->setPScrollContentSize(ns::StringFromSize(each.content));
        stored->pDocument()->setPScrollContentOffset(ns::StringFromPoint(each.offset));
        auto previewed = showPreview(stored);
        EXPECT_EQ(scroll()->contentOffset(), each.expected);
        EXPECT_EQ(scroll()->zoomScale(), each.zoom);
        // Every case loads the same HTML, so a content size that differs from case to case can
        // come only from the stored state.
        EXPECT_EQ(scroll()->contentSize(), each.content);
        previewed->view()->removeFromSuperview();
    }
}

TEST_F(PreviewNavigationTest, MediaPagesSkipTheSavedState) {
    auto stored = previewPage("song.mp3", "ID3");
    stored->pDocument()->setPScrollContentSize(u"{2000, 5000}");
    stored->pDocument()->setPScrollContentOffset(u"{10, 400}");
    showPreview(stored);
    // Without this check the test could pass for the wrong reason, on a page that was not treated
    // as media. Had the state been applied, the offset would be 400 and not 0.
    ASSERT_TRUE(preview->pIsMultimediaFile);
    EXPECT_EQ(offsetY(), 0);
    EXPECT_EQ(scroll()->zoomScale(), 1.0);
}

TEST_F(PreviewNavigationTest, ANewerRestoreCancelsAPendingOne) {
    auto stored = previewPage("long.html", longPage());
    auto previewed = showPreview(stored);
    // Stored only after the page is up, so the load itself had nothing to restore and the offset
    // is still 0. Using the page's current content size keeps 400 within the scrollable range.
    stored->pDocument()->setPScrollContentSize(ns::StringFromSize(scroll()->contentSize()));
    stored->pDocument()->setPScrollContentOffset(u"{0, 400}");
    previewed->restoreScrollPosition();
    advance(0.2);
    previewed->restoreScrollPosition();
    // The first restore would have landed at 0.3 s.
    advance(0.15);
    // The second call at 0.2 s starts a new delay that ends at 0.5 s. At 0.35 s a surviving first
    // restore would already have moved the page to 400; at 0.55 s the second one has done so.
    EXPECT_EQ(offsetY(), 0);
    advance(0.2);
    EXPECT_EQ(offsetY(), 400);
    // The timer is let go once it has fired, so a set timer means that a restore is still pending.
    EXPECT_FALSE(previewed->pScrollPositionRestoreTimer);
}

// ---- the scroll bar

TEST_F(PreviewNavigationTest, AFadedScrollBarLeavesThePageToTheFinger) {
    showPreview(previewPage("long.html", longPage()));
    auto bar = preview->pScrollbarViewController->view();
    // The point is a distance and not a target: this scroll leads to 500, and the later one of 200
    // ends at 700.
    ASSERT_TRUE(driver().scroll(scroll(), ui::Point{0, 500}));
    EXPECT_EQ(bar->alpha(), 1);
    advance(2.5);
    // An assertion that stops the test, because the scroll that follows says something about a
    // faded bar only if the bar has really faded.
    ASSERT_EQ(bar->alpha(), 0);
    // The faded bar turned off its own strip only: the finger scrolls the page, and the bar is back.
    EXPECT_TRUE(driver().scroll(scroll(), ui::Point{0, 200}));
    EXPECT_EQ(offsetY(), 700);
    EXPECT_EQ(bar->alpha(), 1);
}

// ---- books: anchors and the way back

TEST_F(PreviewNavigationTest, TwoAnchorJumpsAndTwoJumpBacksReturnInReverseOrder) {
    // In chapter 2 the long text stands before the anchor, so the anchor lies well below the
    // chapter's top. A jump that ignored the fragment would stop at the top and be noticed.
    showPreview(bookPage("book.epub", {longPage(), "<p>x</p>" + longPage() + "<p id=\"two\">two</p>", longPage()}));
    ASSERT_TRUE(preview->pIsEPUB);
    scroll()->setContentOffset(ui::Point{0, 40});
    EXPECT_FALSE(tap(chapter(2, "two")));
    const double second = offsetY();
    EXPECT_GT(second, chapterTop(2));
    // What is recorded is the offset before the jump, not the one it leads to.
    EXPECT_EQ(preview->pScrollHistory, (std::vector<float>{40}));
    EXPECT_FALSE(preview->pJumpBackButton->isHidden());
    // Moving 10 on from the landing point shows that the next entry is the place where the reader
    // was when tapping. The history is then 40 and second + 10, and jumping back takes the last
    // entry first.
    scroll()->setContentOffset(ui::Point{0, second + 10});
    tap(chapter(3));
    EXPECT_EQ(offsetY(), chapterTop(3));
    EXPECT_EQ(preview->pScrollHistory.size(), 2u);

    preview->pJumpBackButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_NEAR(offsetY(), second + 10, 0.01);  // the history keeps single precision
    EXPECT_FALSE(preview->pJumpBackButton->isHidden());
    preview->pJumpBackButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Exact comparison works here, since 40 survives the way through a float unchanged. The button
    // is visible only as long as an entry is left.
    EXPECT_EQ(offsetY(), 40);
    EXPECT_TRUE(preview->pJumpBackButton->isHidden());
    EXPECT_TRUE(preview->pScrollHistory.empty());
    // Nothing was handed out of the page, and every script went to the native functions.
    EXPECT_TRUE(current->browser.empty());
    EXPECT_TRUE(preview->pageWebView()->recordedScripts().empty());
}

TEST_F(PreviewNavigationTest, AFragmentMissingFromItsChapterScrollsToTheChapterAndKeepsTheEntry) {
    showPreview(bookPage("book.epub", {longPage(), "<p id=\"two\">two</p>"}));
    const struct {
        const char* name;
        std::string fragment;
    } cases[] = {
        {"unknown id", "nowhere"},
        // A crafted fragment is only a name that is not found: it never becomes script.
        {"quotes", "x');alert(1);('"},
        {"escaped quotes", "x%27%29%3Balert(1)"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // All cases run on the same open book, so position and history are reset each time.
        // Otherwise the entries of earlier rounds would pile up and the expected single entry of
        // 10 would not match.
        scroll()->setContentOffset(ui::Point{0, 10});
        preview->pScrollHistory.clear();
        tap(chapter(2, each.fragment));
        EXPECT_EQ(offsetY(), chapterTop(2));
        EXPECT_EQ(preview->pScrollHistory, (std::vector<float>{10}));
    }
    EXPECT_TRUE(preview->pageWebView()->recordedScripts().empty());
    EXPECT_TRUE(current->browser.empty());
}

TEST_F(PreviewNavigationTest, ALinkOutOfTheBookLeavesTheHistoryAndGoesByItsScheme) {
    showPreview(bookPage("book.epub", {longPage(), "<p>b</p>"}));
    scroll()->setContentOffset(ui::Point{0, 25});
    tap(u"https://example.org/page.html");
    EXPECT_EQ(current->browser, (std::vector<std::string>{"https://example.org/page.html"}));
    // A file outside the book is not found and never reaches the browser.
    tap(ns::URL::fileURLWithPath(ns::String(sandboxHome() + "/Library/secret.html"))->absoluteString());
    // The count is still 1 from the web link before, so the file address added nothing. Neither
    // link moved the page or left an entry, as only jumps within the book are recorded.
    EXPECT_EQ(current->browser.size(), 1u);
    EXPECT_EQ(offsetY(), 25);
    EXPECT_TRUE(preview->pScrollHistory.empty());
    EXPECT_TRUE(preview->pJumpBackButton->isHidden());
}

// ---- the link table and the routes of links

TEST(PreviewLinks, TheLinkTableByLanguageStoreIdAndEdition) {
    // The target depends only on the link and the two flags, so no page is needed. `german`
    // selects the web page, and `phone` the store id of the pro app: 100000001 with it, 100000002
    // without. A store id runs from the marker to the next "/", so "4711/more/" gives 4711.
    // Without an app address the web address alone counts; for store links and ordinary links it
    // is the link itself.
    const struct {
        const char* link;
        bool german;
        bool phone;
        std::optional<std::string> app;
        std::string web;
    } cases[] = {
        {"https://s.example/vln_gotofacebook/", true, true, "socialnetwork-app://profile/velmora", "https://social.example.com/velmora.de"},
        {"https://s.example/vln_gotofacebook/", false, true, "socialnetwork-app://profile/velmora", "https://social.example.com/velmora"},
        {"https://s.example/vln_gototwitter/", true, false, "shortmessage-app://user?screen_name=velmora", "https://messages.example.com/velmora_de"},
        {"https://s.example/vln_gotoyoutube/", true, true, std::nullopt, "https://video.example.com/channel/velmora"},
        {"https://s.example/vln_buyapp/4711/more/", false, true, "appstore-app://apps.example.com/app/id4711",
         "https://s.example/vln_buyapp/4711/more/"},
        // No "/" after the id: all after the marker.
        {"https://s.example/vln_buyapp/4711", false, true, "appstore-app://apps.example.com/app/id4711", "https://s.example/vln_buyapp/4711"},
        // Another letter case, or an id that is no plain token: an ordinary link.
        {"https://s.example/VLN_BuyApp/4711/", false, true, std::nullopt, "https://s.example/VLN_BuyApp/4711/"},
        {"https://s.example/vln_buyapp/a%2F..%2Fx?y=1/", false, true, std::nullopt, "https://s.example/vln_buyapp/a%2F..%2Fx?y=1/"},
        {"https://s.example/vln_buyproapp/", false, true, "appstore-app://apps.example.com/app/id100000001", "https://s.example/vln_buyproapp/"},
        {"https://s.example/vln_buyproapp/", false, false, "appstore-app://apps.example.com/app/id100000002", "https://s.example/vln_buyproapp/"},
        {"https://s.example/about/", true, true, std::nullopt, "https://s.example/about/"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.link);
        auto target = VLNPreviewLinks::targetForLink(ns::String(each.link), each.german, each.phone);
        // Comparing optionals keeps "no app address" apart from an empty one.
        EXPECT_EQ(target.appAddress ? std::optional<std::string>(target.appAddress->UTF8String()) : std::nullopt, each.app);
        EXPECT_EQ(target.webAddress.UTF8String(), each.web);
    }
}

TEST_F(PreviewNavigationTest, LinksOfAPageGoToAnAppTheBrowserOrNowhere) {
    showPreview(previewPage("page.html", "<p>links</p>"));
    auto& system = ui::OpenURLService::shared();
    // Only these two schemes have an app. That is why the shortmessage link below opens an app,
    // while the socialnetwork link falls back to its web page and the tel link goes nowhere.
    system.addOpenableScheme(u"mailto");
    system.addOpenableScheme(u"shortmessage-app");
    // The prefix alone has 20 characters, so the whole address is 20 over the limit.
    const std::string overlong = "https://example.org/" + std::string(VLNPreviewLinks::cMaximumLinkLength, 'a');
    const struct {
        std::string link;
        wk::NavigationType type;
        std::string browser;  // "" when the browser gets nothing
        std::string opened;   // "" when no app gets it
    } cases[] = {
        {"https://example.org/a", wk::NavigationType::LinkClicked, "https://example.org/a", ""},
        {"http://example.org/b", wk::NavigationType::FormSubmitted, "http://example.org/b", ""},
        // Navigation the page started itself is dropped.
        {"https://example.org/c", wk::NavigationType::Other, "", ""},
        // An app address is preferred when an app opens it ...
        {"https://s.example/vln_gototwitter/", wk::NavigationType::LinkClicked, "", "shortmessage-app://user?screen_name=velmora"},
        // ... else the web page in the interface language.
        {"https://s.example/vln_gotofacebook/", wk::NavigationType::LinkClicked, "https://social.example.com/velmora", ""},
        {"mailto:ann@example.org", wk::NavigationType::LinkClicked, "", "mailto:ann@example.org"},
        // No app for the scheme; schemes that reach the app's files or run code.
        {"tel:+100", wk::NavigationType::LinkClicked, "", ""},
        {"file://" + sandboxHome() + "/Library/store.sqlite", wk::NavigationType::LinkClicked, "", ""},
        {"javascript:alert(1)", wk::NavigationType::LinkClicked, "", ""},
        {"data:text/html,<script>alert(1)</script>", wk::NavigationType::LinkClicked, "", ""},
        {overlong, wk::NavigationType::LinkClicked, "", ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.link.substr(0, 80));
        // The browser list is emptied for each link, while the list of opened addresses keeps
        // growing and is therefore judged by its size before and after the tap.
        current->browser.clear();
        const auto openedBefore = system.openedURLs().size();
        EXPECT_FALSE(tap(ns::String(each.link), each.type));
        EXPECT_EQ(current->browser, each.browser.empty() ? std::vector<std::string>{} : std::vector<std::string>{each.browser});
        if (each.opened.empty()) {
            EXPECT_EQ(system.openedURLs().size(), openedBefore);
        } else {
            ASSERT_EQ(system.openedURLs().size(), openedBefore + 1);
            EXPECT_EQ(system.openedURLs().back().UTF8String(), each.opened);
        }
    }
    const auto lines = log().lines();
    auto logged = [&lines](const std::string& start) {
        // Searching backwards from position 0 can match only at the very start, so this counts the
        // lines that begin with the given text. The lines are read after the loop, which makes the
        // counts totals over all links.
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(logged("Refused link: "), 3);
    EXPECT_EQ(logged("No app opens the link: tel:+100"), 1);
    EXPECT_EQ(logged("Link dropped: "), 1);
    // The page itself never loads a link.
    EXPECT_EQ(preview->pageWebView()->request()->URL()->lastPathComponent(), ns::String("page.html"));
}

TEST_F(PreviewNavigationTest, GermanInterfacesGetTheGermanPages) {
    const ns::String bundle = ns::Bundle::mainBundle()->resourcePath();
    ns::FileManager::defaultManager().copyItemAtPath_toPath_error(EDITOR_RESOURCES_DIR "/de.lproj",
                                                                 bundle.stringByAppendingPathComponent("de.lproj"), nullptr);
    // The German resources are copied into the bundle and the language is set before the page is
    // shown and its links are tapped. TearDown puts the former languages back.
    ns::Bundle::setPreferredLanguages({u"de"});
    showPreview(previewPage("page.html", "<p>links</p>"));
    tap(u"https://s.example/vln_gotofacebook/");
    tap(u"https://s.example/vln_gototwitter/");
    // No app scheme is registered in this test, so both links fall back to their web pages and
    // arrive in the order of the taps.
    EXPECT_EQ(current->browser,
              (std::vector<std::string>{"https://social.example.com/velmora.de", "https://messages.example.com/velmora_de"}));
}

// ---- rotation and theme

TEST_F(PreviewNavigationTest, RotationKeepsAPDFsZoomAndResetsAnHTMLPage) {
    const std::string pdf =
        "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    const struct {
        std::string file;
        std::string bytes;
        double zoom;
    } cases[] = {{"doc.pdf", pdf, 2.0}, {"page.html", longPage(), 1.0}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.file);
        // Each round starts upright, whatever the round before left behind, so the turn to
        // landscape is a real change.
        driver().rotate(ui::InterfaceOrientation::Portrait);
        auto previewed = showPreview(previewPage(each.file, each.bytes));
        // Zoomed in before the turn, so that keeping the zoom (2.0 for the PDF) and resetting it
        // (1.0 for HTML) give different results.
        scroll()->setZoomScale(2.0);
        driver().rotate(ui::InterfaceOrientation::LandscapeLeft);
        const ui::Size landscape = ui::Screen::mainScreen().bounds().size;
        // The test hands the new size to the controller itself. The size must be read after the
        // driver has rotated, as the screen bounds change with the orientation. Running until idle
        // lets the transition finish before anything is measured.
        previewed->viewWillTransitionToSize(landscape);
        driver().runUntilIdle();
        EXPECT_EQ(scroll()->zoomScale(), each.zoom);
        EXPECT_EQ(previewed->pScrollbarTrailingConstraint->constant(), 2);
        EXPECT_EQ(previewed->pageWebView()->frame().size.width, landscape.width);
        // In landscape the bar keeps 2 points from the right edge, seen both in the constraint and
        // in the resulting frame; in portrait the distance returns to 0.
        EXPECT_EQ(previewed->pScrollbarViewController->view()->superview()->frame().maxX(), landscape.width - 2);
        driver().rotate(ui::InterfaceOrientation::Portrait);
        previewed->viewWillTransitionToSize(ui::Screen::mainScreen().bounds().size);
        driver().runUntilIdle();
        EXPECT_EQ(previewed->pScrollbarTrailingConstraint->constant(), 0);
        previewed->view()->removeFromSuperview();
    }
}

TEST_F(PreviewNavigationTest, BooksStayWhiteWhileTheScrollBarTakesTheNewColours) {
    showPreview(bookPage("book.epub", {"<p>a</p>"}));
    // Black is set first, so the white found later can only come from the handling of the theme
    // change.
    preview->view()->setBackgroundColor(ui::Color::blackColor());
    // Four different colours, so a swapped pair would show: the third is expected as the fill of
    // the track and the fourth as the fill of the thumb.
    current->colors = VLNScrollbarColors{ui::Color::redColor(), ui::Color::greenColor(), ui::Color::blueColor(), ui::Color::yellowColor()};
    ns::NotificationCenter::defaultCenter().postNotificationName_object(VLNThemeManagerDidChangeThemeNotification);
    EXPECT_TRUE(sameColor(preview->view()->backgroundColor(), ui::Color::whiteColor()));
    auto track = preview->pScrollbarViewController->pScrollbarView();
    EXPECT_TRUE(sameColor(track->pFillColor(), ui::Color::blueColor()));
    EXPECT_TRUE(sameColor(track->pThumbFillColor(), ui::Color::yellowColor()));
    // Off screen the page no longer follows the theme.
    preview->beginAppearanceTransition(false, false);
    preview->endAppearanceTransition();
    // The colour is really changed before the second notice. A page that still listened would turn
    // the track black, so the blue that remains proves it stopped.
    current->colors->pScrollbarFillColor = ui::Color::blackColor();
    ns::NotificationCenter::defaultCenter().postNotificationName_object(VLNThemeManagerDidChangeThemeNotification);
    EXPECT_TRUE(sameColor(track->pFillColor(), ui::Color::blueColor()));
}

}  // namespace
