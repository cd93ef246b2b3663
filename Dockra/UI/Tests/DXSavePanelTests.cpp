// The save panel: the extension rule, the overwrite question, creating
// against a name the listing did not show, version conflicts, absent
// contents, the Evernote prompt, the stack from a disabled storage and the
// export into the cloud drive through a temporary copy.
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/UI/Tests/PanelTest.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Toolkit/Pickers/NYXDocumentPickerViewController.hpp"

#include <gtest/gtest.h>

namespace browser_testing {
namespace {

// Saves through the panel against a storage whose answers the test gives, and watches which
// request goes out. saveInto opens the panel on one remembered folder and answers its listing.
// saveAs then types a name and waits out the pause before the write. A name that the listing shows
// as a file leads to the overwrite question and an upload, and any other name to createFile. The
// fixture records the storage types the content provider was asked for, the number of callbacks
// and the last saved file.
class SavePanelTest : public PanelTest {
protected:
    // The panel over the storage's root folder (the remembered stack), listed with the items.
    std::shared_ptr<DXSaveFileViewController> saveInto(const DXFolderPtr& folder, const ns::Array& items,
                                                       std::optional<ns::Data> contents = ns::Data::fromString("hello")) {
        // Remembered before the panel is made, so that the panel opens on this folder and not on
        // the storage list.
        DXDockra::sharedKit()->setPLastOpenedFolderHierarchy({folder});
        panel_ = DXDockra_Panels::saveFileViewController();
        panel_->setPFileName(ns::String(u"Notes"));
        panel_->setPExtension(u"txt");
        // Notes the storage type each time contents are wanted, so a test can tell how often and
        // for what the panel asked.
        panel_->setPContentProvider([this, contents](const DXStorageType& type) {
            askedTypes_.push_back(type);
            return contents;
        });
        panel_->setPCallback([this](DXSaveFileViewController&, const DXFilePtr& file) {
            ++results_;
            saved_ = file;
        });
        present(panel_);
        // The local storage lists by itself and leaves no request to answer, so an empty local
        // listing is skipped. A scripted folder is answered even when it is empty, because Save
        // stays disabled until then.
        if (!items.empty() || folder->pStorageType() != DXStorageTypeLocal) complete(items);
        runUntilIdle();
        return panel_;
    }
    // Save, the name typed, and the pause before the write.
    void saveAs(const char* name) {
        tapTool("Save As");
        answerPrompt(name);
        // The write starts after this pause, so without the step no request would have been sent
        // yet.
        advanceBy(DXSaveFileViewController::cSaveDelay);
    }
    // A file as a listing delivers it, with a version among its extra values.
    static DXFilePtr listedFile(const char* name, const DXStorageType& type = DXStorageTypeBox) {
        auto file = scriptedFile(name, type);
        ns::Dictionary extra;
        extra.setObject_forKey(ns::Id("v1"), u"version");
        file->setPExtra(extra);
        return file;
    }
    std::shared_ptr<DXSaveFileViewController> panel_;
    std::vector<DXStorageType> askedTypes_;
    int results_ = 0;
    DXFilePtr saved_;
};

TEST(SavePanelNames, TheExtensionIsAddedUnlessTheNameEndsInItExactly) {
    const std::pair<const char*, const char*> cases[] = {
        {"Notes", "Notes.txt"}, {"Notes.txt", "Notes.txt"}, {"Notes.TXT", "Notes.TXT.txt"}, {"Notes.md", "Notes.md.txt"}};
    // The comparison is exact, case included: Notes.TXT doesn't end in .txt and becomes
    // Notes.TXT.txt. A foreign extension such as .md is kept and the panel's own is added after
    // it.
    for (auto [typed, saved] : cases)
        EXPECT_EQ(DXSaveFileViewController::nameWithExtension(ns::String(typed), u"txt"), ns::String(saved)) << typed;
}

TEST_F(SavePanelTest, SaveWaitsForTheListing) {
    DXDockra::sharedKit()->setPLastOpenedFolderHierarchy({scriptedFolder()});
    panel_ = DXDockra_Panels::saveFileViewController();
    present(panel_);
    auto items = DXPanelViewController::toolbarItemsOfScreen(*top());
    ASSERT_FALSE(items.empty());
    // The save button is the last toolbar item. It is fetched once, so the checks show that this
    // same item changes from disabled to enabled.
    auto save = items.back();
    EXPECT_FALSE(save->isEnabled()) << "offered before the folder was listed";
    complete(ns::Array{});
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(SavePanelTest, OverwriteIsAskedAndAnsweredWithBothNotifications) {
    auto existing = listedFile("Notes.txt");
    saveInto(scriptedFolder(), ns::Array{ns::Id(existing)});
    // Listens from here on, so the order of the two notifications can be compared.
    ns::testing::NotificationRecorder posted({DXDidOverwriteFileNotification, DXDidCreateNewFileNotification});
    saveAs("Notes");
    EXPECT_EQ(alertLine(), "Overwrite File?|A file named “Notes.txt” already exists. Replace it?|Cancel,Overwrite ");
    // Taken while the question is up, so any request sent after the cancel would raise the count.
    const std::size_t requests = scripted_->requests.size();
    answerAlert(0);
    EXPECT_EQ(scripted_->requests.size(), requests) << "a cancelled overwrite wrote something";
    EXPECT_EQ(results_, 0);

    saveAs("Notes");
    answerAlert(1);
    // An existing file is uploaded over, where a new one would use createFile.
    EXPECT_EQ(lastRequest()->call.operation, "upload");
    lastRequest()->complete(ns::Id(existing), nullptr);
    advanceBy(DXSaveFileViewController::cFinishDelay);
    // An overwrite posts both notifications, its own first.
    EXPECT_EQ(posted.names(), (std::vector<std::string>{"DXDidOverwriteFileNotification", "DXDidCreateNewFileNotification"}));
    // Five is the length of "hello", the contents given by saveInto.
    EXPECT_EQ(posted.notifications()[1].userInfo().objectForKey(DXDidCreateNewFileNotificationKeyContentsSize).integerValue(), 5);
    EXPECT_EQ(saved_, existing);
    // One entry for two attempts: the cancelled one never asked for contents.
    EXPECT_EQ(askedTypes_, std::vector<DXStorageType>{DXStorageTypeBox});
}

TEST_F(SavePanelTest, AFileChangedOnTheServerSinceTheListingKeepsThePanelOpen) {
    auto existing = listedFile("Notes.txt");
    saveInto(scriptedFolder(), ns::Array{ns::Id(existing)});
    saveAs("Notes");
    answerAlert(1);
    // The storage refuses the write after the user has agreed to overwrite.
    lastRequest()->complete({}, NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeWriteFailed, u"changed on the server"));
    advanceBy(1.0);
    EXPECT_EQ(alertLine().rfind("Error|The file could not be saved.|", 0), 0u) << alertLine();
    EXPECT_EQ(results_, 0);
    // Still in its navigation controller, so the user can try another name.
    EXPECT_TRUE(panel_->navigationController());
}

TEST_F(SavePanelTest, ASubfolderOfTheNameAsksNothingAndCreatesTheFile) {
    // The folder bears the full name that the file will get. Just files of that name raise the
    // question, so the create request goes out directly.
    auto subfolder = scriptedSubfolder("Notes.txt");
    saveInto(scriptedFolder(), ns::Array{ns::Id(subfolder)});
    saveAs("Notes");
    EXPECT_EQ(lastRequest()->call.operation, "createFile");
    lastRequest()->complete(ns::Id(scriptedFile("Notes.txt")), nullptr);
    advanceBy(DXSaveFileViewController::cFinishDelay);
    ASSERT_TRUE(saved_);
    EXPECT_EQ(saved_->pName(), ns::String(u"Notes.txt"));
}

TEST_F(SavePanelTest, TappingAFileProposesItsNameWithoutTheExtension) {
    saveInto(scriptedFolder(), ns::Array{ns::Id(scriptedFile("Report.md"))});
    auto screen = std::dynamic_pointer_cast<DXFolderViewController>(top());
    // Tapping a listed file opens the name prompt instead of choosing the file.
    ASSERT_TRUE(driver().tapRow(screen->pTableView(), {0, rowNamed(*screen, "Report.md")}));
    runUntilIdle();
    EXPECT_EQ(promptText(), "Report");
    answerPrompt("Report");
    advanceBy(DXSaveFileViewController::cSaveDelay);
    // The .md was cut from the proposal and the panel's txt is added, giving Report.txt. The
    // listing holds just Report.md, so nothing is asked.
    EXPECT_EQ(lastRequest()->call.operation, "createFile") << "Report.txt is a new file";
    EXPECT_EQ(panel_->pFileName(), ns::String(u"Report.txt"));
}

TEST_F(SavePanelTest, ANameTheStorageFoundTakenIsListedAgainAndAsked) {
    // The listing is empty, so the panel first takes the name for a new one.
    saveInto(scriptedFolder(), ns::Array{});
    saveAs("Notes");
    lastRequest()->complete({}, NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeCopyDestinationExists, u"taken"));
    runUntilIdle();
    // The refusal shows no error. The panel lists the folder again to get hold of the file that is
    // in the way.
    EXPECT_EQ(lastRequest()->call.operation, "list");
    lastRequest()->complete(ns::Id(ns::Array{ns::Id(listedFile("Notes.txt"))}), nullptr);
    runUntilIdle();
    // With the file now in the listing, the save goes on as for a name known from the start.
    EXPECT_EQ(alertLine(), "Overwrite File?|A file named “Notes.txt” already exists. Replace it?|Cancel,Overwrite ");
}

TEST_F(SavePanelTest, NoContentsWritesNothingAndKeepsThePanelOpen) {
    // The provider returns no contents at all, which is not the same as empty contents.
    saveInto(scriptedFolder(), ns::Array{ns::Id(listedFile("Notes.txt"))}, std::nullopt);
    const std::size_t requests = scripted_->requests.size();
    saveAs("Notes");
    answerAlert(1);
    // The overwrite was confirmed, but the existing file stays untouched because no request is
    // sent without contents.
    EXPECT_EQ(scripted_->requests.size(), requests);
    EXPECT_EQ(alertLine().rfind("Error|The file could not be saved.|", 0), 0u) << alertLine();
    EXPECT_EQ(results_, 0);
}

TEST_F(SavePanelTest, NotesGetAPromptWithoutMessageAndNoExtension) {
    saveInto(scriptedFolder("", DXStorageTypeEvernote), ns::Array{});
    tapTool("Save As");
    // The empty part between the bars is the missing message.
    EXPECT_EQ(alertLine(), "File Name||Cancel,Save");
    answerPrompt("Notes");
    advanceBy(DXSaveFileViewController::cSaveDelay);
    // The name stays as typed. On Box the same input would have become Notes.txt.
    EXPECT_EQ(panel_->pFileName(), ns::String(u"Notes"));
    EXPECT_EQ(askedTypes_, std::vector<DXStorageType>{DXStorageTypeEvernote});
}

TEST_F(SavePanelTest, AStackFromADisabledStorageOpensOnTheStorageList) {
    DXDockra::sharedKit()->setPLastOpenedFolderHierarchy({scriptedFolder()});
    panel_ = DXDockra_Panels::saveFileViewController();
    // Set before presenting, because the remembered Box folder is checked against it when the
    // first screens are built.
    panel_->setPDisabledStorages(ns::Array{ns::Id(DXStorageTypeBox)});
    present(panel_);
    advanceBy(1.0);
    EXPECT_EQ(top(), panel_->pStorageViewController());
    // The list is the panel's first screen: no back button leads to the blank panel below it.
    EXPECT_FALSE(driver().tapBackButton());
    EXPECT_EQ(top(), panel_->pStorageViewController());
    int lines = 0;
    // Adds one for each log line with the message. The expected count of 1 shows that the failed
    // stack is reported, and not repeatedly.
    for (auto& line : log().lines()) lines += line.find("Could not build last opened folder hierarchy") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(SavePanelTest, TheCloudDriveCopyIsRemovedOnPickAndOnCancel) {
    saveInto(localRoot(), ns::Array{});
    makeFolder("Drive");
    // The temporary copy bears the final name with its extension, as the picker moves it under
    // that name.
    const ns::String temporary = ns::FileManager::defaultManager().temporaryDirectory().stringByAppendingPathComponent(u"Notes.txt");
    // Cancel comes first and must leave nothing behind, because the pick then uses the same path
    // again. The pick comes last, so the checks after the loop see its result.
    for (bool pick : {false, true}) {
        SCOPED_TRACE(pick ? "pick" : "cancel");
        panel_->handleDidSelectICloudDrive();
        answerPrompt("Notes");
        advanceBy(1.0);
        auto picker = panel_->pDocumentPickerViewController();
        ASSERT_TRUE(picker);
        // In this mode the picker moves an existing file, so the copy has to be on disk before the
        // picker appears.
        EXPECT_EQ(picker->documentPickerMode(), svc::DocumentPickerMode::MoveToService);
        EXPECT_TRUE(ns::FileManager::defaultManager().fileExistsAtPath(temporary));
        if (pick) ASSERT_TRUE(picker->pickDocumentsAtURLs({ns::URL::fileURLWithPath(documents("Drive"))}));
        else ASSERT_TRUE(picker->cancel());
        advanceBy(1.0);
        EXPECT_FALSE(ns::FileManager::defaultManager().fileExistsAtPath(temporary));
        // The remembered path is cleared along with the file, after a cancel as well as after a
        // pick.
        EXPECT_FALSE(panel_->pTempFilePathForICloudDriveSaving());
    }
    // The cloud drive is not a supported storage here, so the info load fails: the moved copy is still reported.
    ASSERT_TRUE(saved_);
    EXPECT_EQ(saved_->pName(), ns::String(u"Notes.txt"));
    // The bytes went from the provider through the temporary copy into the picked folder.
    EXPECT_EQ(read("Drive/Notes.txt"), "hello");
}

}  // namespace
}  // namespace browser_testing
