// The root toolbar on a real store: debounce, enabling, key commands by
// state, the editor's commands through the accessory bar, and relayout on rotation.
#include "Shell/Tests/RootFixture.hpp"

#include "Platform/UI/KeyCommand.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Shell/Root/VLNRootAccessoryServices.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The accessory bar as the root sees it: records what it was asked; its
// search row takes the inputs it is told to.
class RecordingBar final : public VLNRootAccessoryServices {
public:
    std::vector<std::string> calls;
    std::string searchTakes;
    bool searchToolbarKeyCommandExec(const std::shared_ptr<ui::KeyCommand>& command) override {
        const std::string input = command->input().UTF8String();
        calls.push_back("search " + input);
        return searchTakes.find(input) != std::string::npos;
    }
    void closeKeyboard() override { calls.push_back("closeKeyboard"); }
    void openDictionaryView() override { calls.push_back("openDictionaryView"); }
    void willTransitionToSize(const ui::Size& size) override { calls.push_back("will " + std::to_string(int(size.width))); }
    void didTransitionToSize(const ui::Size& size) override { calls.push_back("did " + std::to_string(int(size.width))); }
};

// A presented screen the key commands know by its class name.
class NamedScreen final : public ui::ViewController {
public:
    explicit NamedScreen(ns::String name) : name_(std::move(name)) {}
    ns::String className() const override { return name_; }

private:
    ns::String name_;
};

class RootToolbarTest : public RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        bar = std::make_shared<RecordingBar>();
        VLNRootAccessoryServices::setShared(bar);
    }
    void TearDown() override {
        VLNRootAccessoryServices::setShared(nullptr);
        RootTest::TearDown();
    }
    std::vector<std::string> commandTitles() {
        std::vector<std::string> titles;
        for (const auto& command : root->keyCommands()) titles.push_back(command->discoverabilityTitle()->UTF8String());
        return titles;
    }
    static std::shared_ptr<ui::KeyCommand> command(const char16_t* input, ns::Integer flags) {
        return ui::KeyCommand::keyCommandWithInput_modifierFlags_action(input, flags, u"keyCommandRootExec:");
    }
    std::shared_ptr<RecordingBar> bar;
};

TEST_F(RootToolbarTest, RepeatedPageTapsWithinTheDebounceAreDropped) {
    const auto before = pages().size();
    root->onAddPageButtonTap(nullptr);
    root->onAddPageButtonTap(nullptr);  // same group, within 0.45 s
    settle();
    EXPECT_EQ(pages().size(), before + 1);
    // New page and close page share one date: the close is dropped too.
    advance(0.5);
    root->onAddPageButtonTap(nullptr);
    root->onRemovePageButtonTap(nullptr);
    settle();
    EXPECT_EQ(pages().size(), before + 2);
    // After the interval the close goes through.
    advance(0.5);
    root->onRemovePageButtonTap(nullptr);
    settle();
    EXPECT_EQ(pages().size(), before + 1);
}

TEST_F(RootToolbarTest, AKeyPressReachesTheRootsCommandsThroughTheResponderChain) {
    const auto before = pages().size();
    EXPECT_TRUE(ui::KeyCommand::deliverKeyPress_modifierFlags(u"n", ui::KeyModifierCommand));
    settle();
    EXPECT_EQ(pages().size(), before + 1);
}

TEST_F(RootToolbarTest, OnlyTheStartPageEnablesCloseButNotShareOrOverview) {
    ASSERT_TRUE(root->pStartPageEnabled);
    // As the first page update left them, without asking again.
    EXPECT_FALSE(root->pShareButton->isEnabled());
    EXPECT_FALSE(root->pOverviewButton->isEnabled());
    EXPECT_TRUE(root->pClosePageButton->isEnabled());
    EXPECT_FALSE(root->pEditButton->isEnabled());
    EXPECT_TRUE(root->pAddPageButton->isEnabled());
    // No Save As, no Export, no Edit and no page steps with the start page alone.
    EXPECT_EQ(commandTitles(), (std::vector<std::string>{"New page", "Open", "Close page"}));
}

TEST_F(RootToolbarTest, KeyCommandsFollowEditingAndPresentedScreens) {
    root->pIsEditing = true;
    EXPECT_TRUE(root->keyCommands().empty());
    root->pIsEditing = false;

    root->presentViewController_animated_completion(std::make_shared<NamedScreen>(u"DXOpenFileViewController"), false, nullptr);
    settle();
    // A phone offers nothing while anything is presented.
    EXPECT_TRUE(root->keyCommands().empty());
    useProfile(ui::DeviceProfile::tablet());
    EXPECT_FALSE(root->keyCommands().empty());
    // Command-O closes the open panel again.
    root->keyCommandRootExec(command(u"o", ui::KeyModifierCommand));
    advance(1.0);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Another screen: no commands even on a tablet.
    root->presentViewController_animated_completion(std::make_shared<NamedScreen>(u"SomethingElse"), false, nullptr);
    settle();
    EXPECT_TRUE(root->keyCommands().empty());
}

TEST_F(RootToolbarTest, TheEditorsCommandsGoToTheSearchRowFirst) {
    bar->searchTakes = "efgt";
    struct Case {
        const char16_t* input;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {u"f", {"search f"}},
        {u"d", {"search d", "openDictionaryView"}},
        // Command-W while editing closes the keyboard, never the page.
        {u"w", {"search w", "closeKeyboard"}},
        {u"x", {"search x"}},
    };
    const auto before = pages().size();
    for (const auto& row : cases) {
        SCOPED_TRACE(ns::String(row.input).UTF8String());
        bar->calls.clear();
        root->keyCommandTextViewExec(command(row.input, ui::KeyModifierCommand));
        EXPECT_EQ(bar->calls, row.calls);
    }
    settle();
    EXPECT_EQ(pages().size(), before);
    const auto lines = log().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "No rule for keyCommand = x"), lines.end());
    // Without Command nothing is offered at all.
    bar->calls.clear();
    root->keyCommandTextViewExec(command(u"d", 0));
    EXPECT_TRUE(bar->calls.empty());
}

TEST_F(RootToolbarTest, RotationLaysTheBarOutBeforeTheTransitionEnds) {
    root->viewWillTransitionToSize({1366, 1024});
    // At once: the wide layout with its margins of 171 points.
    const auto& items = root->pToolbar->items();
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items.front()->isSpace());
    EXPECT_DOUBLE_EQ(items.front()->width(), 171);
    EXPECT_EQ(bar->calls, (std::vector<std::string>{"will 1366"}));
    advance(1.0);
    EXPECT_EQ(bar->calls, (std::vector<std::string>{"will 1366", "did 1366"}));
    // Back to a narrow phone: the lock button goes, and comes back when wide again.
    root->viewWillTransitionToSize({320, 568});
    auto hasLock = [&] {
        for (const auto& item : root->pToolbar->items())
            if (item == root->pLockButton) return true;
        return false;
    };
    EXPECT_FALSE(hasLock());
    root->viewWillTransitionToSize({768, 1024});
    EXPECT_TRUE(hasLock());
}

}  // namespace
