// The login forms against servers. Against Apache over HTTPS (the address
// typed after the "https://" the server field fills in): a wrong password
// shows the error alert and stores nothing while the storage's opens keep
// waiting; the right one stores the account and completes them. Against a
// loopback port that never answers: the ownCloud alert's button and the
// form's Cancel stop the test, and nothing of it is heard later; a
// cancelled WebDAV test lets go of its request at once.
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXServerLoginForms.hpp"
#include "Dockra/UI/Tests/BrowserTest.hpp"
#include "Platform/Testing/Net/ApacheDavServer.hpp"
#include "Platform/Testing/Net/LoopbackListener.hpp"
#include "Platform/Testing/Net/TestCertificateAuthority.hpp"
#include "Platform/Testing/TestFiles.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

namespace browser_testing {
namespace {

using ns::testing::ApacheDavServer;

const char* const cPassword = "fixture-dav-password";
const char* const cWrongPassword = "wrong-fixture-password";

using StorageFactory = std::shared_ptr<DXServerAccountStorage> (*)(const std::shared_ptr<sec::MemoryKeychainStore>& keychain,
                                                                  const std::string& caFile);

// One storage with its form and the server path a user types for it.
struct ServerCase {
    const char* name;
    StorageFactory makeStorage;
    const char* formClass;
    const char* path;
};

// A storage without an account over the keychain, trusting the test authority when given.
template <class Storage>
std::shared_ptr<DXServerAccountStorage> makeStorage(const ns::String& caOption, const std::shared_ptr<sec::MemoryKeychainStore>& keychain,
                                                    const std::string& caFile) {
    ns::Dictionary options;
    if (!caFile.empty()) options.setObject_forKey(ns::Id(ns::String(caFile)), caOption);
    return std::make_shared<Storage>(options, sec::Keychain(keychain));
}

const ServerCase kWebDAV{"WebDAV",
                         [](const std::shared_ptr<sec::MemoryKeychainStore>& keychain, const std::string& caFile) {
                             return makeStorage<DXWebDAVStorage>(DXWebDAVStorageOptionsKeyCertificateAuthorities, keychain, caFile);
                         },
                         "DXWebDAVLoginViewController", "/dav/"};
const ServerCase kOwnCloud{"ownCloud",
                           [](const std::shared_ptr<sec::MemoryKeychainStore>& keychain, const std::string& caFile) {
                               return makeStorage<DXOwnCloudStorage>(DXOwnCloudStorageOptionsKeyCertificateAuthorities, keychain, caFile);
                           },
                           "DXOwnCloudLoginViewController", "/cloud"};

class LoginServerTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        showRoot(std::make_shared<ui::ViewController>());
        DXBrowserInterfaces::registerInterfaces();
    }
    void TearDown() override {
        // Alerts left by a failed test; one that is already leaving takes no tap.
        advanceBy(1);
        while (driver().topAlert() && driver().tapAlertButton(0)) advanceBy(1);
        BrowserTest::TearDown();
    }

    // Two opens of a storage without an account: one login form comes up for both.
    std::shared_ptr<DXServerLoginViewController> openTwiceAndFindForm(const ServerCase& row, const std::string& caFile = {}) {
        storage_ = row.makeStorage(keychain_, caFile);
        for (int i = 0; i < 2; ++i)
            storage_->openWithCompletion([this](const DXStoragePtr&, const ns::ErrorPtr& error) { opens_.push_back(error ? error->code() : -1); });
        runUntilIdle();
        auto presented = window().rootViewController()->presentedViewController();
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presented);
        auto form = navigation ? std::dynamic_pointer_cast<DXServerLoginViewController>(navigation->topViewController()) : nullptr;
        EXPECT_TRUE(form && form->className() == ns::String(row.formClass)) << row.name;
        return form;
    }
    void type(const std::shared_ptr<ui::TextField>& field, const std::string& text) { ASSERT_TRUE(driver().typeText(field, ns::String(text))); }
    // Types into the server field as a user does: its first tap fills in
    // "https://", so the address goes on without a scheme.
    void fill(DXServerLoginViewController& form, const std::string& hostAndPath, const std::string& password) {
        type(form.pServerTextField(), hostAndPath);
        EXPECT_EQ(form.pServerTextField()->text(), ns::String("https://" + hostAndPath));
        type(form.pUserTextField(), "ann");
        type(form.pPasswordTextField(), password);
    }
    // Connect, then the 0.6 s until the test starts (time moves only by the
    // virtual clock: a transfer under way is not waited for).
    void connect(DXServerLoginViewController& form) {
        ASSERT_TRUE(driver().tapRow(form.tableView(), {1, 0}));
        advanceBy(0.7);
    }
    bool waitForTest(DXServerLoginViewController& form) { return runUntil([&] { return !form.isTesting(); }, 120); }
    // Turns of the run loop until no transfer is left, and a while after.
    void settle() {
        runUntil([] { return false; }, 1.0);
        runUntilIdle();
    }

    std::shared_ptr<sec::MemoryKeychainStore> keychain_ = std::make_shared<sec::MemoryKeychainStore>();
    std::shared_ptr<DXServerAccountStorage> storage_;
    std::vector<ns::Integer> opens_;  // each open's error code, -1 for none
};

// ---- Apache ------------------------------------------------------------------------------------------

class ApacheLoginTest : public LoginServerTest, public testing::WithParamInterface<ServerCase> {
protected:
    void SetUp() override {
        LoginServerTest::SetUp();
        if (!ApacheDavServer::isAvailable()) GTEST_SKIP() << "apache2 is not installed";
        authority_ = std::make_unique<ns::testing::TestCertificateAuthority>(ns::testing::homePath("ca"));
        ASSERT_TRUE(authority_->isValid());
        auto certificate = authority_->issueServerCertificate("server", {"IP:127.0.0.1"});
        ApacheDavServer::Options options;
        options.certificateFile = certificate.certificateFile;
        options.keyFile = certificate.keyFile;
        apache_ = std::make_unique<ApacheDavServer>(ns::testing::homePath("apache"), options);
        ASSERT_TRUE(apache_->isRunning()) << apache_->errorLog();
    }

    std::unique_ptr<ns::testing::TestCertificateAuthority> authority_;
    std::unique_ptr<ApacheDavServer> apache_;
};

TEST_P(ApacheLoginTest, AWrongThenARightPasswordCompletesTheWaitingOpens) {
    auto form = openTwiceAndFindForm(GetParam(), authority_->certificateFile());
    ASSERT_TRUE(form);
    const std::string address = "127.0.0.1:" + std::to_string(apache_->port()) + GetParam().path;

    fill(*form, address, cWrongPassword);
    connect(*form);
    ASSERT_TRUE(waitForTest(*form));
    ASSERT_TRUE(form->lastError());
    EXPECT_EQ(form->lastError()->code(), 401) << form->lastError()->localizedDescription().UTF8String();
    EXPECT_EQ(alertLine().substr(0, 6), "Error|") << alertLine();
    EXPECT_TRUE(opens_.empty()) << "the opens wait while the user corrects the password";
    EXPECT_TRUE(keychain_->readItems().items.empty());
    EXPECT_FALSE(storage_->isOpen());
    answerAlert(0);

    ASSERT_TRUE(driver().tap(driver().findViewByAccessibilityIdentifier(u"clear:password")));
    type(form->pPasswordTextField(), cPassword);
    connect(*form);
    ASSERT_TRUE(runUntil([&] { return opens_.size() == 2; }, 120)) << alertLine();
    EXPECT_EQ(opens_, (std::vector<ns::Integer>{-1, -1}));
    EXPECT_FALSE(window().rootViewController()->presentedViewController()) << "the opens learn of the login once the form has gone";
    EXPECT_EQ(alertLine(), "");
    EXPECT_TRUE(storage_->isOpen());
    EXPECT_EQ(storage_->fetchStoredUser(), "ann");
    EXPECT_EQ(storage_->fetchStoredHost(), "https://" + address);
    EXPECT_EQ(keychain_->readItems().items.size(), 1u);
    for (const auto& line : log().lines()) {
        EXPECT_EQ(line.find(cPassword), std::string::npos) << line;
        EXPECT_EQ(line.find(cWrongPassword), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(LoginForms, ApacheLoginTest, testing::Values(kWebDAV, kOwnCloud),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- a server that never answers ------------------------------------------------------------------

class SilentServerTest : public LoginServerTest {
protected:
    // The form's test under way against the silent port, its waiting alert up.
    std::shared_ptr<DXServerLoginViewController> startTest(const ServerCase& row) {
        auto form = openTwiceAndFindForm(row);
        if (!form) return nullptr;
        fill(*form, "127.0.0.1:" + std::to_string(silent_.port()) + row.path, "pw");
        connect(*form);
        EXPECT_TRUE(form->isTesting());
        EXPECT_TRUE(form->pAuthorizingAlertView());
        EXPECT_EQ(alertLine(), "Signing In…||OK");
        return form;
    }
    // A test that was not really stopped learns now that the server went away.
    void closeTheServerAndSettle() {
        silent_.close();
        settle();
    }

    ns::testing::LoopbackListener silent_;
};

TEST_F(SilentServerTest, TheOwnCloudAlertsButtonStopsTheTestAndANewOneCanStart) {
    auto form = std::static_pointer_cast<DXOwnCloudLoginViewController>(startTest(kOwnCloud));
    ASSERT_TRUE(form);
    answerAlert(0);
    EXPECT_FALSE(form->isTesting());
    EXPECT_FALSE(form->pAuthorizingAlertView());
    settle();
    EXPECT_TRUE(form->pCommunication()->networkOperationsQueue().operations().empty()) << "the listing was cancelled";

    // Connect again: a new test runs while the form stays.
    connect(*form);
    EXPECT_TRUE(form->isTesting());
    EXPECT_EQ(alertLine(), "Signing In…||OK");
    answerAlert(0);

    closeTheServerAndSettle();
    EXPECT_EQ(alertLine(), "") << "no error alert follows a cancelled test";
    EXPECT_FALSE(form->lastError());
    EXPECT_TRUE(opens_.empty()) << "the opens still wait for a login";
    EXPECT_FALSE(storage_->isOpen());
    EXPECT_TRUE(keychain_->readItems().items.empty());
    EXPECT_EQ(window().rootViewController()->presentedViewController(), form->navigationController()) << "the form stays";
}

TEST_F(SilentServerTest, CancellingTheFormDuringItsTestReportsOnlyTheCancel) {
    for (const ServerCase& row : {kWebDAV, kOwnCloud}) {
        SCOPED_TRACE(row.name);
        opens_.clear();
        auto form = startTest(row);
        ASSERT_TRUE(form);
        std::weak_ptr<DXServerLoginViewController> weak = form;
        ASSERT_TRUE(driver().tapBarButtonItem(form->navigationItem()->leftBarButtonItem()));
        advanceBy(1);
        EXPECT_EQ(alertLine(), "") << "the waiting alert goes with the form";
        EXPECT_FALSE(window().rootViewController()->presentedViewController());
        EXPECT_EQ(opens_, (std::vector<ns::Integer>{DXErrorCodeAuthorizationCancelled, DXErrorCodeAuthorizationCancelled}));
        form.reset();
        EXPECT_FALSE(weak.lock()) << "nothing holds a form that has gone";
        settle();
        EXPECT_EQ(runLoop().backgroundWork(), 0) << "the test's transfer was stopped";
    }
    closeTheServerAndSettle();
    EXPECT_EQ(opens_.size(), 2u) << "nothing more reaches the opens";
    EXPECT_EQ(alertLine(), "");
    EXPECT_FALSE(storage_->isOpen());
    EXPECT_TRUE(keychain_->readItems().items.empty());
}

// The WebDAV test's request keeps itself alive through its own completion
// until that has run; a cancel must break that hold, or every cancelled
// test would leak its request and operation.
TEST_F(SilentServerTest, ACancelledWebDAVTestLetsGoOfItsRequestAtOnce) {
    auto form = std::static_pointer_cast<DXWebDAVLoginViewController>(startTest(kWebDAV));
    ASSERT_TRUE(form);
    std::weak_ptr<DXStorageRequest> request = form->pStorageRequest();
    ASSERT_TRUE(request.lock());
    ASSERT_TRUE(driver().tapBarButtonItem(form->navigationItem()->leftBarButtonItem()));
    EXPECT_FALSE(request.lock()) << "the cancelled request and its completion must not keep each other";
    advanceBy(1);
    form.reset();
    closeTheServerAndSettle();
    EXPECT_FALSE(request.lock());
    EXPECT_EQ(opens_.size(), 2u);
    EXPECT_EQ(alertLine(), "");
}

}  // namespace
}  // namespace browser_testing
