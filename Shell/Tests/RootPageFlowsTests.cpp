// The root screen's flows between pages on a real store: the toolbar follows
// the page shown (after a new page, a swipe, the dots), the page dots and
// VoiceOver's scroll move pages, Save As from the page overview reaches its
// callback, the root's popovers draw the themed arrow, a folder rename keeps
// the open file's modification date, and iCloud Drive pages closed at start
// keep their state as closed documents.
#include "Shell/Tests/RootFixture.hpp"

#include "Dockra/Core/DXFolder.hpp"
#include "Dockra/Core/DXNotifications.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/UI/ImageView.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Shell/Root/VLNPageControllerFactory.hpp"
#include "Shell/Root/VLNSavePanel.hpp"
#include "Shell/Themes/VLNPopoverBackgroundView.hpp"

namespace {

// Drives the root through its button handlers, the driver's touches and posted notifications, then
// checks the page shown, the toolbar and the stored documents. Tests begin on the start page at
// index 0, so texts opened by openTexts() take the indexes from 1 up. A step that changes the page
// has to be settled before the next one, or the next touch or check meets a page change still
// under way.
class RootPageFlowsTest : public RootTest {
protected:
    void TearDown() override {
        // The maker is registered on the class and not on this root, so one left in place would
        // hand its panel to a later test.
        VLNSavePanel::registerMaker(nullptr);
        RootTest::TearDown();
    }
    // The start page and a text page per text; the last one is shown.
    void openTexts(const std::vector<std::string>& texts) {
        // Settling after each text lets one page arrive before the next is added. Three texts give
        // the indexes 1 to 3 and leave 3 shown.
        for (const auto& each : texts) {
            root->openNewPageWithTextContent(ns::String(each));
            settleTouches();
        }
    }
    // Touches come back 0.1 s after a page change has ended.
    void settleTouches() {
        // The first settle ends the page change, which starts the delay; 0.2 s then passes it, and
        // the last settle runs what the delay released.
        settle();
        advanceBy(0.2);
        settle();
    }
    ns::Integer currentIndex() { return root->currentPage()->pIndex().value_or(-9); }
    std::string shownKind() {
        auto shown = root->pCurrentDocumentViewController();
        return shown ? VLNPageControllerFactory::kindOf(*shown) : "none";
    }
};

TEST_F(RootPageFlowsTest, TheButtonsFollowThePageShownAfterANewPageAndASwipe) {
    ASSERT_EQ(shownKind(), "start");
    root->onAddPageButtonTap(nullptr);
    settleTouches();
    ASSERT_EQ(shownKind(), "text");
    EXPECT_TRUE(root->pEditButton->isEnabled()) << "the new text page can be edited at once";
    EXPECT_TRUE(root->pShareButton->isEnabled());
    root->onEditDocumentButtonTap(nullptr);
    settleTouches();
    EXPECT_TRUE(root->pIsEditing);
    // Editing is ended in the page and the root's flag is cleared by hand, so the swipe below
    // starts outside editing.
    root->pCurrentTextDocumentViewController()->finishEditing();
    root->pIsEditing = false;
    settleTouches();

    ASSERT_TRUE(driver().swipePages(ui::PageDirection::Reverse));
    settleTouches();
    ASSERT_EQ(shownKind(), "start");
    EXPECT_FALSE(root->pEditButton->isEnabled());
    EXPECT_FALSE(root->pShareButton->isEnabled());
    // A swipe let go halfway leaves the page and its buttons.
    ASSERT_TRUE(driver().swipePages(ui::PageDirection::Forward, true));
    settleTouches();
    EXPECT_FALSE(root->pEditButton->isEnabled());
    ASSERT_TRUE(driver().swipePages(ui::PageDirection::Forward));
    settleTouches();
    EXPECT_TRUE(root->pEditButton->isEnabled());
    EXPECT_TRUE(root->pShareButton->isEnabled());
}

TEST_F(RootPageFlowsTest, TheDotsMoveOnePageTowardsTheTappedDot) {
    // Four pages, with 3 shown. A tap on dot 0 goes to 2 and not to 0, because the tapped dot
    // gives only the direction; a tap on dot 3 then goes from 2 back to 3.
    openTexts({"one", "two", "three"});
    ASSERT_EQ(currentIndex(), 3);
    auto dots = driver().findPageControl();
    ASSERT_EQ(dots, root->pPageControl);
    ASSERT_EQ(dots->numberOfPages(), 4);
    ASSERT_TRUE(driver().tapPageControl(dots, 0));
    settleTouches();
    EXPECT_EQ(currentIndex(), 2);
    // The control's own dot is checked beside the root's index, since the two could drift apart if
    // the control jumped to the tapped dot while the pager moved one page.
    EXPECT_EQ(dots->currentPage(), 2);
    EXPECT_EQ(shownKind(), "text");
    ASSERT_TRUE(driver().tapPageControl(dots, 3));
    settleTouches();
    EXPECT_EQ(currentIndex(), 3);
    // The current dot itself moves nothing.
    EXPECT_FALSE(driver().tapPageControl(dots, 3));
}

TEST_F(RootPageFlowsTest, VoiceOverScrollsRightToThePreviousAndLeftToTheNextPage) {
    openTexts({"one"});
    auto element = root->pCurrentDocumentViewController()->view();
    struct Step {
        ui::AccessibilityScrollDirection direction;
        bool scrolls;
        ns::Integer index;
    };
    // The steps build on each other: each starts on the page the one before left. The index runs
    // 1, 1, 0, 0, 1, so both ends are tried as well as both moves.
    const Step steps[] = {
        {ui::AccessibilityScrollDirectionLeft, false, 1},   // the last page
        {ui::AccessibilityScrollDirectionUp, false, 1},     // only left and right move pages
        {ui::AccessibilityScrollDirectionRight, true, 0},
        {ui::AccessibilityScrollDirectionRight, false, 0},  // the first page
        {ui::AccessibilityScrollDirectionLeft, true, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.direction));
        // Fetched again for each step, because a scroll that succeeds puts another page's view on
        // the screen.
        element = root->pCurrentDocumentViewController()->view();
        EXPECT_EQ(driver().accessibilityScroll(element, step.direction), step.scrolls);
        settle();
        EXPECT_EQ(currentIndex(), step.index);
    }
    // The steps end on page 1, which has a page before it, so a refused scroll to the right can
    // only come from the editing flag.
    root->pIsEditing = true;
    EXPECT_FALSE(root->accessibilityScroll(ui::AccessibilityScrollDirectionRight));
    root->pIsEditing = false;
}

// A save panel that comes up as a screen of its own and is cancelled once
// shown: only a panel that really came up reaches its callback.
class ShownSavePanel final : public VLNSavePanel {
public:
    ns::String className() const override { return u"ShownSavePanel"; }
    void presentFromViewController(ui::ViewController& presenter) override {
        presenterName = presenter.className().UTF8String();
        // The completion below holds this pointer, which keeps the panel alive until its screen is
        // up and the callback has run.
        auto me = std::static_pointer_cast<ShownSavePanel>(shared_from_this());
        screen = std::make_shared<ui::ViewController>();
        presenter.presentViewController_animated_completion(screen, false, [me] {
            // The callback is copied before the call, so it stays valid even if the call clears or
            // replaces the panel's own. A null file means a cancel.
            auto callback = me->pCallback;
            if (callback) callback(*me, nullptr);
        });
    }
    void dismissWithCompletion(ns::Block<void()> completion) override {
        // Needs an earlier presentation, since the screen is made there. The completion is passed
        // on, so what the caller wants done next waits until the screen has gone.
        screen->dismissViewControllerAnimated_completion(false, std::move(completion));
    }
    std::string presenterName;
    std::shared_ptr<ui::ViewController> screen;
};

TEST_F(RootPageFlowsTest, SaveAsFromThePageOverviewComesUpAndAnswers) {
    auto panel = std::make_shared<ShownSavePanel>();
    // The maker returns this same panel on every request, so the test can ask it afterwards who
    // presented it.
    VLNSavePanel::registerMaker([panel] { return panel; });
    openTexts({"draft"});
    root->showOverviewViewController(nullptr);
    settle();
    advanceBy(1.0);
    settle();
    // The overview must be up before the save starts; otherwise the root could present the panel
    // itself and the case would not be tried.
    ASSERT_TRUE(root->pOverviewController);
    bool answered = false;
    auto document = root->currentPage()->pDocument();
    root->saveDocument_withName_extension_completion(document, u"draft", std::nullopt, [&](const DXFilePtr& file) {
        answered = true;
        EXPECT_FALSE(file);
    });
    EXPECT_TRUE(await([&] { return answered; })) << "the panel never came up, so its callback never came";
    // The root is already presenting the overview, so the panel has to come from the overview, the
    // topmost screen.
    EXPECT_EQ(panel->presenterName, "VLNOverviewViewController");
    EXPECT_TRUE(root->presentedViewController()) << "the overview stays";
}

TEST_F(RootPageFlowsTest, TheRootsTabletPopoversDrawTheThemedArrow) {
    useProfile(ui::DeviceProfile::tablet());
    openTexts({"shared"});
    root->openShareMenuWithView(0);
    settle();
    ASSERT_TRUE(root->pPopoverController);
    ASSERT_TRUE(root->pPopoverController->isPopoverVisible());
    auto background = std::dynamic_pointer_cast<VLNPopoverBackgroundView>(root->pPopoverController->backgroundView());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->arrowDirection(), static_cast<ns::UInteger>(ui::PopoverArrowDirectionDown));
    EXPECT_EQ(background->superview(), root->pPopoverController->view());
    EXPECT_EQ(background->frame().size, root->pPopoverController->view()->bounds().size);
    // The arrow sits at the bottom edge, under the share button's middle.
    const ui::Rect arrow = background->pArrowImageView()->frame();
    // The arrow's top edge plus its height must equal the background's height, which leaves no gap
    // below it.
    EXPECT_DOUBLE_EQ(arrow.origin.y, background->bounds().size.height - VLNPopoverBackgroundView::arrowHeight());
    const ui::Rect button = root->pShareButton->frameInWindow();
    // The tip is the arrow's left edge plus half its base: an edge at 100 and a base of 30 would
    // give 115. Converting to no view gives window coordinates, the same space as the button's
    // frame. Only x is compared, so y can be 0.
    const ui::Point tip = background->convertPoint_toView({arrow.origin.x + VLNPopoverBackgroundView::arrowBase() / 2, 0}, nullptr);
    EXPECT_NEAR(tip.x, button.origin.x + button.size.width / 2, 0.5);
}

TEST_F(RootPageFlowsTest, AFolderRenameKeepsTheOpenFilesOwnModificationDate) {
    writeFile("Letters/a.txt", "alpha\n");
    root->handleOpenFile(localFile("Letters/a.txt"), ns::Data::fromString("alpha\n"), VLNOpenFileModeEditOriginalFile, 0);
    settle();
    auto remote = root->currentPage()->pDocument()->pRemoteDocument();
    ASSERT_TRUE(remote);
    // A record older than the file: a later save would take the file for changed.
    auto stored = remote->pRemoteFile();
    // Zero is the start of 2001, so this date cannot be mistaken for that of the file just
    // written.
    stored->setPModificationDate(ns::Date::dateWithTimeIntervalSinceReferenceDate(0));
    remote->setPRemoteFile(stored);

    // The folder is moved on disk before the notification is posted, so whoever handles it finds
    // the file at its new path.
    ASSERT_TRUE(ns::FileManager::defaultManager().moveItemAtPath_toPath_error(documents("Letters"), documents("Mail"), nullptr));
    // Builds the folder records the notification carries: "Mail" gives the path Mail and the
    // readable path /Mail.
    auto folder = [](const char* path) {
        auto made = std::make_shared<DXFolder>();
        made->setPStorageType(DXStorageTypeLocal);
        made->setPPath(ns::String(path));
        made->setPHumanRedablePath(ns::String(std::string("/") + path));
        made->setPName(ns::String(path));
        return made;
    };
    ns::Dictionary info;
    info.setObject_forKey(ns::Id(folder("Letters")), DXDidRenameFolderNotificationKeyOldFolder);
    info.setObject_forKey(ns::Id(folder("Mail")), DXDidRenameFolderNotificationKeyNewFolder);
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(DXDidRenameFolderNotification, ns::Id(), info);
    // Read through the new path after the move, so the expected value is the file's own date and
    // not the folder's or the time of the rename.
    const auto onDisk = localFile("Mail/a.txt")->pModificationDate();
    ASSERT_TRUE(onDisk);
    // The new date may arrive after the post has returned, so it is awaited. The record and its
    // date are checked for null on every try.
    EXPECT_TRUE(await([&] {
        auto file = remote->pRemoteFile();
        return file && file->pModificationDate() && *file->pModificationDate() == *onDisk;
    }));
    auto moved = remote->pRemoteFile();
    EXPECT_EQ(moved->pPath(), ns::String(u"Mail/a.txt"));
    EXPECT_EQ(moved->pHumanRedablePath(), ns::String(u"/Mail/a.txt"));
    EXPECT_TRUE(remote->pDirty());
}

TEST_F(RootPageFlowsTest, ICloudDrivePagesClosedAtStartStayAsClosedDocumentsWithTheirState) {
    // Adds a page with a document bound to an iCloud Drive file. Both calls store the same
    // selection and scroll offset, so apart from the name only the dirty flag can decide which
    // page stays.
    auto addPage = [&](const char* name, bool dirty) {
        auto stored = VLNPage::insertNextPageIntoManagedObjectContext(context);
        auto document = root->createDocument();
        document->setPName(ns::String(name));
        document->setPTextSelectedRange(ns::String(u"{3, 2}"));
        document->setPScrollContentOffset(ns::String(u"{0, 120}"));
        stored->setPDocument(document);
        auto file = std::make_shared<DXFile>();
        file->setPStorageType(DXStorageTypeICloudDrive);
        file->setPPath(ns::String(name));
        file->setPName(ns::String(name));
        auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
        remote->setPRemoteFile(file);
        remote->setPDirty(dirty);
        document->setPRemoteDocument(remote);
        return document;
    };
    auto clean = addPage("clean.txt", false);
    auto dirty = addPage("dirty.txt", true);
    // Runs the start's page set-up again, now over a store holding the start page at 0, the clean
    // file at 1 and the dirty one at 2.
    root->initializePageViewController();
    settle();
    // Closing takes the page away and sets a close date but keeps the document, so its selection
    // and offset remain for a later opening of the file.
    EXPECT_FALSE(clean->isDeleted());
    EXPECT_FALSE(clean->pPage());
    EXPECT_TRUE(clean->pCloseDate());
    EXPECT_EQ(clean->pTextSelectedRange(), ns::String(u"{3, 2}"));
    EXPECT_EQ(clean->pScrollContentOffset(), ns::String(u"{0, 120}"));
    ASSERT_TRUE(dirty->pPage()) << "unsaved changes keep the page";
    // With the clean page gone, the dirty one moves from index 2 to 1, leaving no gap.
    EXPECT_EQ(pages(), (std::vector<std::pair<long, std::string>>{{0, "Untitled"}, {1, "dirty.txt"}}));
}

}  // namespace
