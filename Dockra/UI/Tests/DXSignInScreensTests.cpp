// The Box and Drive sign-in screens around their storages' sign-ins, against
// the fake services: once the browser's interfaces are registered a sign-in
// comes up in its screen, the screen's cancel (the Box page's, the Drive
// Cancel item) ends every queued open with code 2, and a Box open learns of
// the cancel only once its form sheet is gone.
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/Box/DXBoxStorage.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorage.hpp"
#include "Dockra/Providers/Testing/DXBoxFakeServer.hpp"
#include "Dockra/Providers/Testing/DXGoogleDriveFakeServer.hpp"
#include "Dockra/Providers/Testing/DXRedirectFollowingAuthorizer.hpp"
#include "Dockra/UI/BoxAuthorizationNavigationController.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXGoogleDriveAuthViewController.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Security/KeychainStore.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/Toolbar.hpp"

#include <gtest/gtest.h>

namespace {

class DXSignInScreensTest : public ns::testing::PlatformTest {
protected:
    struct Opened {
        std::vector<ns::Integer> codes;  // error code, or -1
        bool screenShownAtEnd = false;
    };

    void SetUp() override {
        PlatformTest::SetUp();
        DXBrowserInterfaces::registerInterfaces();
        DXDockra::initializeOptionsConstants();
        DXBoxStorage::registerStorageFactory();
        DXGoogleDriveStorage::registerStorageFactory();
        DXDockra::initializeWithOptions({});
        DXSignInAuthorizer::setShared(authorizer);
        authorizer->holdRedirects(true);
    }
    void TearDown() override {
        DXSignInAuthorizer::setShared(nullptr);
        PlatformTest::TearDown();
    }

    // Two opens queued on the storage; each records its code and whether `screen` was still shown then.
    std::shared_ptr<Opened> openTwice(DXStorage& storage, const std::function<std::shared_ptr<DXSignInScreen>()>& screen) {
        auto opened = std::make_shared<Opened>();
        for (int i = 0; i < 2; ++i) {
            storage.openWithCompletion([opened, screen](const DXStoragePtr&, const ns::ErrorPtr& error) {
                auto shown = screen();
                opened->screenShownAtEnd = opened->screenShownAtEnd || (shown && shown->isShown());
                opened->codes.push_back(error ? error->code() : -1);
            });
        }
        return opened;
    }

    std::shared_ptr<sec::MemoryKeychainStore> keychain = std::make_shared<sec::MemoryKeychainStore>();
    std::shared_ptr<DXRedirectFollowingAuthorizer> authorizer = std::make_shared<DXRedirectFollowingAuthorizer>();
};

TEST_F(DXSignInScreensTest, BoxPageCancelEndsEveryOpenWithCode2OnceTheFormSheetIsGone) {
    DXBoxFakeServer fake;
    auto storage = DXBoxStorage::storageWithOptions(
        ns::Dictionary{{DXBoxStorageOptionsKeyEndpoint, ns::Id(ns::String(fake.url()))},
                       {DXDockraOptionsKeyBoxClientId, ns::Id(ns::String(fake.options().clientId))},
                       {DXDockraOptionsKeyBoxClientSecret, ns::Id(ns::String(fake.options().clientSecret))}},
        sec::Keychain(keychain));
    auto opened = openTwice(*storage, [storage] { return storage->pAuthorizationNavigationViewController(); });
    runUntil([&] { return authorizer->pagesShown() == 1; }, 30.0);
    auto screen = std::dynamic_pointer_cast<BoxAuthorizationNavigationController>(storage->pAuthorizationNavigationViewController());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isShown());
    EXPECT_EQ(screen->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
    ASSERT_TRUE(screen->page());
    EXPECT_EQ(screen->page()->signIn(), storage->pSignIn());
    EXPECT_FALSE(screen->activityViewAnimating()) << "the page has loaded";

    ns::Id postedWith;
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        DXBoxSessionAuthorizationCancelledNotification, ns::Id(), [&](const ns::Notification& n) { postedWith = n.object(); });
    screen->page()->tapCancel();
    runUntil([&] { return opened->codes.size() == 2; }, 10.0);
    ns::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(postedWith.object(), std::static_pointer_cast<ns::Object>(screen)) << "the cancel is the screen's";
    EXPECT_EQ(opened->codes, (std::vector<ns::Integer>{DXErrorCodeAuthorizationCancelled, DXErrorCodeAuthorizationCancelled}));
    EXPECT_FALSE(opened->screenShownAtEnd);
    EXPECT_FALSE(storage->isOpen());
}

TEST_F(DXSignInScreensTest, DriveCancelItemEndsEveryOpenWithCode2) {
    DXGoogleDriveFakeServer fake;
    auto storage = DXGoogleDriveStorage::storageWithOptions(
        ns::Dictionary{{DXGoogleDriveStorageOptionsKeyEndpoint, ns::Id(ns::String(fake.url()))},
                       {DXDockraOptionsKeyGoogleDriveClientId, ns::Id(ns::String(fake.options().clientId))},
                       {DXDockraOptionsKeyGoogleDriveClientSecret, ns::Id(ns::String(fake.options().clientSecret))}},
        sec::Keychain(keychain));
    auto opened = openTwice(*storage, [] { return nullptr; });
    runUntil([&] { return !authorizer->heldRedirects().empty(); }, 30.0);
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(storage->pAuthNavigationController());
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<DXGoogleDriveAuthViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->signIn(), storage->pSignIn());
    auto cancel = screen->navigationItem()->leftBarButtonItems().at(0);
    EXPECT_EQ(cancel->systemItem(), ui::BarButtonSystemItem::Cancel);
    EXPECT_TRUE(cancel->performTap());
    runUntil([&] { return opened->codes.size() == 2; }, 10.0);
    EXPECT_EQ(opened->codes, (std::vector<ns::Integer>{DXErrorCodeAuthorizationCancelled, DXErrorCodeAuthorizationCancelled}));
    EXPECT_FALSE(storage->pAuthNavigationController());
    EXPECT_FALSE(storage->isOpen());
    // The redirect that comes after the cancel is nobody's.
    EXPECT_FALSE(DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(authorizer->heldRedirects().at(0)))));
}

}  // namespace
