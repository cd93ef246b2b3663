// The login forms' own rules, without a server: the Connect row's state,
// the server field's scheme, Return, the delayed test with the values read
// when it starts, and a form that goes away while its test runs.
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXServerLoginForms.hpp"
#include "Dockra/UI/Tests/BrowserTest.hpp"
#include "Platform/Security/Keychain.hpp"
#include "Platform/Testing/Net/LoopbackListener.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

namespace browser_testing {
namespace {

class LoginFormTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        storage_ = std::make_shared<DXWebDAVStorage>(ns::Dictionary{});
        showRoot(std::make_shared<ui::ViewController>());
        DXBrowserInterfaces::registerInterfaces();
        form_ = std::dynamic_pointer_cast<DXWebDAVLoginViewController>(storage_->presentLoginForm());
        ASSERT_TRUE(form_);
        form_->setDidConnectCallback([this](const std::string& server, const std::string& user, const sec::SecretData&) {
            connected_.push_back(server + " " + user);
        });
        runUntilIdle();
    }
    void type(const std::shared_ptr<ui::TextField>& field, const char* text) { ASSERT_TRUE(driver().typeText(field, ns::String(text))); }

    std::shared_ptr<DXWebDAVStorage> storage_;
    std::shared_ptr<DXWebDAVLoginViewController> form_;
    std::vector<std::string> connected_;
};

TEST_F(LoginFormTest, ConnectIsDimmedAndInertUntilEveryFieldIsFilled) {
    auto connect = form_->connectCell();
    EXPECT_EQ(connect->alpha(), 0.4);
    EXPECT_EQ(form_->pServerTextField()->placeholder(), ns::String(u"Server address"));
    EXPECT_FALSE(driver().tapRow(form_->tableView(), {1, 0}));
    type(form_->pServerTextField(), "h");
    type(form_->pUserTextField(), "ann");
    EXPECT_EQ(form_->connectCell()->alpha(), 0.4);
    type(form_->pPasswordTextField(), "p");
    EXPECT_EQ(form_->connectCell()->alpha(), 1.0);
    EXPECT_TRUE(form_->connectCell()->isUserInteractionEnabled());
}

TEST_F(LoginFormTest, TheServerFieldKeepsItsSchemeAndReturnMovesOnOrConnects) {
    auto server = form_->pServerTextField();
    ASSERT_TRUE(driver().tap(server));
    EXPECT_EQ(server->text(), ns::String(u"https://")) << "an empty server field starts with the scheme";
    type(server, "host");
    ASSERT_TRUE(driver().tap(driver().findViewByAccessibilityIdentifier(u"clear:server")));
    EXPECT_EQ(server->text(), ns::String(u"https://"));
    EXPECT_EQ(form_->textFieldShouldClear(*form_->pUserTextField()), true);

    ASSERT_TRUE(driver().pressReturn(server));
    EXPECT_TRUE(form_->pUserTextField()->isFirstResponder());
    ASSERT_TRUE(driver().pressReturn(form_->pUserTextField()));
    EXPECT_TRUE(form_->pPasswordTextField()->isFirstResponder());
    // The user field is still empty: Return in the password field does nothing.
    type(form_->pPasswordTextField(), "secret");
    ASSERT_TRUE(driver().pressReturn(form_->pPasswordTextField()));
    advanceBy(1);
    EXPECT_FALSE(form_->isTesting());
    EXPECT_FALSE(driver().topAlert());
}

TEST_F(LoginFormTest, TheTestStartsLaterAndANoURLServerFailsWithoutARequest) {
    type(form_->pServerTextField(), " not a url");
    type(form_->pUserTextField(), "ann");
    type(form_->pPasswordTextField(), "secret");
    ASSERT_TRUE(driver().pressReturn(form_->pPasswordTextField()));
    EXPECT_FALSE(form_->pPasswordTextField()->isFirstResponder()) << "the keyboard goes away";
    advanceBy(0.5);
    EXPECT_FALSE(form_->isTesting()) << "the test waits 0.6 s";
    advanceBy(0.15);
    runUntilIdle();
    ASSERT_TRUE(form_->lastError());
    EXPECT_EQ(form_->lastError()->code(), 0);
    EXPECT_EQ(alertLine().substr(0, 6), "Error|") << alertLine();
    EXPECT_TRUE(connected_.empty());
    EXPECT_FALSE(storage_->isOpen());
}

TEST_F(LoginFormTest, AServerTextWithAUserPartIsRefusedClearly) {
    type(form_->pServerTextField(), "ann:secret@host/dav/");
    type(form_->pUserTextField(), "ann");
    type(form_->pPasswordTextField(), "secret");
    ASSERT_TRUE(driver().tapRow(form_->tableView(), {1, 0}));
    advanceBy(0.7);
    runUntilIdle();
    ASSERT_TRUE(form_->lastError());
    EXPECT_NE(form_->lastError()->localizedDescription().UTF8String().find("user name or password"), std::string::npos);
    EXPECT_EQ(form_->pServerTextField()->text(), ns::String(u"https://ann:secret@host/dav/")) << "the field keeps the text";
}

TEST_F(LoginFormTest, AFormThatGoesAwayHearsNothingOfItsTest) {
    // A port that takes the connection and never answers, so the test is still
    // running when the form goes, however slowly this machine runs.
    ns::testing::LoopbackListener silent;
    type(form_->pServerTextField(), ("127.0.0.1:" + std::to_string(silent.port()) + "/dav/").c_str());
    type(form_->pUserTextField(), "ann");
    type(form_->pPasswordTextField(), "secret");
    ASSERT_TRUE(driver().tapRow(form_->tableView(), {1, 0}));
    advanceBy(0.7);
    ASSERT_TRUE(form_->pStorageRequest());
    std::weak_ptr<DXWebDAVLoginViewController> weak = form_;
    // Cancel dismisses the form; the running test is cancelled with it, and so is its waiting alert.
    ASSERT_TRUE(driver().tapBarButtonItem(form_->navigationItem()->leftBarButtonItem()));
    advanceBy(1);
    EXPECT_FALSE(driver().topAlert()) << alertLine();
    form_.reset();
    runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(weak.lock());
    EXPECT_TRUE(connected_.empty());
    EXPECT_FALSE(storage_->isOpen());
}

}  // namespace
}  // namespace browser_testing
