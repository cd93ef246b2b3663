// The share hand-off on the app's side: queued items become pages or join
// the current text, the queue keeps only what arrived meanwhile, and a
// malformed queue is logged once and left alone.
#include "Shell/Tests/RootFixture.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"
#include "Shell/AppGroup/VLNShareQueue.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Tests/LockTestSupport.hpp"
#include "Shell/Services/VLNExtensionController.hpp"

#include <algorithm>

namespace {

// Most tests put items into the shared queue with share(), let the controller apply them with
// process(), and then compare the stored pages, the text on screen and what remains in the queue.
class ExtensionControllerTest : public RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        forgetAlertsAndLock();
        controller = std::make_shared<VLNExtensionController>();
    }
    void TearDown() override {
        // The controller is released while the root it works on still exists, before the base
        // fixture takes that down.
        controller.reset();
        forgetAlertsAndLock();
        RootTest::TearDown();
    }
    // An alert still up or a lock still shut from an earlier test of the same
    // process would turn every append into a new page.
    static void forgetAlertsAndLock() {
        for (const auto& shown : NYXAlertView::visibleAlertViews())
            if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) alert->dismissAnimated(false);
        NYXAlertView::getShownAlertViewsList().clear();
        // The delayed calls are cancelled while getInstance() still returns the instance they were
        // made for. After the reset it would no longer be that one, and the old calls could still
        // fire.
        ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget(VLNLockScreenController::getInstance());
        ns::SharedInstance<VLNLockScreenController>::reset();
    }
    ns::UserDefaults& suite() { return *ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName); }
    void share(const char* text, ns::UInteger configuration) {
        // In a helper, a failed ASSERT leaves the helper and not the test, so the test goes on
        // with an item missing from the queue.
        ASSERT_TRUE(VLNShareQueue::queueItem(suite(), nullptr, std::make_shared<ns::AttributedString>(ns::String(text)), configuration));
        advanceBy(1.0);  // items carry their moment; the next one is later
    }
    void process() {
        controller->processShareExtensionUserDefaultsData();
        settle();
        // The condition stays false, so the run loop turns for the full second and delayed work
        // gets its chance before the test looks.
        runUntil([] { return false; }, 1.0);
        settle();
    }
    // Reads the text from the stored page's document, not from the view. "(none)" means that the
    // page or its converter is missing, which keeps it apart from a page whose text is empty.
    std::string textOfPage(ns::Integer index) {
        auto stored = VLNPage::fetchPageWithIndex_fromManagedObjectContext(static_cast<ns::UInteger>(index), context);
        auto converter = stored && stored->pDocument() ? std::dynamic_pointer_cast<VLNTextConverter>(stored->pDocument()->pTextConverter()) : nullptr;
        return converter ? converter->getPlainString().value_or(u"").UTF8String() : std::string("(none)");
    }
    std::shared_ptr<VLNTextDocumentViewController> currentTextPage() { return root->pCurrentTextDocumentViewController(); }
    void openLocalText(const char* name, const char* bytes) {
        writeFile(name, bytes);
        root->handleOpenFile(localFile(name), ns::Data::fromString(bytes), VLNOpenFileModeEditOriginalFile, 0);
        settle();
    }
    bool queueIsEmpty() { return suite().objectForKey(VLNUserDefaultsKeyShareExtension).isNil(); }
    // Counts lines equal to the whole text; a longer line that contains it does not count.
    std::size_t logged(const std::string& text) {
        auto lines = log().lines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
    }

    std::shared_ptr<VLNExtensionController> controller;
};

TEST_F(ExtensionControllerTest, TwoNewItemsBecomeTwoPagesAndTheAppScrollsToTheFirstAfterTheCurrent) {
    share("first", VLNExtensionConfigurationNewDocument);
    share("second", VLNExtensionConfigurationNewDocument);
    ASSERT_TRUE(controller->hasIncomingData());
    process();
    // The start page at index 0 and the two shared ones.
    EXPECT_EQ(pages().size(), 3u);
    // Each new page goes right after the current one, so the later item comes first.
    EXPECT_EQ(textOfPage(1), "second");
    EXPECT_EQ(textOfPage(2), "first");
    EXPECT_EQ(root->currentPage()->pIndex(), 1);
    EXPECT_TRUE(queueIsEmpty());
    EXPECT_FALSE(controller->hasIncomingData());
}

TEST_F(ExtensionControllerTest, PasteJoinsTheCurrentTextAfterABlankLineAndMarksItForUpload) {
    openLocalText("a.txt", "Alpha");
    auto shown = currentTextPage();
    ASSERT_TRUE(shown);
    share("Beta", VLNExtensionConfigurationCurrentDocument);
    process();
    EXPECT_EQ(shown->pTextView->text().UTF8String(), "Alpha\n\nBeta");
    EXPECT_EQ(textOfPage(1), "Alpha\n\nBeta");  // the document holds what the page shows, before any quick save
    // The caret stands behind the pasted text: 5 letters, 2 newlines and 4 letters put it at 11.
    EXPECT_EQ(shown->pTextView->selectedRange().location, shown->pTextView->text().length());
    EXPECT_TRUE(shown->pIsEditing);
    EXPECT_TRUE(shown->pDocument->pRemoteDocument()->pDirty());
    EXPECT_EQ(pages().size(), 2u);
    EXPECT_TRUE(queueIsEmpty());
}

TEST_F(ExtensionControllerTest, PasteReplacesThePlaceholderOfAFreshPage) {
    root->openNewPageWithTextContent(std::nullopt);
    settle();
    auto shown = currentTextPage();
    ASSERT_TRUE(shown);
    // The placeholder is real text in the view, so an ordinary append would keep it in front of
    // the shared text.
    ASSERT_EQ(shown->pTextView->text(), ns::LocalizedString(u"VLN_General_EmptyPage"));
    share("Shared", VLNExtensionConfigurationCurrentDocument);
    share("More", VLNExtensionConfigurationCurrentDocument);
    process();
    // The first item takes the placeholder's place and the second follows it directly, without the
    // blank line that separates a paste from text already in a document.
    EXPECT_EQ(shown->pTextView->text().UTF8String(), "SharedMore");
}

TEST_F(ExtensionControllerTest, PasteWhileLockedMakesANewPageShownAfterTheUnlock) {
    openLocalText("a.txt", "Alpha");
    auto lock = lockAppWithPin(root, "1234");
    settle();
    ASSERT_TRUE(lock->isLocked());

    // The item asks for the current document, but while the app is locked it must not change that
    // text. It becomes a page of its own at index 2, and "Alpha" stays as it was.
    share("Secret", VLNExtensionConfigurationCurrentDocument);
    process();
    EXPECT_EQ(pages().size(), 3u);
    EXPECT_EQ(textOfPage(2), "Secret");
    EXPECT_EQ(textOfPage(1), "Alpha");
    EXPECT_EQ(root->currentPage()->pIndex(), 1);  // nothing moves behind the lock screen

    auto screen = lock->pLockScreenController();
    ASSERT_TRUE(screen && screen->enterPin("1234"));
    // The scroll comes some time after the PIN is accepted, so the test waits for it. Running out
    // of time is no failure in itself, which is why the index is checked again below.
    runUntil([&] { return root->currentPage()->pIndex() == 2; }, 5.0);
    settle();
    EXPECT_EQ(root->currentPage()->pIndex(), 2);
}

TEST_F(ExtensionControllerTest, DamagedItemIsLoggedOnceAndTheGoodOneApplied) {
    // The damaged archive stands ahead of the good item, so the controller has to go on past a
    // failure to reach "good". It is removed with the rest, so it is not logged again at a later
    // check.
    ASSERT_TRUE(VLNShareQueue::appendArchive(suite(), ns::Data::fromString("damaged bytes")));
    share("good", VLNExtensionConfigurationNewDocument);
    log().clear();
    process();
    EXPECT_EQ(logged("Failed to unarchive VLNExtensionItem"), 1u);
    EXPECT_EQ(textOfPage(1), "good");
    EXPECT_TRUE(queueIsEmpty());
}

TEST_F(ExtensionControllerTest, AppendOnlyItemCountsAsIncomingData) {
    EXPECT_FALSE(controller->hasIncomingData());
    // An item for the current document creates no new page of its own accord, yet it must count
    // here too.
    share("x", VLNExtensionConfigurationCurrentDocument);
    EXPECT_TRUE(controller->hasIncomingData());
}

TEST_F(ExtensionControllerTest, MalformedQueueIsLoggedOnceAndLeftInPlace) {
    suite().setObject_forKey(ns::Id(u"junk"), VLNUserDefaultsKeyShareExtension);
    log().clear();
    // Nothing calls the controller directly in this test: becoming active starts its checks. One
    // log line over all of them shows that a repeated failure is not reported again.
    ui::Application::sharedApplication().becomeActive();
    runUntil([] { return false; }, 7.0);  // the activation and three checks of the timer
    EXPECT_EQ(logged("Invalid User Defaults data: Found object for key 'VLNUserDefaultsKeyShareExtension' of type 'NSString' "
                     "but NSDictionary was expected"),
              1u);
    EXPECT_EQ(suite().objectForKey(VLNUserDefaultsKeyShareExtension), ns::Id(u"junk"));
}

TEST_F(ExtensionControllerTest, ItemSharedWhileActiveIsAppliedByTheNextCheck) {
    // Called while the queue is still empty, so the item shared next can be found by the timer
    // alone.
    controller->onApplicationDidBecomeActiveNotification();
    share("later", VLNExtensionConfigurationNewDocument);
    runUntil([&] { return pages().size() == 2; }, 3.0);
    EXPECT_EQ(pages().size(), 2u);
    EXPECT_TRUE(queueIsEmpty());
    controller->onApplicationWillResignActiveNotification();
    // Resigning active drops the timer, so the queue is no longer polled in the background and no
    // check runs on into a later test.
    EXPECT_EQ(controller->pShareExtensionDataCheckingTimer, nullptr);
}

}  // namespace
