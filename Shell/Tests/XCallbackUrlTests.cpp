// x-callback-url actions through the app delegate's routing: create and
// append one second after the URL came in, the success and error callbacks,
// and the limits on what a caller may make the app open or hold.
#include "Shell/Tests/RootFixture.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/UI/OpenURLService.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Lock/VLNPasscodeStore.hpp"
#include "Shell/Root/VLNPageControllerFactory.hpp"
#include "Shell/Services/VLNQuickActionController.hpp"
#include "Shell/Services/VLNXCallbackUrlController.hpp"

namespace {

// Sends URLs through the app delegate as the system would and looks at three results: the pages
// and their text, the addresses the app opened in return, and the outcome of each action. The
// fixture records an outcome for each finish notification. route() only delivers a URL, while
// handle() also moves the clock past the one second delay and lets the work settle, so tests about
// timing or locking use route() and advance the clock themselves.
class XCallbackUrlTest : public RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        // Drops the shared service so that the list of opened addresses starts empty for each
        // test.
        ui::OpenURLService::setShared(nullptr);
        // Registers also the schemes a callback must not use. When one of them is not opened, the
        // reason is then the app's own check and not a system that cannot open it.
        for (const char* scheme : {"caller", "velmora", "file", "data", "javascript", "vbscript", "about", "blob"})
            ui::OpenURLService::shared().addOpenableScheme(ns::String(scheme));
        finishedToken = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            VLNXCallbackUrlDidFinishNotification, {}, [this](const ns::Notification& note) {
                auto error = note.userInfo().objectForKey(u"error").objectAs<ns::Error>();
                // Records 0 for success and the error code otherwise, in the order in which the
                // actions finish.
                outcomes.push_back(error ? static_cast<int>(error->code()) : 0);
            });
    }
    void TearDown() override {
        // The observer's block captures this fixture, so it has to be removed before the fixture
        // is destroyed.
        ns::NotificationCenter::defaultCenter().removeObserver(finishedToken);
        ui::OpenURLService::setShared(nullptr);
        RootTest::TearDown();
    }
    bool route(const std::string& text) {
        auto url = ns::URL::URLWithString(ns::String(text));
        // Text that is no URL counts as not taken and does not reach the delegate.
        return url && delegate->application_openURL_options(ui::Application::sharedApplication(), url, {});
    }
    // Routes the URL and lets the delayed handling run.
    bool handle(const std::string& text) {
        const bool taken = route(text);
        advance(1.0);
        settle();
        return taken;
    }
    std::string currentText() {
        auto shown = root->pCurrentTextDocumentViewController();
        // The marker keeps a missing text page apart from a page whose text is empty.
        return shown ? shown->pTextView->text().UTF8String() : "<no text page>";
    }
    std::vector<std::string> opened() {
        std::vector<std::string> out;
        for (const auto& url : ui::OpenURLService::shared().openedURLs()) out.push_back(url.UTF8String());
        return out;
    }
    // Returns void because the ASSERT macros require it. Such a failure leaves this helper only,
    // not the test that called it.
    void openTextPage(const std::string& text) {
        root->openNewPageWithTextContent(ns::String(text));
        settle();
        ASSERT_TRUE(root->pCurrentTextDocumentViewController());
    }

    ns::ObjectPtr finishedToken;
    std::vector<int> outcomes;
};

TEST_F(XCallbackUrlTest, CreateOpensAPageWithTheTextOneSecondLater) {
    // The action may be the path after the x-callback-url host or the host itself; both forms must
    // behave alike.
    for (const char* url : {"velmora://x-callback-url/create?text=Hello", "velmora://create?text=Hello"}) {
        SCOPED_TRACE(url);
        const auto before = pages().size();
        ASSERT_TRUE(route(url));
        // At 0.9 s there must be no page yet, and the further 0.1 s completes the one second.
        advance(0.9);
        settle();
        EXPECT_EQ(pages().size(), before);
        advance(0.1);
        settle();
        EXPECT_EQ(pages().size(), before + 1);
        EXPECT_EQ(currentText(), "Hello");
    }
    EXPECT_EQ(outcomes, (std::vector<int>{0, 0}));
}

TEST_F(XCallbackUrlTest, CreateWithoutTextOpensAnEmptyPage) {
    // The success address is opened here because the ignore flag is turned off explicitly.
    ASSERT_TRUE(handle("velmora://x-callback-url/create?x-success=caller://done&ignoreSuccessURL=NO"));
    EXPECT_EQ(currentText(), "");
    EXPECT_EQ(opened(), (std::vector<std::string>{"caller://done"}));
}

TEST_F(XCallbackUrlTest, AppendAddsAtTheEndAndKeepsTheSelection) {
    openTextPage("Start");
    auto view = root->pCurrentTextDocumentViewController()->pTextView;
    // A selection in the middle of "Start" shows that the text goes to the end and not to the
    // cursor, and that the range is unchanged afterwards.
    view->setSelectedRange({1, 2});
    ASSERT_TRUE(handle("velmora://x-callback-url/append?text=%20more"));
    EXPECT_EQ(currentText(), "Start more");
    EXPECT_EQ(view->selectedRange().location, 1);
    EXPECT_EQ(view->selectedRange().length, 2);
    // Empty and missing text both count as success and leave the page as it was, which gives three
    // outcomes of 0 in total.
    ASSERT_TRUE(handle("velmora://x-callback-url/append?text="));
    ASSERT_TRUE(handle("velmora://x-callback-url/append"));
    EXPECT_EQ(currentText(), "Start more");
    EXPECT_EQ(outcomes, (std::vector<int>{0, 0, 0}));
}

TEST_F(XCallbackUrlTest, ErrorsOpenTheErrorAddressWithOnlyCodeAndMessage) {
    root->openNewPageWithTextContent(std::nullopt);
    settle();
    struct Case {
        const char* name;
        std::string url;
        int code;
    };
    const std::vector<Case> cases = {
        {"no path: the host is the action", "velmora://x-callback-url?x-error=caller://failed?keep=no", 2},
        {"unknown action", "velmora://x-callback-url/delete?x-error=caller://failed", 2},
        {"text over 1 MiB", "velmora://x-callback-url/create?x-error=caller://failed&text=" + std::string(1024 * 1024 + 1, 'a'), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pagesBefore = pages();
        // A new service per case means that opened() holds this case's address alone; the scheme
        // has to be registered again each time.
        ui::OpenURLService::setShared(nullptr);
        ui::OpenURLService::shared().addOpenableScheme(u"caller");
        ASSERT_TRUE(handle(c.url));
        ASSERT_EQ(opened().size(), 1u);
        // rfind with position 0 tests for a prefix, so the code is checked exactly while the
        // wording of the message stays free.
        EXPECT_EQ(opened()[0].rfind("caller://failed?errorCode=" + std::to_string(c.code) + "&errorMessage=", 0), 0u) << opened()[0];
        EXPECT_EQ(opened()[0].find("keep"), std::string::npos);
        EXPECT_EQ(outcomes.back(), c.code);
        EXPECT_EQ(pages(), pagesBefore);
    }
}

TEST_F(XCallbackUrlTest, AppendOnAPreviewEndsWithErrorFourAndChangesNothing) {
    root->showNewPageWithDocument(namedDocument("paper"), nullptr);  // a document without text: not a text page
    settle();
    ASSERT_FALSE(root->pCurrentTextDocumentViewController());
    // Turns the success callback on as well, so the single opened address shows that a failed
    // action calls the error address and not both.
    ASSERT_TRUE(handle("velmora://x-callback-url/append?text=more&x-error=caller://failed&x-success=caller://ok&ignoreSuccessURL=false"));
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0].rfind("caller://failed?errorCode=4&", 0), 0u);
}

TEST_F(XCallbackUrlTest, SuccessIsOpenedOnlyWhenTheCallerTurnsTheIgnoreFlagOff) {
    openTextPage("x");
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false}, {"&ignoreSuccessURL=true", false}, {"&ignoreSuccessURL=maybe", false},
        {"&ignoreSuccessURL=false", true}, {"&ignoreSuccessURL=NO", true},
        {"&ignoreSuccessURL=no&ignoreSuccessURL=yes", true},  // the first item wins
    };
    for (const auto& [flag, expected] : cases) {
        SCOPED_TRACE(flag);
        ui::OpenURLService::setShared(nullptr);
        ui::OpenURLService::shared().addOpenableScheme(u"caller");
        // The cancel address is sent in each case and must not show up among the opened ones.
        ASSERT_TRUE(handle("velmora://x-callback-url/append?text=y&x-success=caller://ok&x-cancel=caller://cancel" + flag));
        EXPECT_EQ(opened(), expected ? std::vector<std::string>{"caller://ok"} : std::vector<std::string>{});
    }
}

TEST_F(XCallbackUrlTest, CallbacksOfTheAppOrLocalSchemesAreDropped) {
    openTextPage("x");
    // The spellings with capitals check that changing the case of a scheme does not get it past
    // the check, and "relative/path" has no scheme at all.
    for (const char* target : {"velmora://x-callback-url/append%3Ftext%3Dloop", "file:///etc/passwd", "data:text/plain,hi",
                               "javascript:alert(1)", "JavaScript:alert(1)", "vbscript:msgbox(1)", "VBScript:msgbox(1)",
                               "about:blank", "blob:caller/1", "relative/path", "VELMORA://create"}) {
        SCOPED_TRACE(target);
        // Encodes '&', '=' and '?' too, so that the target stays the value of one parameter and
        // does not split the outer URL.
        const std::string encoded = ns::stringByAddingPercentEncoding(ns::String(target), ns::URLCharacters::Query, u"&=?").UTF8String();
        // Each target is tried on both ways out: a successful append, here without text, and an
        // unknown action that ends in an error.
        ASSERT_TRUE(handle("velmora://x-callback-url/append?ignoreSuccessURL=no&x-success=" + encoded));
        ASSERT_TRUE(handle("velmora://x-callback-url/nothing?x-error=" + encoded));
    }
    EXPECT_EQ(opened(), std::vector<std::string>{});
    // An unchanged text shows that the first target, which asks for another append, did not come
    // back into the app.
    EXPECT_EQ(currentText(), "x");
}

TEST_F(XCallbackUrlTest, BadEscapesAndBytesNeverBreakTheReading) {
    openTextPage("");
    // Bytes that are no UTF-8 become U+FFFD; a URL with a broken escape never gets here (it is no URL).
    ASSERT_TRUE(handle("velmora://x-callback-url/append?text=%FF%FEok%25"));
    EXPECT_EQ(currentText(), "\xEF\xBF\xBD\xEF\xBF\xBDok%");
    // "%2" lacks its second hex digit, so no URL is made from it.
    EXPECT_FALSE(ns::URL::URLWithString(u"velmora://x-callback-url/append?text=%2"));
}

TEST_F(XCallbackUrlTest, WhileLockedTheActionWaitsForTheUnlock) {
    // storePin returns an error or null, so null means that the PIN was stored.
    ASSERT_EQ(VLNPasscodeStore::shared()->storePin("1234"), nullptr);
    auto lock = VLNLockScreenController::getInstance();
    lock->setMainViewContoller(root);
    openTextPage("Kept");
    lock->lockAppWithoutAnimation(true);
    settle();
    ASSERT_TRUE(lock->isLocked());
    ASSERT_TRUE(route("velmora://x-callback-url/append?text=!"));
    // Three seconds are well past the usual delay, so an empty outcome list shows that the lock
    // holds the action back, not the clock.
    for (int second = 0; second < 3; ++second) {
        advance(1.0);
        settle();
    }
    EXPECT_TRUE(outcomes.empty());
    ASSERT_TRUE(lock->pLockScreenController()->enterPin("1234"));
    // The action gets its second after the unlock. The single 0 below also shows that it ran once,
    // although the waiting time had passed several times.
    advance(1.0);
    settle();
    EXPECT_EQ(outcomes, (std::vector<int>{0}));
    EXPECT_EQ(currentText(), "Kept!");
}

TEST_F(XCallbackUrlTest, ATakenURLSkipsTheNextOnActivationAction) {
    delegate->initializeQuickActionController();
    ASSERT_TRUE(route("velmora://create"));
    // Checked without moving the clock: the mark must be set when the URL is taken, not when its
    // action runs.
    EXPECT_TRUE(delegate->pQuickActionController()->pPreventOnActivation());
    // An unknown host with a path is not an action of this kind, so the delegate reports it as not
    // taken.
    EXPECT_FALSE(route("velmora://x-other/path"));
}

TEST(XCallbackUrlRequest, ReadsActionsParametersAndCallbacks) {
    auto read = [](const char* text) { return VLNXCallbackUrlRequest::read(*ns::URL::URLWithString(ns::String(text))); };
    auto request = read("velmora://x-callback-url/create?text=a&text=b&x-source=Notes&x-success=caller://ok%3Fx-success%3Dvelmora%3A%2F%2Fcreate");
    // The request repeats the text parameter, and the first value, "a", is the one kept.
    EXPECT_TRUE(request.isXCallbackURL);
    // The action keeps its leading slash when it comes from the path.
    EXPECT_EQ(request.action, ns::String(u"/create"));
    EXPECT_EQ(request.text, ns::String(u"a"));
    EXPECT_EQ(request.sourceApp, ns::String(u"Notes"));
    ASSERT_TRUE(request.successURL);  // a nested address is the caller's business
    EXPECT_EQ(request.successURL->scheme(), ns::String(u"caller"));
    EXPECT_FALSE(read("velmora://elsewhere/thing").isXCallbackURL);
    EXPECT_TRUE(read("velmora://append").isXCallbackURL);
    // An empty source name is treated as none.
    EXPECT_FALSE(read("velmora://x-callback-url?x-source=").sourceApp);
    // Without a path the action is still set, which lets such a URL end with the unknown action
    // error seen above.
    EXPECT_FALSE(read("velmora://x-callback-url").action == std::nullopt);
}

}  // namespace
