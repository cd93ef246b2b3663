// The root screen's open panel through a panel the test plays: the Open
// button, Command-O and the quick actions present it on the right screen
// (modally on a phone, in the root's one popover at the Open button on a
// tablet), a chosen file opens on a new page once the panel is gone, a
// cancel only closes it, and a file already on a page is neither fetched
// nor opened twice.
#include "Shell/Tests/RootFixture.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Shell/Root/VLNOpenPanel.hpp"
#include "Shell/Services/VLNQuickActionController.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The panel's screen, under the library panel's class name so that the
// root's key commands know it.
class PlayedPanelScreen final : public ui::ViewController {
public:
    ns::String className() const override { return u"DXOpenFileViewController"; }
};

// An open panel whose user the test plays.
class PlayedOpenPanel final : public VLNOpenPanel {
public:
    ns::String className() const override { return u"PlayedOpenPanel"; }
    std::shared_ptr<ui::ViewController> viewController() override {
        if (!screen) screen = std::make_shared<PlayedPanelScreen>();
        return screen;
    }
    // The user's choice; no file is a cancel.
    void choose(const DXFilePtr& file, std::optional<ns::Data> contents, ns::Integer mode) {
        if (file && contents && pShouldDownloadContentsCallback && !pShouldDownloadContentsCallback(file)) contents.reset();
        auto callback = pCallback;
        callback(*this, file, contents, mode, 0);
    }
    std::shared_ptr<PlayedPanelScreen> screen;
};

class RootOpenPanelTest : public RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        VLNOpenPanel::registerMaker([this] {
            auto panel = std::make_shared<PlayedOpenPanel>();
            made.push_back(panel);
            return panel;
        });
    }
    void TearDown() override {
        VLNOpenPanel::registerMaker(nullptr);
        made.clear();
        RootTest::TearDown();
    }
    std::shared_ptr<PlayedOpenPanel> lastPanel() { return made.empty() ? nullptr : made.back(); }
    // The panel's navigation controller when it is presented modally.
    ui::ViewControllerPtr presentedNavigation(const PlayedOpenPanel& panel) {
        auto navigation = panel.screen ? panel.screen->navigationController() : nullptr;
        return navigation && navigation->presentingViewController() == root ? navigation : nullptr;
    }
    // The root's popover when it shows the panel.
    std::shared_ptr<ui::PopoverController> panelPopover(const PlayedOpenPanel& panel) {
        auto popover = root->pPopoverController;
        auto navigation = panel.screen ? panel.screen->navigationController() : nullptr;
        return popover && navigation && popover->isPopoverVisible() && popover->contentViewController() == navigation ? popover : nullptr;
    }
    bool shown(const PlayedOpenPanel& panel) { return presentedNavigation(panel) || panelPopover(panel); }
    // A modal panel goes with its animation, and what follows it runs after.
    void afterDismissal() {
        advance(1.0);
        settle();
    }
    void tapOpen() {
        ASSERT_TRUE(root->pOpenButton);
        root->onOpenButtonTap(root->pOpenButton);
        settle();
    }

    std::vector<std::shared_ptr<PlayedOpenPanel>> made;
};

TEST_F(RootOpenPanelTest, OpenPresentsThePanelAndAChosenFileOpensOnANewPageAfterItIsGone) {
    tapOpen();
    auto panel = lastPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(presentedNavigation(*panel)) << "a phone shows the panel modally";
    EXPECT_FALSE(root->pPopoverController);
    EXPECT_FALSE(panel->pPopoverController.lock());
    EXPECT_EQ(panel->pInitialViewControllerType, VLNOpenPanel::StorageList);
    EXPECT_EQ(root->pOpenPanel, panel);

    writeFile("notes.txt", "alpha\n");
    panel->choose(localFile("notes.txt"), ns::Data::fromString("alpha\n"), VLNOpenFileModeEditOriginalFile);
    EXPECT_EQ(pages().size(), 1u) << "the page waits until the panel is off the screen";
    afterDismissal();
    EXPECT_FALSE(shown(*panel));
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(root->pOpenPanel);
    ASSERT_EQ(pages().size(), 2u);
    EXPECT_EQ(pages().back().second, "notes.txt");
    EXPECT_EQ(root->currentPage()->pIndex(), 1);
}

TEST_F(RootOpenPanelTest, ACancelOnlyClosesThePanelAndWithoutAMakerNothingIsShown) {
    tapOpen();
    auto panel = lastPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(shown(*panel));
    panel->choose(nullptr, std::nullopt, 0);
    afterDismissal();
    EXPECT_FALSE(shown(*panel));
    EXPECT_FALSE(root->pOpenPanel);
    EXPECT_EQ(pages().size(), 1u);

    VLNOpenPanel::registerMaker(nullptr);
    advance(1.0);  // past the buttons' debounce
    tapOpen();
    EXPECT_FALSE(root->pOpenPanel);
    const auto lines = log().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "The open panel is not available on this screen"), lines.end());
}

TEST_F(RootOpenPanelTest, AFileAlreadyOnAPageIsNotFetchedAgainAndTheResultOfAGonePanelIsIgnored) {
    writeFile("a.txt", "alpha\n");
    root->handleOpenFile(localFile("a.txt"), ns::Data::fromString("alpha\n"), VLNOpenFileModeEditOriginalFile, 0);
    settle();
    ASSERT_EQ(pages().size(), 2u);
    root->manuallyScrollToPageWithIndex(0, ui::PageDirection::Reverse, false);
    settle();

    root->showOpenFileViewController();
    auto panel = lastPanel();
    ASSERT_TRUE(panel && panel->pShouldDownloadContentsCallback);
    EXPECT_FALSE(panel->pShouldDownloadContentsCallback(localFile("a.txt")));
    EXPECT_TRUE(panel->pShouldDownloadContentsCallback(localFile("b.txt")));
    panel->choose(localFile("a.txt"), ns::Data::fromString("alpha\n"), VLNOpenFileModeEditOriginalFile);
    afterDismissal();
    EXPECT_EQ(pages().size(), 2u);
    EXPECT_EQ(root->currentPage()->pIndex(), 1) << "the page showing the file comes forward";

    // A second choice of the panel that is already gone changes nothing.
    panel->choose(localFile("a.txt"), ns::Data::fromString("alpha\n"), VLNOpenFileModeCopy);
    settle();
    EXPECT_EQ(pages().size(), 2u);
}

TEST_F(RootOpenPanelTest, CommandOAndTheQuickActionsPresentThePanelOnTheirScreens) {
    useProfile(ui::DeviceProfile::tablet());
    root->keyCommandRootExec(ui::KeyCommand::keyCommandWithInput_modifierFlags_action(u"o", ui::KeyModifierCommand, u"keyCommandRootExec:"));
    settle();
    ASSERT_TRUE(lastPanel());
    EXPECT_EQ(lastPanel()->pInitialViewControllerType, VLNOpenPanel::StorageList);

    // The quick actions' own hooks, as the app's start leaves them.
    delegate->initializeQuickActionController();
    auto quick = delegate->pQuickActionController();
    ASSERT_TRUE(quick);
    quick->setRootViewController(root);
    quick->pHooks.showFavourites();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(lastPanel()->pInitialViewControllerType, VLNOpenPanel::Favourites);
    quick->pHooks.showRecentFiles();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(lastPanel()->pInitialViewControllerType, VLNOpenPanel::RecentItems);
}

TEST_F(RootOpenPanelTest, OnATabletThePanelIsTheRootsOnePopoverAtTheOpenButton) {
    useProfile(ui::DeviceProfile::tablet());
    settle();
    // The share menu's popover is up first: the panel's takes its place.
    root->openShareMenuWithView(0);
    settle();
    auto shareMenu = root->pPopoverController;
    ASSERT_TRUE(shareMenu && shareMenu->isPopoverVisible());
    advance(1.0);  // past the popover buttons' debounce
    tapOpen();
    auto panel = lastPanel();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(shareMenu->isPopoverVisible()) << "one popover at a time";
    EXPECT_FALSE(presentedNavigation(*panel)) << "nothing is presented modally on a tablet";
    auto popover = panelPopover(*panel);
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->popoverContentSize(), (ui::Size{420, 700}));
    EXPECT_EQ(popover->popoverArrowDirection(), ui::PopoverArrowDirectionDown);
    // Arrow down: the popover stands on the Open button.
    const ui::Rect anchor = root->pOpenButton->frameInWindow();
    ASSERT_TRUE(popover->view());
    EXPECT_DOUBLE_EQ(popover->view()->frame().maxY(), anchor.minY());
    EXPECT_EQ(panel->pPopoverController.lock(), popover);
    EXPECT_EQ(panel->pPopoverControllerButtonItem.lock(), root->pOpenButton);

    // A chosen file: the popover goes, then the page comes.
    writeFile("notes.txt", "alpha\n");
    panel->choose(localFile("notes.txt"), ns::Data::fromString("alpha\n"), VLNOpenFileModeEditOriginalFile);
    settle();
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_FALSE(root->pPopoverController);
    EXPECT_FALSE(root->pOpenPanel);
    ASSERT_EQ(pages().size(), 2u);
    EXPECT_EQ(pages().back().second, "notes.txt");

    // Command-O closes the panel's popover again; the share menu then takes the panel's place.
    advance(1.0);
    auto command = [&] {
        root->keyCommandRootExec(ui::KeyCommand::keyCommandWithInput_modifierFlags_action(u"o", ui::KeyModifierCommand, u"keyCommandRootExec:"));
        settle();
    };
    command();
    auto second = lastPanel();
    ASSERT_NE(second, panel);
    ASSERT_TRUE(panelPopover(*second));
    command();
    EXPECT_FALSE(shown(*second));
    EXPECT_FALSE(root->pPopoverController);
    advance(1.0);
    command();
    auto third = lastPanel();
    ASSERT_TRUE(panelPopover(*third));
    advance(1.0);
    root->openShareMenuWithView(0);
    settle();
    EXPECT_FALSE(shown(*third));
    // The panel whose popover went can still be cancelled: it takes nothing else with it.
    third->choose(nullptr, std::nullopt, 0);
    settle();
    ASSERT_TRUE(root->pPopoverController);
    EXPECT_TRUE(root->pPopoverController->isPopoverVisible()) << "the share menu stays";
    EXPECT_EQ(pages().size(), 2u);
}

}  // namespace
