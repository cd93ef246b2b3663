// The login forms against servers: the storage opens that wait for a login
// complete once a corrected password connects against Apache, and a slow
// ownCloud test is cancelled by the authorising alert's button or by the
// form going away, with nothing of it reaching the form or the storage.
#include "Dockra/Providers/Tests/OwnCloudTestSupport.hpp"
#include "Dockra/Providers/Tests/WebDAVTestSupport.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXServerLoginForms.hpp"
#include "Dockra/UI/Tests/BrowserTest.hpp"
#include "Platform/Testing/Net/ApacheDavServer.hpp"
#include "Platform/Testing/Net/ScriptedDavServer.hpp"
#include "Platform/Testing/TestFiles.hpp"
#include "Platform/UI/NavigationItem.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace browser_testing {
namespace {

const char* const cPassword = "fixture-dav-password";

class LoginServerTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        showRoot(std::make_shared<ui::ViewController>());
        DXBrowserInterfaces::registerInterfaces();
    }
    void TearDown() override {
        while (driver().topAlert()) answerAlert(0);
        BrowserTest::TearDown();
    }

    // Two opens queued on a storage without an account: the login form comes up once.
    template <class Form>
    std::shared_ptr<Form> openTwiceAndFindForm(DXStorage& storage) {
        for (int i = 0; i < 2; ++i)
            storage.openWithCompletion([this](const DXStoragePtr&, const ns::ErrorPtr& error) { opens_.push_back(error ? error->code() : -1); });
        runUntilIdle();
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window().rootViewController()->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<Form>(navigation->topViewController()) : nullptr;
    }
    void type(const std::shared_ptr<ui::TextField>& field, const std::string& text) { ASSERT_TRUE(driver().typeText(field, ns::String(text))); }
    void fill(DXServerLoginViewController& form, const std::string& server, const std::string& password) {
        type(form.pServerTextField(), server);
        type(form.pUserTextField(), "ann");
        type(form.pPasswordTextField(), password);
    }
    // Connect, then the 0.6 s until the test starts.
    void connect(DXServerLoginViewController& form) {
        ASSERT_TRUE(driver().tapRow(form.tableView(), {1, 0}));
        advanceBy(0.7);
    }

    std::vector<ns::Integer> opens_;  // -1 for an open without error
};

TEST_F(LoginServerTest, AWrongThenARightWebDAVPasswordCompletesTheQueuedOpens) {
    if (!ns::testing::ApacheDavServer::isAvailable()) GTEST_SKIP() << "apache2 is not installed";
    ns::testing::ApacheDavServer apache(ns::testing::homePath("apache"), {});
    ASSERT_TRUE(apache.isRunning()) << apache.errorLog();
    auto keychain = std::make_shared<sec::MemoryKeychainStore>();
    auto storage = dockra::testing::makeWebDAVStorage(keychain);
    auto form = openTwiceAndFindForm<DXWebDAVLoginViewController>(*storage);
    ASSERT_TRUE(form);

    fill(*form, apache.url("/dav/"), "wrong-password");
    connect(*form);
    ASSERT_TRUE(runUntil([&] { return !form->isTesting(); }, 120));
    ASSERT_TRUE(form->lastError());
    EXPECT_EQ(form->lastError()->code(), 401);
    EXPECT_EQ(alertLine().substr(0, 9), "DX_Error|") << alertLine();
    EXPECT_TRUE(opens_.empty()) << "the opens keep waiting";
    EXPECT_TRUE(keychain->readItems().items.empty());
    answerAlert(0);

    ASSERT_TRUE(driver().tap(driver().findViewByAccessibilityIdentifier(u"clear:password")));
    type(form->pPasswordTextField(), cPassword);
    connect(*form);
    ASSERT_TRUE(runUntil([&] { return opens_.size() == 2; }, 120));
    EXPECT_EQ(opens_, (std::vector<ns::Integer>{-1, -1}));
    EXPECT_TRUE(storage->isOpen());
    EXPECT_EQ(storage->fetchStoredUser(), "ann");
    EXPECT_EQ(keychain->readItems().items.size(), 1u);
    for (const auto& line : log().lines()) EXPECT_EQ(line.find(cPassword), std::string::npos) << line;
}

class SlowOwnCloudTest : public LoginServerTest {
protected:
    void SetUp() override {
        LoginServerTest::SetUp();
        server_.handle("PROPFIND", "/oc/remote.php/webdav/", [](const ns::testing::RecordedRequest&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return ns::testing::LoopbackResponse{207, {{"Content-Type", "application/xml"}}, kRootListing};
        });
        storage_ = dockra::testing::makeOwnCloudStorage();
        form_ = openTwiceAndFindForm<DXOwnCloudLoginViewController>(*storage_);
        ASSERT_TRUE(form_);
        fill(*form_, server_.url("/oc/"), "pw");
        connect(*form_);
        ASSERT_TRUE(form_->isTesting());
        ASSERT_TRUE(form_->pAuthorizingAlertView());
    }
    // Long enough for the slow answer to have come and been dropped.
    void outwaitTheServer() {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        runUntil([] { return false; }, 0.3);
        runUntilIdle();
    }

    static constexpr const char* kRootListing =
        "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/oc/remote.php/webdav/</D:href>"
        "<D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
        "</D:propstat></D:response></D:multistatus>";
    ns::testing::ScriptedDavServer server_;
    std::shared_ptr<DXOwnCloudStorage> storage_;
    std::shared_ptr<DXOwnCloudLoginViewController> form_;
};

TEST_F(SlowOwnCloudTest, TheAuthorisingAlertsButtonCancelsTheTestAndANewOneConnects) {
    answerAlert(0);
    EXPECT_FALSE(form_->isTesting());
    outwaitTheServer();
    EXPECT_EQ(alertLine(), "") << "no error alert follows a cancelled test";
    EXPECT_TRUE(opens_.empty());
    EXPECT_FALSE(storage_->isOpen());
    EXPECT_FALSE(form_->lastError());

    connect(*form_);
    ASSERT_TRUE(runUntil([&] { return opens_.size() == 2; }, 120));
    EXPECT_EQ(opens_, (std::vector<ns::Integer>{-1, -1}));
    EXPECT_TRUE(storage_->isOpen());
}

TEST_F(SlowOwnCloudTest, AFormThatGoesAwayCancelsItsTestAndHearsNothingOfIt) {
    std::weak_ptr<DXOwnCloudLoginViewController> weak = form_;
    ASSERT_TRUE(driver().tapBarButtonItem(form_->navigationItem()->leftBarButtonItem()));
    advanceBy(1);
    form_.reset();
    EXPECT_FALSE(weak.lock()) << "nothing holds the form once it is gone";
    EXPECT_EQ(opens_, (std::vector<ns::Integer>{2, 2})) << "the waiting opens learn of the cancelled login";
    outwaitTheServer();
    EXPECT_EQ(opens_.size(), 2u) << "the stale answer reaches nobody";
    EXPECT_FALSE(storage_->isOpen());
    EXPECT_EQ(alertLine(), "");
}

TEST_F(LoginServerTest, ACancelledWebDAVTestLetsGoOfItsRequestAtOnce) {
    ns::testing::ScriptedDavServer server;
    server.handle("PROPFIND", "/dav/", [](const ns::testing::RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return ns::testing::LoopbackResponse{500, {}, ""};
    });
    auto storage = dockra::testing::makeWebDAVStorage(std::make_shared<sec::MemoryKeychainStore>());
    auto form = openTwiceAndFindForm<DXWebDAVLoginViewController>(*storage);
    ASSERT_TRUE(form);
    fill(*form, server.url("/dav/"), "pw");
    connect(*form);
    std::weak_ptr<DXStorageRequest> request = form->pStorageRequest();
    ASSERT_TRUE(request.lock());
    ASSERT_TRUE(driver().tapBarButtonItem(form->navigationItem()->leftBarButtonItem()));
    advanceBy(1);
    form.reset();
    EXPECT_FALSE(request.lock()) << "the cancelled request and its completion must not keep each other";
    EXPECT_EQ(opens_, (std::vector<ns::Integer>{2, 2}));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(opens_.size(), 2u);
    EXPECT_EQ(alertLine(), "");
}

}  // namespace
}  // namespace browser_testing
