// The root screen's open panel through a panel the test plays: the Open
// button, Command-O and the quick actions present it on the right screen, a
// chosen file opens on a new page once the panel is gone, a cancel only
// closes it, and a file already on a page is neither fetched nor opened twice.
#include "Shell/Tests/RootFixture.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Shell/Root/VLNOpenPanel.hpp"
#include "Shell/Services/VLNQuickActionController.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// An open panel that records how it was shown; the test answers for the user.
class PlayedOpenPanel final : public VLNOpenPanel {
public:
    ns::String className() const override { return u"PlayedOpenPanel"; }
    void presentFromViewController(ui::ViewController&) override { presented = true; }
    void dismissWithCompletion(ns::Block<void()> completion) override {
        presented = false;
        ++dismissals;
        ns::dispatchMain([completion = std::move(completion)]() mutable { ns::callOnceAndClear(completion); });
    }
    // The user's choice; no file is a cancel.
    void choose(const DXFilePtr& file, std::optional<ns::Data> contents, ns::Integer mode) {
        if (file && contents && pShouldDownloadContentsCallback && !pShouldDownloadContentsCallback(file)) contents.reset();
        auto callback = pCallback;
        callback(*this, file, contents, mode, 0);
    }
    bool presented = false;
    int dismissals = 0;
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
    EXPECT_TRUE(panel->presented);
    EXPECT_EQ(panel->pInitialViewControllerType, VLNOpenPanel::StorageList);
    EXPECT_EQ(root->pOpenPanel, panel);

    writeFile("notes.txt", "alpha\n");
    panel->choose(localFile("notes.txt"), ns::Data::fromString("alpha\n"), VLNOpenFileModeEditOriginalFile);
    EXPECT_EQ(pages().size(), 1u) << "the page waits until the panel is off the screen";
    settle();
    EXPECT_FALSE(panel->presented);
    EXPECT_EQ(panel->dismissals, 1);
    EXPECT_FALSE(root->pOpenPanel);
    ASSERT_EQ(pages().size(), 2u);
    EXPECT_EQ(pages().back().second, "notes.txt");
    EXPECT_EQ(root->currentPage()->pIndex(), 1);
}

TEST_F(RootOpenPanelTest, ACancelOnlyClosesThePanelAndWithoutAMakerNothingIsShown) {
    tapOpen();
    auto panel = lastPanel();
    ASSERT_TRUE(panel);
    panel->choose(nullptr, std::nullopt, 0);
    settle();
    EXPECT_EQ(panel->dismissals, 1);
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
    settle();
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

}  // namespace
