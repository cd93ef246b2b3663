// The open panel: its first stack, the toolbar for a chosen file, parent
// chains of favourite and recent files, the download question, the progress
// alert's least time, missing files and the events of other panels.
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/UI/DXRecentItemsViewController.hpp"
#include "Dockra/UI/Tests/PanelTest.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Toolkit/Pickers/NYXDocumentPickerViewController.hpp"

#include <gtest/gtest.h>

namespace browser_testing {
namespace {

// Opens the panel, leads it to a file and records what its callback delivers. A test either sets a
// remembered folder stack and looks at the screens the panel builds, or hands a file to
// chooseFile_withContext and taps a toolbar button. The panel then sends storage requests that
// stay open until the test completes them, so the clock and the answers are in the test's hands.
// Each finish adds a Result, and an unchanged list of results means that the panel is still open
// for another choice.
struct Result {
    DXFilePtr file;
    // An absent value means that nothing was downloaded, which differs from a file of zero bytes.
    std::optional<ns::Data> contents;
    ns::Integer mode = -1;
    ns::Integer context = -1;
};

class OpenPanelTest : public PanelTest {
protected:
    // The base goes first, because the extensions are written into the shared library object.
    void SetUp() override {
        PanelTest::SetUp();
        setExtensions();
    }
    // Kept apart from SetUp because tests that start the library again have to set the extensions
    // again.
    static void setExtensions() {
        DXDockra::sharedKit()->setPEditableFilesExtensions(ns::Array{ns::Id("txt"), ns::Id("md")});
        DXDockra::sharedKit()->setPImportableFilesExtensions(ns::Array{ns::Id("docx")});
    }
    // Sets the start type and both callbacks before presenting, since the panel picks its first
    // screens when it appears.
    std::shared_ptr<DXOpenFileViewController> open(ns::Integer type = 0) {
        panel_ = DXDockra_Panels::openFileViewController();
        panel_->setPInitialViewControllerType(type);
        panel_->setPCallback([this](DXOpenFileViewController&, const DXFilePtr& file, const std::optional<ns::Data>& contents,
                                    const ns::Dictionary& attributes) {
            results_.push_back({file, contents, attributes.objectForKey(DXOpenFileAttributeKeyMode).integerValue(),
                                attributes.objectForKey(DXOpenFileAttributeKeyContext).integerValue()});
        });
        // Reads download_ at the moment of the question, so a test can change the answer after the
        // panel is open.
        panel_->setPShouldDownloadContentsCallback([this](const DXFilePtr&) {
            ++questions_;
            return download_;
        });
        present(panel_);
        return panel_;
    }
    std::shared_ptr<DXOpenFileViewController> panel_;
    std::vector<Result> results_;
    int questions_ = 0;
    bool download_ = true;
};

TEST_F(OpenPanelTest, RemembersTheStackOfThreeFoldersAndIgnoresTheInitialType) {
    makeFolder("a/b");
    // With the root, the chain a, b makes three folders: /, /a and /a/b.
    DXDockra::sharedKit()->setPLastOpenedFolderHierarchy(folderChain(DXStorageTypeLocal, {"a", "b"}));
    open(1);
    // Five controllers are the panel itself, the storage list and the three folder screens. The
    // type 1 passed above has no effect while a stack is remembered.
    runUntil([&] { return navigation_->viewControllers().size() == 5; }, 5.0);
    auto stack = navigation_->viewControllers();
    ASSERT_EQ(stack.size(), 5u);
    EXPECT_EQ(stack[0], panel_);
    EXPECT_TRUE(std::dynamic_pointer_cast<DXStorageViewController>(stack[1]));
    EXPECT_FALSE(navigation_->isToolbarHidden());
    // Goes from the innermost folder outwards, reading the path of the top screen before each tap
    // on the back button.
    for (const char* expected : {"/a/b", "/a", "/"}) {
        auto screen = std::dynamic_pointer_cast<DXFolderViewController>(top());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->pFolder()->pHumanRedablePath(), ns::String(expected));
        ASSERT_TRUE(driver().tapBackButton());
        // Lets the pop finish, or top would still be on its way out.
        advanceBy(1.0);
    }
    EXPECT_EQ(top(), panel_->pStorageViewController());
    EXPECT_TRUE(navigation_->isToolbarHidden());
    // The panel's own blank view below the list is never reached.
    EXPECT_FALSE(driver().tapBackButton());
    EXPECT_EQ(top(), panel_->pStorageViewController());
}

TEST_F(OpenPanelTest, TypeTwoWithoutAStackOpensTheRecentItemsAtOnce) {
    open(2);
    EXPECT_TRUE(std::dynamic_pointer_cast<DXRecentItemsViewController>(top()));
    // The panel, the storage list and the recent items, in place without the clock being moved.
    EXPECT_EQ(navigation_->viewControllers().size(), 3u);
}

TEST_F(OpenPanelTest, ToolbarOffersWhatTheFileAllows) {
    struct Case {
        const char* name;
        DXStorageType type;
        DXOpenFileContext context;
        bool copyAndMove;
        std::vector<std::string> tools;
    };
    // The extension picks the tools, and Notes.TXT shows that its case doesn't matter. Editable
    // files offer a copy or the original, importable ones Import, and other files Select with copy
    // and move enabled. The Evernote note has no extension and offers just Open. Show Folder
    // appears for the recent file on Dropbox but not for the one on Box, for which
    // restoreParentChainForFile also finds no parents below.
    const Case cases[] = {
        {"Notes.TXT", DXStorageTypeLocal, DXOpenFileContextNone, false, {"Open Copy", "Open"}},
        {"Letter.docx", DXStorageTypeBox, DXOpenFileContextNone, false, {"Import", "Preview"}},
        {"Note", DXStorageTypeEvernote, DXOpenFileContextNone, false, {"Open"}},
        {"scan.pdf", DXStorageTypeDropbox, DXOpenFileContextNone, true, {"Select", "Preview"}},
        {"a.txt", DXStorageTypeBox, DXOpenFileContextRecentFile, true, {"Open Copy", "Open"}},
        {"a.txt", DXStorageTypeDropbox, DXOpenFileContextRecentFile, true, {"Show Folder", "Open Copy", "Open"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" on ") + c.type.UTF8String());
        ns::Dictionary options;
        options.setObject_forKey(ns::Id(c.copyAndMove), DXDockraOptionsKeyEnableFileCopyAndMove);
        // Copy and move is a start option, so the library is started anew for each case, and the
        // extensions are set again after that.
        startLibrary(options);
        setExtensions();
        open();
        // Chooses the file directly, without a folder screen, so the table can mix storages
        // freely.
        panel_->chooseFile_withContext(scriptedFile(c.name, c.type), c.context);
        EXPECT_EQ(tools(), c.tools);
    }
}

TEST_F(OpenPanelTest, ParentChainsFollowTheStoragePaths) {
    auto dropbox = scriptedFile("c.txt", DXStorageTypeDropbox);
    dropbox->setPPath(ns::String(u"/a/b/c.txt"));
    ASSERT_TRUE(DXOpenFileViewController::restoreParentChainForFile(dropbox));
    std::vector<std::string> chain;
    // Follows the parents until there is none. The path /a/b/c.txt is cut at each slash, which
    // gives /a/b, /a and finally the root.
    for (auto folder = dropbox->pParent(); folder; folder = folder->pParent()) chain.push_back(folder->pPath()->UTF8String());
    EXPECT_EQ(chain, (std::vector<std::string>{"/a/b", "/a", "/"}));
    // For this file on Box no chain can be built, and the call reports that instead of leaving a
    // partial one unnoticed.
    EXPECT_FALSE(DXOpenFileViewController::restoreParentChainForFile(scriptedFile("c.txt", DXStorageTypeBox)));

    // Sixty folders deep: only the fifty innermost are shown above the storage list.
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) names.push_back("f" + std::to_string(i));
    std::vector<const char*> raw;
    // The pointers refer into the strings of names, so they are taken after that vector is full.
    // Growing it afterwards could move the strings and leave the pointers dangling.
    for (auto& name : names) raw.push_back(name.c_str());
    auto deep = folderChain(DXStorageTypeBox, raw);
    open();
    panel_->showFolderStack_selectingFile(deep.back(), nullptr);
    advanceBy(1.0);
    auto stack = navigation_->viewControllers();
    // Fifty folders on top of the panel and the storage list.
    ASSERT_EQ(stack.size(), 52u);
    // Index 2 is the outermost folder shown. Of f0 to f59 the first ten are dropped, so it is f10.
    EXPECT_EQ(std::dynamic_pointer_cast<DXFolderViewController>(stack[2])->pFolder()->pName(), ns::String(u"f10"));
}

TEST_F(OpenPanelTest, CopyAndImportNeverAskAndANoFinishesWithoutBytes) {
    open();
    auto file = scriptedFile("a.txt");
    panel_->chooseFile_withContext(file, DXOpenFileContextNone);
    // From here on the download question is answered with no.
    download_ = false;
    tapTool("Open");
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0].file, file);
    // The refusal still finishes the panel with the file, in the mode for editing the original,
    // but without contents.
    EXPECT_FALSE(results_[0].contents);
    EXPECT_EQ(results_[0].mode, DXOpenFileModeEditOriginalFile);
    EXPECT_EQ(questions_, 1);

    // The answer is still no, yet a download request goes out, because a copy is made from the
    // bytes and the question is skipped.
    tapTool("Open Copy");
    EXPECT_EQ(questions_, 1) << "a copy is always downloaded";
    EXPECT_EQ(lastRequest()->call.operation, "download");
}

TEST_F(OpenPanelTest, TheProgressAlertStaysAtLeastThreeTenthsOfASecond) {
    open();
    panel_->chooseFile_withContext(scriptedFile("a.txt"), DXOpenFileContextNone);
    tapTool("Open Copy");
    EXPECT_EQ(alertLine(), "Downloading File|a.txt|Cancel");
    // The answer arrives after 0.1 seconds, and at 0.2 the alert still holds the result back. The
    // step of 0.15 reaches 0.35, past the least time of 0.3.
    advanceBy(0.1);
    lastRequest()->complete(ns::Id(ns::Data::fromString("abc")), nullptr);
    advanceBy(0.1);
    EXPECT_TRUE(results_.empty()) << "finished before the least time";
    advanceBy(0.15);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0].contents->length(), 3u);
    EXPECT_EQ(results_[0].mode, DXOpenFileModeCopy);

    // A slow download finishes as soon as it is in.
    tapTool("Open Copy");
    // Well past the least time, so running the pending work is enough and no further step of the
    // clock is needed.
    advanceBy(2.0);
    lastRequest()->complete(ns::Id(ns::Data::fromString("abcd")), nullptr);
    runUntilIdle();
    EXPECT_EQ(results_.size(), 2u);
}

TEST_F(OpenPanelTest, AMissingRecentFileIsAnnouncedAsDeletedWithoutAResult) {
    open();
    // Records just the deletion notification, so those of opening and choosing don't count.
    ns::testing::NotificationRecorder deleted({DXDidDeleteFileNotification});
    auto file = scriptedFile("gone.txt");
    panel_->chooseFile_withContext(file, DXOpenFileContextRecentFile);
    tapTool("Open");
    // A recent file may have vanished since it was remembered, so its info is requested before
    // anything is downloaded.
    EXPECT_EQ(lastRequest()->call.operation, "info");
    lastRequest()->complete({}, NSError_Additions::fileDoesNotExistErrorWithFile(*file));
    advanceBy(1.0);
    EXPECT_TRUE(results_.empty());
    ASSERT_EQ(deleted.notifications().size(), 1u);
    // The panel is the sender and the user info carries the same file object, which lets listeners
    // drop the stale entry.
    EXPECT_EQ(deleted.notifications()[0].object().object(), panel_);
    EXPECT_EQ(deleted.notifications()[0].userInfo().objectForKey(DXDidDeleteFileNotificationKeyFile).objectAs<DXFile>(), file);
    EXPECT_EQ(alertLine(), "Error|The file no longer exists.|OK");
}

TEST_F(OpenPanelTest, EventsOfAnotherPanelAreIgnoredButAnUnselectClearsTheToolbar) {
    open();
    // A folder screen that was never pushed onto this panel's stack, used as the sender of all
    // three notifications.
    auto stranger = std::make_shared<DXFolderViewController>();
    ns::Dictionary info;
    info.setObject_forKey(ns::Id(scriptedFile("a.txt")), DXFolderViewControllerDidSelectFileNotificationKeyFile);
    auto& center = ns::NotificationCenter::defaultCenter();
    center.postNotificationName_object_userInfo(DXFolderViewControllerDidSelectFileNotification, ns::Id(stranger), info);
    center.postNotificationName_object(DXFolderViewControllerDidCancelNotification, ns::Id(stranger));
    // Neither the choice nor the cancel got through. A cancel that was heeded would have added an
    // empty result.
    EXPECT_FALSE(panel_->pSelectedFile());
    EXPECT_TRUE(results_.empty());

    panel_->chooseFile_withContext(scriptedFile("a.txt"), DXOpenFileContextNone);
    // Unlike the two above, this one takes effect whoever sends it, and the toolbar falls back to
    // its placeholder.
    center.postNotificationName_object(DXFolderViewControllerDidUnselectFileNotification, ns::Id(stranger));
    EXPECT_FALSE(panel_->pSelectedFile());
    EXPECT_EQ(tools(), (std::vector<std::string>{"[Select a file]"}));
}

TEST_F(OpenPanelTest, CancelFromTheStorageListGivesNothing) {
    open();
    panel_->cancel();
    // A cancel does call back, once, with a null file and the None values, so a callback has to
    // check the file before using it.
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_FALSE(results_[0].file);
    EXPECT_EQ(results_[0].mode, DXOpenFileModeNone);
    EXPECT_EQ(results_[0].context, DXOpenFileContextNone);
}

TEST_F(OpenPanelTest, AFilePickedInTheCloudDriveOpensWithItsBookmarkUnlessAccessIsRefused) {
    // The cloud drive is the scripted storage here, so each answer comes when the test gives it.
    DXDockra::registerStorageFactory(DXStorageTypeICloudDrive, [this](const ns::Dictionary&) { return scripted_; });
    ns::Dictionary options;
    // Both the storage and its file types must be given as start options. The types come back
    // below as the document types of the picker.
    options.setObject_forKey(ns::Id(ns::Array{ns::Id(DXStorageTypeLocal), ns::Id(DXStorageTypeICloudDrive)}), DXDockraOptionsKeySupportedStorages);
    options.setObject_forKey(ns::Id(ns::String(u"Repository")), DXDockraOptionsKeyDatabaseFilesDirectory);
    options.setObject_forKey(ns::Id(ns::Array{ns::Id("public.text")}), DXDockraOptionsKeyICloudDriveUTIs);
    DXDockra::initializeWithOptions(options);
    setExtensions();
    makeFolder("Drive");
    write("Drive/picked.txt", "hi");
    open();
    // Goes as far as the info request of the picked file and leaves it unanswered, so that each
    // caller decides how it ends. A failed assertion in here leaves the lambda but not the test.
    auto pick = [&](const char* name) {
        panel_->handleDidSelectICloudDrive();
        advanceBy(1.0);
        auto picker = panel_->pDocumentPickerViewController();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->documentPickerMode(), svc::DocumentPickerMode::Open);
        EXPECT_EQ(picker->documentTypes(), std::vector<ns::String>{u"public.text"});
        ASSERT_TRUE(picker->pickDocumentsAtURLs({ns::URL::fileURLWithPath(documents((std::string("Drive/") + name).c_str()))}));
        advanceBy(1.0);
        EXPECT_EQ(lastRequest()->call.operation, "info");
    };
    pick("picked.txt");
    // The panel has made its own file object from the picked URL, with the bare file name below
    // the root as its path.
    auto loaded = panel_->pSelectedFile();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pHumanRedablePath(), ns::String(u"/picked.txt"));
    EXPECT_TRUE(loaded->pExtra()->objectForKey(DXFileExtraKeyBookmark).data()) << "no bookmark of the picked file";
    // The info answer leads to a second request for the contents, so lastRequest means a different
    // request two lines further down.
    lastRequest()->complete(ns::Id(loaded), nullptr);
    runUntilIdle();
    lastRequest()->complete(ns::Id(ns::Data::fromString("hi")), nullptr);
    advanceBy(1.0);
    ASSERT_EQ(results_.size(), 1u);
    // The file came from the picker and not from a toolbar button, so the mode is Unknown.
    EXPECT_EQ(results_[0].mode, DXOpenFileModeUnknown);
    EXPECT_EQ(results_[0].contents->length(), 2u);

    // A file outside any access grant: the open error, and no result.
    pick("refused.txt");
    lastRequest()->complete({}, NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeSecurityScopedResourceAccess, u"no access"));
    advanceBy(1.0);
    // Still the one result of the first pick.
    EXPECT_EQ(results_.size(), 1u);
    // Searching backwards from position 0 finds just a match at the start, so this tests the title
    // and message and leaves the rest of the line open.
    EXPECT_EQ(alertLine().rfind("Error|The file could not be opened.|", 0), 0u) << alertLine();
}

}  // namespace
}  // namespace browser_testing
