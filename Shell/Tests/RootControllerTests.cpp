// The root screen over a real store: the first start, the page model and its
// renumbering, the one update path with its completion, the names of new
// untitled pages, opening files (already open, unreadable, a note shown as
// its HTML page), the traits notice as the screen loads, the drop
// interaction over the pages, and the app delegate's store stack on a
// damaged file.
#include "Shell/Tests/RootFixture.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/Store/VLNStoreFiles.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/DropInteraction.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/Root/VLNPageControllerFactory.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Root/VLNSettingsListController.hpp"

#include <algorithm>

namespace {

// Checks the page model and the screen separately: the root names page 0 as current, and the
// controller on display must be of the start kind and hold that same page object.
TEST_F(RootTest, TheFirstStartShowsTheStartPageAsPageZero) {
    ASSERT_TRUE(root->pIsInitialized);
    auto current = root->currentPage();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->pIndex(), 0);
    ASSERT_TRUE(root->pCurrentDocumentViewController());
    EXPECT_STREQ(VLNPageControllerFactory::kindOf(*root->pCurrentDocumentViewController()), "start");
    EXPECT_EQ(root->pCurrentDocumentViewController()->pPage, current);
}

TEST_F(RootTest, ANewPageGoesRightAfterTheCurrentOneAndTheRestMoveUp) {
    for (const char* name : {"one", "two", "three", "four"}) {
        root->showNewPageWithDocument(namedDocument(name), nullptr);
        settle();
    }
    // Goes back to the middle first. With the last page current, the new one would land at the end
    // and no page would have to move.
    root->manuallyScrollToPageWithIndex(2, ui::PageDirection::Reverse, false);
    settle();
    root->showNewPageWithDocument(namedDocument("new"), nullptr);
    settle();
    // "new" takes index 3, right after the current page 2, while "three" moves from 3 to 4 and
    // "four" from 4 to 5.
    EXPECT_EQ(pages(), (std::vector<std::pair<long, std::string>>{
                           {0, "Untitled"}, {1, "one"}, {2, "two"}, {3, "new"}, {4, "three"}, {5, "four"}}));
    EXPECT_EQ(root->currentPage()->pIndex(), 3);
    // The page control has to follow the renumbering: it counts the start page too, so five added
    // pages make six.
    EXPECT_EQ(root->pPageControl->currentPage(), 3);
    EXPECT_EQ(root->pPageControl->numberOfPages(), 6);
}

TEST_F(RootTest, ANewPageOnTheBlankPageTakesItsRow) {
    root->showBlankPageWithDirection(ui::PageDirection::Reverse, false);
    settle();
    EXPECT_TRUE(root->pPageControl->isHidden());
    // Counted after the blank page is up. An equal count at the end shows that the new document
    // added no row.
    const auto before = VLNPage::fetchAllFromManagedObjectContext(context)->size();
    auto blank = root->currentPage();
    root->showNewPageWithDocument(namedDocument("fresh"), nullptr);
    settle();
    // The same page object is still current: the document was put into the blank page, which then
    // gets index 0.
    EXPECT_EQ(root->currentPage(), blank);
    EXPECT_EQ(blank->pIndex(), 0);
    EXPECT_EQ(VLNPage::fetchAllFromManagedObjectContext(context)->size(), before);
}

TEST_F(RootTest, TheCompletionHearsNoThenYesAndAFailedAnimatedUpdateIsRetriedUnanimated) {
    std::vector<bool> calls;
    // Records the flag of each call in order, so the checks cover how often the completion runs as
    // well as its last answer.
    auto record = [&](const VLNDocumentViewControllerPtr&, bool finished) { calls.push_back(finished); };
    root->showNewPageWithDocument(namedDocument("a"), record);
    settle();
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    calls.clear();
    // Makes a single update fail, so the attempt after it can succeed.
    root->pPageViewController->failNextUpdate();
    root->showNewPageWithDocument(namedDocument("b"), record);
    settle();
    // One more "no" than in the plain run above, followed by the "yes" of the attempt that worked.
    // A caller must therefore not take the first false as the end.
    EXPECT_EQ(calls, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(root->pCurrentDocumentViewController()->pDocument->pDisplayName(), u"b");
}

TEST_F(RootTest, AnAbandonedSwipeChangesNothingAndACompletedOneMovesTheCurrentPage) {
    root->showNewPageWithDocument(namedDocument("a"), nullptr);
    settle();
    root->manuallyScrollToPageWithIndex(0, ui::PageDirection::Reverse, false);
    settle();
    // The true passed here abandons the swipe halfway. The call still returns true because there
    // was a page to swipe to, so the index below has to show that nothing moved.
    EXPECT_TRUE(root->pPageViewController->swipe(ui::PageDirection::Forward, true));
    EXPECT_EQ(root->currentPage()->pIndex(), 0);
    EXPECT_TRUE(root->pPageViewController->swipe(ui::PageDirection::Forward));
    EXPECT_EQ(root->currentPage()->pIndex(), 1);
    EXPECT_FALSE(root->pPageViewController->swipe(ui::PageDirection::Forward));  // the last page has no neighbour
}

TEST_F(RootTest, UntitledNamesCountOnFromTheHighestNumberOfLocalPages) {
    EXPECT_EQ(root->uniqueUntitledDocumentName(), u"Untitled 1");  // the start page does not count
    root->showNewPageWithDocument(namedDocument("Notes"), nullptr);
    settle();
    // A name without a number does not raise the count.
    EXPECT_EQ(root->uniqueUntitledDocumentName(), u"Untitled 1");
    root->showNewPageWithDocument(namedDocument("Untitled 2"), nullptr);
    root->showNewPageWithDocument(namedDocument("Untitled 10"), nullptr);
    settle();
    // The result is the highest number plus one: 10 gives 11, and the gap at 3 is not filled. The
    // numbers must be compared as numbers, since as text "Untitled 2" would sort after "Untitled
    // 10".
    EXPECT_EQ(root->uniqueUntitledDocumentName(), u"Untitled 11");
}

TEST_F(RootTest, AFileAlreadyOpenSlidesToItsPageInsteadOfOpeningTwice) {
    writeFile("a.txt", "alpha\n");
    auto file = localFile("a.txt");
    root->handleOpenFile(file, ns::Data::fromString("alpha\n"), VLNOpenFileModeEditOriginalFile, 0);
    settle();
    ASSERT_EQ(pages().size(), 2u);
    EXPECT_STREQ(VLNPageControllerFactory::kindOf(*root->pCurrentDocumentViewController()), "text");
    // Moves away to the start page first; otherwise the file's page would already be current and
    // the slide could not be seen.
    root->manuallyScrollToPageWithIndex(0, ui::PageDirection::Reverse, false);
    settle();
    auto same = localFile("a.txt");
    // The same file with its path spelled another way. The lookup must resolve "sub/.." to find
    // the open page, and no folder "sub" is made here.
    same->setPPath(ns::String(u"sub/../a.txt"));
    ASSERT_TRUE(root->pageShowingFile(same));
    // No contents are handed over this time, which is enough because the page is open already.
    root->handleOpenFile(same, std::nullopt, VLNOpenFileModeEditOriginalFile, 0);
    settle();
    EXPECT_EQ(pages().size(), 2u);
    EXPECT_EQ(root->currentPage()->pIndex(), 1);
}

TEST_F(RootTest, ADocumentNoConverterCanReadShowsTheAlertAndLeavesTheStore) {
    // Taken before the document is created, so that an equal count afterwards means the rejected
    // document has left the store again.
    const auto documentsBefore = VLNDocument::fetchAllFromManagedObjectContext(context)->size();
    auto document = root->createDocument();
    document->setPContents(ns::Data::fromString("bytes"));
    root->openNewPageWithDocumentFinalize(document, nullptr);
    settle();
    EXPECT_EQ(NYXAlertView::visibleAlertViews().size(), 1u);
    // A document taken out of the store can show it in two ways, by being marked as deleted or by
    // having no context any more.
    EXPECT_TRUE(document->isDeleted() || !document->managedObjectContext());
    EXPECT_EQ(VLNDocument::fetchAllFromManagedObjectContext(context)->size(), documentsBefore);
    EXPECT_EQ(pages().size(), 1u);
}

TEST_F(RootTest, ANoteShownAsAPreviewBecomesItsHTMLPageWithItsPicture) {
    // The length is given explicitly: 8 bytes of PNG signature and 12 of text make 20.
    const std::string picture("\x89PNG\r\n\x1a\nnote picture", 20);
    auto note = std::make_shared<DXFile>();
    note->setPStorageType(DXStorageTypeEvernote);
    note->setPName(ns::String(u"Trip"));
    note->setPPath(ns::String(u"note-guid"));
    // The hash "00ff" ties this picture to the en-media element in the note's body, which carries
    // the same value.
    note->setPExtra(ns::Dictionary{{DXFileExtraKeyEvernoteResources,
                                    ns::Id(ns::Array{ns::Id(ns::Dictionary{{u"hash", ns::Id(ns::String(u"00ff"))},
                                                                           {u"mime", ns::Id(ns::String(u"image/png"))},
                                                                           {u"data", ns::Id(ns::Data::fromString(picture))}})})}});
    // A picture is content the editor cannot hold: the note opens read-only.
    const std::string enml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">"
                             "<en-note><div>Beach</div><en-media hash=\"00ff\" type=\"image/png\"/></en-note>";
    root->handleOpenFile(note, ns::Data::fromString(enml), VLNOpenFileModeEditOriginalFile, 0);
    settle();
    ASSERT_EQ(pages().size(), 2u);
    EXPECT_STREQ(VLNPageControllerFactory::kindOf(*root->pCurrentDocumentViewController()), "preview");
    auto document = root->currentPage()->pDocument();
    ASSERT_TRUE(document && document->pContents());
    const std::string html(document->pContents()->asStringView());
    // The en-media element has to become an img element in the same place, right after the text,
    // with its source pointing to a local file.
    EXPECT_NE(html.find("<div>Beach</div><img src=\"file://"), std::string::npos) << html;
    EXPECT_EQ(html.find("en-media"), std::string::npos);
    const auto start = html.find("file://") + 7, end = html.find('"', start);
    auto written = ns::Data::dataWithContentsOfFile_error(ns::String(html.substr(start, end - start)), nullptr);
    ASSERT_TRUE(written);
    // The picture's bytes reach the disk unchanged, so the page can show them without the note.
    EXPECT_EQ(written->asStringView(), picture);
    // The backup copy is the page the preview shows.
    auto backup = ns::Data::dataWithContentsOfFile_error(*document->pPath(), nullptr);
    ASSERT_TRUE(backup);
    EXPECT_EQ(std::string(backup->asStringView()), html);
}

TEST_F(RootTest, LoadingTheScreenTellsTheTraitsFollowersOnceWithTheRoot) {
    auto fresh = std::make_shared<VLNRootViewController>();
    std::vector<ns::Id> senders;
    // The observer has to be in place before view() is called, because loading the view is what
    // sends the notice. The empty object lets notices from any sender through, so a second one
    // from elsewhere would be counted too.
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        VLNTraitsCollectionDidChangeNotification, ns::Id(),
        [&](const ns::Notification& notification) { senders.push_back(notification.object()); });
    fresh->view();
    // Removed before the assertions: a failing ASSERT leaves the test, and the block would stay
    // registered with a reference to the local list.
    ns::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_EQ(senders.size(), 1u);
    // The sender must be the very controller that loaded, not merely one of the same class.
    EXPECT_EQ(senders.front().object(), std::static_pointer_cast<ns::Object>(fresh));
}

TEST_F(RootTest, ADragOverThePagesStopsSwipingUntilItLeavesAndTheRootTakesNothing) {
    std::shared_ptr<ui::DropInteraction> interaction;
    // Looks through the view's interactions for the drop interaction, as a view can carry others
    // as well.
    for (const auto& each : root->view()->interactions())
        if (auto drop = std::dynamic_pointer_cast<ui::DropInteraction>(each)) interaction = drop;
    ASSERT_TRUE(interaction);
    EXPECT_EQ(interaction->delegate(), std::static_pointer_cast<ui::DropInteractionDelegate>(root));
    const auto lines = log().lines();
    const std::string announced = "### root." + root->view()->className().UTF8String() + " (";
    // Compares the start of the log line and its ending words; what stands in between, inside the
    // parentheses, is left open.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(announced, 0) == 0 && line.find(") gets a drop handler.") != std::string::npos;
    }));
    ui::DropSession session;
    session.items.push_back(std::make_shared<ui::DragItem>(nullptr));
    // The root has to accept the session although it will take nothing, because without that it
    // would not hear the drag enter and leave.
    ASSERT_TRUE(interaction->delegate()->dropInteraction_canHandleSession(*interaction, session));
    // Hovering: no swiping, and the proposal takes nothing.
    interaction->delegate()->dropInteraction_sessionDidEnter(*interaction, session);
    EXPECT_FALSE(root->pPageViewControllerEnabled);
    EXPECT_EQ(interaction->delegate()->dropInteraction_sessionDidUpdate(*interaction, session).operation, ui::DropOperation::Cancel);
    // Leaving must undo what entering did; otherwise the pages could not be swiped after a drag
    // had passed over them.
    interaction->delegate()->dropInteraction_sessionDidExit(*interaction, session);
    EXPECT_TRUE(root->pPageViewControllerEnabled);
    // Let go over the pages: nothing is taken, swiping comes back.
    EXPECT_EQ(interaction->deliverSessionReleasedHere(session), ui::DropOperation::Cancel);
    EXPECT_TRUE(root->pPageViewControllerEnabled);
}

// Builds on PagesTest and not on the root fixture, because the store file must be prepared before
// a delegate opens it.
class StoreStackTest : public PagesTest {};

TEST_F(StoreStackTest, ADamagedStoreGivesNoContextAndTheFileStaysAsItWas) {
    const std::string damaged = "this is not a database";
    // Written to the path the delegate will open, and before the delegate exists, so that its
    // first look at the store meets the damaged file.
    ASSERT_TRUE(ns::Data::fromString(damaged).writeToFile_options_error(VLNAppDelegate::storeFilePath(), ns::DataWritingAtomic, nullptr));
    VLNAppDelegate delegate;
    EXPECT_EQ(delegate.managedObjectContext(), nullptr);
    EXPECT_EQ(delegate.managedObjectContext(), nullptr);  // asked again, still refused
    // The reason for the refusal is kept, so a caller that got no context can find out why.
    EXPECT_FALSE(delegate.pStoreFailure().empty());
    auto data = ns::Data::dataWithContentsOfFile_error(VLNAppDelegate::storeFilePath(), nullptr);
    ASSERT_TRUE(data);
    // The file must not be replaced by a new, empty store: its bytes are all that is left of the
    // user's data.
    EXPECT_EQ(std::string(data->asStringView()), damaged);
}

TEST_F(StoreStackTest, TheStoreLivesInDocumentsUntilTheStoreFilesWereMoved) {
    EXPECT_EQ(VLNAppDelegate::storeFilePath(), documents("VelmoraPindle.sqlite"));
    // Sets just the flag and moves no file. storeFilePath() looks at the flag on each call, so the
    // next answer already names the Repository folder.
    ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, cVLNUserDefaultsKeyCoreDataFilesMovedSuccessfuly);
    EXPECT_EQ(VLNAppDelegate::storeFilePath(), documents("Repository/VelmoraPindle.sqlite"));
}

}  // namespace
