/*
 * Runs batches of copies and moves through DXFileController, answers its dialogs by button index
 * and checks the files, notifications, ending and selection that result. Local batches work on
 * real files, while Box batches leave requests in the scripted storage that wait until a test
 * completes them. The start helpers select the files, hand the controller the target's children
 * and run until idle, so a dialog or an ending is there when they return. Files, selection and
 * recorded endings outlast a batch, so a test with several rounds puts back what it compares
 * before the next start.
 */
#include "Platform/Testing/TestData.hpp"
#include "Dockra/UI/DXFileController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXLibraryItems.hpp"
#include "Dockra/Core/DXNotifications.hpp"
#include "Dockra/Core/Testing/ScriptedStorage.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/NotificationRecorder.hpp"
#include "Toolkit/Testing/AlertRecorder.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using ns::Id;
using ns::String;

namespace {

// An alert as the user reads it, in plain strings for readable failures.
struct Shown {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

// Button indices of the dialogs: cancel first, then the others in order.
constexpr ns::Integer kCancel = 0;
// These fit the clash dialog with all four buttons. Where Keep Both is missing, Skip moves up to
// index 2.
constexpr ns::Integer kOverwrite = 1, kKeepBoth = 2, kSkip = 3;
// The same numbers mean other choices in the error dialog: 1 is Retry here but Overwrite in a
// clash.
constexpr ns::Integer kRetry = 1, kSkipAfterError = 2, kErrorDetails = 3;

const std::vector<std::string> kConflictButtons{"Cancel", "Overwrite", "Keep Both", "Skip"};

class DXFileControllerTest : public dockra::testing::ScriptedStorageFixture<alerts_testing::AlertFixture> {
protected:
    void SetUp() override {
        ScriptedStorageFixture::SetUp();
        // The library's own English texts, so that the dialogs read as the user sees them.
        ns::Bundle::setMainBundlePath(String(TEST_DATA_DIR + "/LocalizedBundle"));
        for (const char* folder : {"Notes", "Target", "Other"}) {
            ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(documents(folder), true, nullptr);
        }
        // Source and target share a name but not their content, so reading the target tells which
        // file won.
        write("Notes/Report.txt", "new");
        write("Target/Report.txt", "old");
        // Only these two names are recorded, so the number of entries is the number of files a
        // batch has announced.
        posted_ = std::make_unique<ns::testing::NotificationRecorder>(
            std::vector<String>{DXDidCopyFileNotification, DXDidMoveFileNotification});
    }

    // The names are sorted, and expected lists must be in that order too: "Report 1.txt" comes
    // before "Report.txt" because a blank sorts before a dot. The folder must exist, since the
    // result is used without a check.
    static std::vector<String> namesIn(const char* folder) {
        auto names = *ns::FileManager::defaultManager().contentsOfDirectoryAtPath_error(documents(folder), nullptr);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Describes an item without asking any storage, so the file need not exist; the tests of
    // failing copies and moves rely on that. The name is the last part of the path:
    // "Notes/Report.txt" gives "Report.txt".
    template <class T> static std::shared_ptr<T> item(const DXStorageType& type, const String& path) {
        auto made = std::make_shared<T>();
        made->setPStorageType(type);
        made->setPName(path.lastPathComponent());
        made->setPPath(path);
        made->setPHumanRedablePath(String("/").stringByAppendingString(path));
        return made;
    }
    static DXFilePtr localFile(const char* path) { return item<DXFile>(DXStorageTypeLocal, path); }
    static DXFolderPtr localFolder(const char* path) { return item<DXFolder>(DXStorageTypeLocal, path); }

    // What the folder holds, listed by the local storage as the browser lists it.
    ns::Array listed(const DXFolderPtr& folder) {
        // The inner optional tells "no answer yet" from an empty folder. It is shared with the
        // block, so an answer that comes after the wait has ended still has a place to go.
        auto children = std::make_shared<std::optional<ns::Array>>();
        folder->listChildrenWithSuccessBlock_andFailureBlock([children](const ns::Array& items) { *children = items; },
                                                             [](const ns::ErrorPtr& error) { ADD_FAILURE() << error->description().UTF8String(); });
        // A failure is reported but leaves the optional empty, so the wait then runs to its limit
        // and an empty list is returned.
        runUntil([&] { return children->has_value(); }, 5.0);
        return children->value_or(ns::Array{});
    }

    // Selects the files, as the browser does before a batch, and starts it.
    void start(const std::vector<DXFilePtr>& files, const DXFolderPtr& folder, const ns::Array& children, DXFileOperationType type) {
        // The selection is part of the result: a finished file is taken out of it, while a skipped
        // or failed one stays.
        for (const auto& file : files) DXDockra::sharedKit()->selectFile(file);
        // Clashes are looked for among the children passed in, before any request is made, so
        // scripted cases can lay out a folder by hand.
        controller_ = std::make_shared<DXFileController>(files, folder, children, type);
        // Set before the start, so that an ending reported during it is not lost.
        controller_->setDidFinishCallback([this](DXFileControllerEnding ending) { endings_.push_back(ending); });
        controller_->startProcessing();
        runUntilIdle();
    }
    void startLocal(const std::vector<DXFilePtr>& files, const char* folder, DXFileOperationType type) {
        // The real folder is listed just before the batch, so the controller starts from what is
        // on disk now.
        auto target = localFolder(folder);
        start(files, target, listed(target), type);
    }

    // Gives nothing when no alert is up, which lets a test tell a missing dialog from one with
    // empty texts.
    std::optional<Shown> shown() {
        auto top = driver().topAlert();
        if (!top) return std::nullopt;
        Shown out{top->title.value_or("").UTF8String(), top->message.value_or("").UTF8String(), {}};
        // If the alert is not a NYXAlertView the loop does not run and the button list stays
        // empty.
        auto view = std::dynamic_pointer_cast<NYXAlertView>(top->alert);
        for (ns::Integer i = 0; view && i < view->numberOfButtons(); ++i) out.buttons.push_back(view->buttonTitleAtIndex(i)->UTF8String());
        return out;
    }
    void tap(ns::Integer index) {
        // A failed assertion leaves only this helper, so the calling test goes on with its next
        // line.
        ASSERT_TRUE(tapAlertButtonAndSettle(index));
        runUntilIdle();
    }
    std::vector<std::string> selectedNames() {
        std::vector<std::string> names;
        // The entries are full paths such as "Notes/Report.txt", in the order of the selection.
        for (const auto& file : DXDockra::sharedKit()->pSelectedFiles()) names.push_back(file->pPath()->UTF8String());
        return names;
    }

    // Kept in the fixture because a batch waiting for a dialog or a request goes on after start()
    // has returned. The next start() replaces it.
    std::shared_ptr<DXFileController> controller_;
    // Gets one entry for each call of the finish callback, so comparing the whole list also
    // catches a batch that ends twice.
    std::vector<DXFileControllerEnding> endings_;
    std::unique_ptr<ns::testing::NotificationRecorder> posted_;
};

TEST_F(DXFileControllerTest, ANameClashAsksAndFollowsTheChoice) {
    struct Case {
        const char* name;
        ns::Integer button;
        std::vector<String> targetAfter;
        std::string reportAfter;
        std::string keptCopy;
        DXFileControllerEnding ending;
        std::vector<std::string> selectedAfter;
    };
    // Skip and cancel both leave the target as it was and the source selected, and with a single
    // file they differ only in the ending. "<missing>" is what read() gives for a file that is not
    // there.
    const Case cases[] = {
        {"overwrite", kOverwrite, {"Report.txt"}, "new", "<missing>", DXFileControllerEnding::Completed, {}},
        {"keep both", kKeepBoth, {"Report 1.txt", "Report.txt"}, "old", "new", DXFileControllerEnding::Completed, {}},
        {"skip", kSkip, {"Report.txt"}, "old", "<missing>", DXFileControllerEnding::Completed, {"Notes/Report.txt"}},
        {"cancel", kCancel, {"Report.txt"}, "old", "<missing>", DXFileControllerEnding::Cancelled, {"Notes/Report.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The overwrite round leaves "new" in this file, so the old content is written again
        // before each round.
        write("Target/Report.txt", "old");
        // Without this the numbered copy of the keep both round would still be there in the skip
        // round. No error is asked for, since often there is nothing to remove.
        ns::FileManager::defaultManager().removeItemAtPath_error(documents("Target/Report 1.txt"), nullptr);
        DXDockra::sharedKit()->unselectAllFiles();
        endings_.clear();

        startLocal({localFile("Notes/Report.txt")}, "Target", DXFileOperationTypeCopy);
        auto dialog = shown();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title, "File Already Exists");
        EXPECT_EQ(dialog->message, "A file named \u201cReport.txt\u201d already exists in this folder.");
        EXPECT_EQ(dialog->buttons, kConflictButtons);
        tap(c.button);

        EXPECT_FALSE(driver().topAlert());
        EXPECT_EQ(namesIn("Target"), c.targetAfter);
        EXPECT_EQ(read("Target/Report.txt"), c.reportAfter);
        EXPECT_EQ(read("Target/Report 1.txt"), c.keptCopy);
        // It is a copy, so the source must be intact whichever button was tapped.
        EXPECT_EQ(read("Notes/Report.txt"), "new");
        EXPECT_EQ(endings_, std::vector<DXFileControllerEnding>{c.ending});
        EXPECT_EQ(selectedNames(), c.selectedAfter);
    }
}

TEST_F(DXFileControllerTest, CopyingIntoItsOwnFolderMeetsTheFileItself) {
    struct Case {
        const char* name;
        ns::Integer button;
        std::vector<String> notesAfter;
        size_t notifications;
    };
    // Overwriting a file with itself does no work and is not announced, hence 0. Keep both really
    // adds a file and is announced once.
    const Case cases[] = {
        {"overwrite changes nothing", kOverwrite, {"Report.txt"}, 0},
        {"keep both makes a numbered copy", kKeepBoth, {"Report 1.txt", "Report.txt"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ns::FileManager::defaultManager().removeItemAtPath_error(documents("Notes/Report 1.txt"), nullptr);
        posted_->clear();
        startLocal({localFile("Notes/Report.txt")}, "Notes", DXFileOperationTypeCopy);
        ASSERT_TRUE(shown());
        EXPECT_EQ(shown()->buttons, kConflictButtons);
        tap(c.button);
        EXPECT_EQ(namesIn("Notes"), c.notesAfter);
        // The existing file is also the source here, so its content is checked and not just its
        // name.
        EXPECT_EQ(read("Notes/Report.txt"), "new");
        EXPECT_EQ(posted_->notifications().size(), c.notifications);
    }
}

TEST_F(DXFileControllerTest, MovingAFileOntoItselfIsSkippedSilently) {
    // A copy to the same place asks, but a move has nothing to do there. It is passed over without
    // a question, and the batch still ends as Completed.
    startLocal({localFile("Notes/Report.txt")}, "Notes", DXFileOperationTypeMove);
    EXPECT_FALSE(driver().topAlert());
    EXPECT_EQ(endings_, std::vector<DXFileControllerEnding>{DXFileControllerEnding::Completed});
    EXPECT_EQ(namesIn("Notes"), std::vector<String>{"Report.txt"});
    EXPECT_TRUE(posted_->empty());
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"Notes/Report.txt"});  // not processed, so still selected
}

TEST_F(DXFileControllerTest, OverwritingTwiceInOneBatchLeavesOneFileAndNoBackup) {
    // A third content makes it possible to see that the second overwrite had the last word.
    write("Other/Report.txt", "other");
    startLocal({localFile("Notes/Report.txt"), localFile("Other/Report.txt")}, "Target", DXFileOperationTypeCopy);
    ASSERT_TRUE(shown());
    tap(kOverwrite);
    // The second meets the first one's result, not the file it replaced.
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->title, "File Already Exists");
    tap(kOverwrite);
    EXPECT_EQ(namesIn("Target"), std::vector<String>{"Report.txt"});
    EXPECT_EQ(read("Target/Report.txt"), "other");
    // The controller keeps its own list of the target's children in step with the disk: two
    // overwrites must leave one entry, not two.
    ASSERT_EQ(controller_->pFolderChildren().size(), 1u);
    EXPECT_EQ(controller_->pFolderChildren()[0].objectAs<DXFile>()->pName(), String("Report.txt"));
}

TEST_F(DXFileControllerTest, TwoFilesOfTheSameNameIntoAnEmptyFolderAskForTheSecond) {
    write("Other/Report.txt", "other");
    auto empty = localFolder("Empty");
    // The item above is only a description, so the folder itself must be made before listed() asks
    // the storage for it.
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(documents("Empty"), true, nullptr);
    start({localFile("Notes/Report.txt"), localFile("Other/Report.txt")}, empty, listed(empty), DXFileOperationTypeCopy);
    auto dialog = shown();
    ASSERT_TRUE(dialog) << "the first copy is no clash, the second meets it";
    EXPECT_EQ(dialog->message, "A file named \u201cReport.txt\u201d already exists in this folder.");
    tap(kOverwrite);
    EXPECT_EQ(namesIn("Empty"), std::vector<String>{"Report.txt"});
    EXPECT_EQ(read("Empty/Report.txt"), "other");
    // Both copies are announced, the first made without a question and the second after Overwrite,
    // although only one file remains.
    EXPECT_EQ(posted_->notifications().size(), 2u);
    EXPECT_TRUE(selectedNames().empty());
}

TEST_F(DXFileControllerTest, TheClashTestFollowsTheStoragesCaseRule) {
    struct Case {
        const char* name;
        DXStorageType type;
        bool asks;
    };
    const Case cases[] = {
        {"case ignored on Dropbox", DXStorageTypeDropbox, true},
        {"case counts elsewhere", DXStorageTypeBox, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The requests are counted per round, so those of the round before are dropped.
        scripted_->requests.clear();
        auto folder = item<DXFolder>(c.type, "/Work");
        // The source and the existing file differ only in the case of the letter N, so the answer
        // depends on the storage's rule alone.
        start({item<DXFile>(c.type, "/Home/notes.txt")}, folder, ns::Array{Id(item<DXFile>(c.type, "/Work/Notes.txt"))},
              DXFileOperationTypeCopy);
        auto alert = shown();
        ASSERT_TRUE(alert);
        // An alert is up either way: where no clash is seen the copy has already started, and its
        // busy alert is shown.
        EXPECT_EQ(alert->title, c.asks ? "File Already Exists" : "Copying File");
        // The question comes before any work, so Dropbox has received no request yet while Box has
        // its copy.
        EXPECT_EQ(scripted_->requests.size(), c.asks ? 0u : 1u);
        // Button 0 is Cancel in the dialog and in the busy alert, so one tap answers whichever is
        // up.
        tap(kCancel);
    }
}

TEST_F(DXFileControllerTest, AFolderOfTheSameNameIsNoClash) {
    auto folder = folderOf(DXStorageTypeBox, "9");
    // The child has the file's name but is a folder, and only files count as clashes.
    start({boxFile("Report.txt")}, folder, ns::Array{Id(item<DXFolder>(DXStorageTypeBox, "Report.txt"))}, DXFileOperationTypeCopy);
    ASSERT_EQ(scripted_->requests.size(), 1u);
    EXPECT_EQ(scripted_->requests[0]->call.operation, String("copy"));  // no backup move, no dialog
    auto busy = shown();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->title, "Copying File");
    EXPECT_EQ(busy->message, "Report.txt");
    EXPECT_EQ(busy->buttons, std::vector<std::string>{"Cancel"});
    // The busy alert stays up until the request is answered; the answer carries the new file and
    // ends the batch.
    scripted_->requests[0]->complete(Id(boxFile("Report.txt")), nullptr);
    runUntilIdle();
    EXPECT_FALSE(driver().topAlert());
    EXPECT_EQ(endings_, std::vector<DXFileControllerEnding>{DXFileControllerEnding::Completed});
}

TEST_F(DXFileControllerTest, OneDriveOffersNoKeepBothAndCannotOverwrite) {
    auto folder = item<DXFolder>(DXStorageTypeOneDrive, "/Work");
    start({item<DXFile>(DXStorageTypeOneDrive, "/Home/Report.txt")}, folder,
          ns::Array{Id(item<DXFile>(DXStorageTypeOneDrive, "/Work/Report.txt"))}, DXFileOperationTypeCopy);
    ASSERT_TRUE(shown());
    // Skip has index 2 here, so kSkip does not fit this dialog.
    EXPECT_EQ(shown()->buttons, (std::vector<std::string>{"Cancel", "Overwrite", "Skip"}));
    tap(1);  // Overwrite: the retired storage cannot set the existing file aside
    auto error = shown();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->title, "Error");
    EXPECT_EQ(error->message, "Could not copy \u201cReport.txt\u201d: this storage cannot copy files.");
    tap(kSkipAfterError);
    // Skipping a failed file still ends the batch as Completed.
    EXPECT_EQ(endings_, std::vector<DXFileControllerEnding>{DXFileControllerEnding::Completed});
}

TEST_F(DXFileControllerTest, AFailedFileCanBeRetriedAfterReadingTheError) {
    // Notes/Late.txt has not been written yet, so the first attempt is bound to fail.
    startLocal({localFile("Notes/Late.txt")}, "Target", DXFileOperationTypeMove);
    auto dialog = shown();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title, "Error");
    EXPECT_EQ(dialog->message, "Could not move \u201cLate.txt\u201d.");
    EXPECT_EQ(dialog->buttons, (std::vector<std::string>{"Cancel", "Retry", "Skip", "Error Details"}));

    // Reading the details is no decision, so the batch waits and shows the same choice again once
    // they are closed.
    tap(kErrorDetails);
    auto details = shown();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->title, "Error Details");
    // The text comes from the underlying error, so only its presence is checked.
    EXPECT_FALSE(details->message.empty());
    tap(0);
    ASSERT_TRUE(shown()) << "after the details the choice comes back";
    EXPECT_EQ(shown()->title, "Error");

    // The source appears only now, which is what lets the retry succeed.
    write("Notes/Late.txt", "late");
    tap(kRetry);
    EXPECT_FALSE(driver().topAlert());
    EXPECT_EQ(read("Target/Late.txt"), "late");
    EXPECT_EQ(namesIn("Notes"), std::vector<String>{"Report.txt"});
    EXPECT_EQ(endings_, std::vector<DXFileControllerEnding>{DXFileControllerEnding::Completed});
    // A file that succeeds on a retry counts as done like any other, so it leaves the selection.
    EXPECT_TRUE(selectedNames().empty());
}

TEST_F(DXFileControllerTest, SkipAfterAnErrorGoesOnAndCancelKeepsTheRestSelected) {
    struct Case {
        const char* name;
        ns::Integer button;
        std::vector<String> targetAfter;
        std::vector<std::string> selectedAfter;
        DXFileControllerEnding ending;
    };
    // Missing.txt comes first and fails. Skip goes on to Fresh.txt, which is copied and
    // unselected; cancel stops at once, so the target stays empty and both files stay selected.
    const Case cases[] = {
        {"skip", kSkipAfterError, {"Fresh.txt"}, {"Notes/Missing.txt"}, DXFileControllerEnding::Completed},
        {"cancel", kCancel, {}, {"Notes/Missing.txt", "Notes/Fresh.txt"}, DXFileControllerEnding::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the whole folder also clears the Report.txt from SetUp(), without which the
        // empty list expected after cancel would be wrong.
        ns::FileManager::defaultManager().removeItemAtPath_error(documents("Target"), nullptr);
        ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(documents("Target"), true, nullptr);
        write("Notes/Fresh.txt", "fresh");
        // The skip round leaves Missing.txt selected, so the selection is emptied before each
        // round.
        DXDockra::sharedKit()->unselectAllFiles();
        endings_.clear();
        startLocal({localFile("Notes/Missing.txt"), localFile("Notes/Fresh.txt")}, "Target", DXFileOperationTypeCopy);
        ASSERT_TRUE(shown());
        EXPECT_EQ(shown()->title, "Error");
        tap(c.button);
        EXPECT_FALSE(driver().topAlert());
        EXPECT_EQ(namesIn("Target"), c.targetAfter);
        EXPECT_EQ(selectedNames(), c.selectedAfter);
        EXPECT_EQ(endings_, std::vector<DXFileControllerEnding>{c.ending});
    }
}

TEST_F(DXFileControllerTest, EveryDoneFileIsAnnouncedAndUnselected) {
    struct Case {
        const char* name;
        DXFileOperationType type;
        String notification, oldKey, newKey, folderKey;
        std::vector<String> notesAfter;
    };
    // Copy and move have their own notification name and user info keys, so each row brings its
    // full set.
    const Case cases[] = {
        {"copy", DXFileOperationTypeCopy, DXDidCopyFileNotification, DXDidCopyFileNotificationKeyOldFile,
         DXDidCopyFileNotificationKeyNewFile, DXDidCopyFileNotificationKeyFolder, {"A.txt", "B.txt", "Report.txt"}},
        {"move", DXFileOperationTypeMove, DXDidMoveFileNotification, DXDidMoveFileNotificationKeyOldFile,
         DXDidMoveFileNotificationKeyNewFile, DXDidMoveFileNotificationKeyFolder, {"Report.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("Notes/A.txt", "a");
        write("Notes/B.txt", "b");
        // The copies of the first round would clash with the move of the second and bring up a
        // dialog.
        for (const char* name : {"Other/A.txt", "Other/B.txt"}) ns::FileManager::defaultManager().removeItemAtPath_error(documents(name), nullptr);
        posted_->clear();
        auto a = localFile("Notes/A.txt");
        // The source is made a recent item, so that it can be seen below whether the entry follows
        // the file.
        DXDockra::sharedKit()->addRecentItem(a);
        auto target = localFolder("Other");
        start({a, localFile("Notes/B.txt")}, target, listed(target), c.type);

        EXPECT_FALSE(driver().topAlert());
        EXPECT_EQ(namesIn("Notes"), c.notesAfter);
        EXPECT_EQ(namesIn("Other"), (std::vector<String>{"A.txt", "B.txt"}));
        ASSERT_EQ(posted_->notifications().size(), 2u);
        const ns::Notification& first = posted_->notifications()[0];
        EXPECT_EQ(first.name(), c.notification);
        EXPECT_EQ(first.object().object(), controller_);
        // Compared by identity: the old file is the very item passed in, while the new one is
        // checked by its path in the target folder.
        EXPECT_EQ(first.userInfo().objectForKey(c.oldKey).object(), a);
        EXPECT_EQ(first.userInfo().objectForKey(c.newKey).objectAs<DXFile>()->pPath(), String("Other/A.txt"));
        EXPECT_EQ(first.userInfo().objectForKey(c.folderKey).object(), target);
        EXPECT_TRUE(selectedNames().empty());
        // A move re-points the library's recent entry; a copy leaves it on the original.
        auto recents = DXDockra::sharedKit()->fetchRecentItems();
        ASSERT_FALSE(recents.empty());
        EXPECT_EQ(recents[0]->pItem().objectAs<DXFile>()->pPath(),
                  String(c.type == DXFileOperationTypeMove ? "Other/A.txt" : "Notes/A.txt"));
    }
}

TEST_F(DXFileControllerTest, CancellingTheBusyAlertEndsTheBatchButAnnouncesAFinishedCopy) {
    struct Case {
        const char* name;
        bool copied;  // the cancelled copy had finished and answers with its file
        std::vector<std::string> selectedAfter;
    };
    // A copy that finished takes a.txt out of the selection although the batch was cancelled; one
    // that stopped leaves both files selected.
    const Case cases[] = {{"it had finished", true, {"b.txt"}}, {"it stopped", false, {"a.txt", "b.txt"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_->requests.clear();
        endings_.clear();
        posted_ = std::make_unique<ns::testing::NotificationRecorder>(
            std::vector<String>{DXDidCopyFileNotification, DXDidMoveFileNotification});
        const auto selected = DXDockra::sharedKit()->pSelectedFiles();  // a copy: unselecting changes the list
        for (const auto& file : selected) DXDockra::sharedKit()->unselectFile(file);
        auto folder = folderOf(DXStorageTypeBox, "9");
        // With no children there is no clash, so the copy of a.txt starts at once and b.txt waits
        // its turn.
        start({boxFile("a.txt"), boxFile("b.txt")}, folder, {}, DXFileOperationTypeCopy);
        ASSERT_EQ(scripted_->requests.size(), 1u);
        ASSERT_TRUE(shown());
        EXPECT_EQ(shown()->title, "Copying File");
        tap(0);
        // The tap only asks the running request to stop, once; the request is still open and may
        // answer either way.
        EXPECT_EQ(scripted_->requests[0]->cancels, 1);
        EXPECT_TRUE(endings_.empty());  // over once the operation has answered
        if (c.copied) scripted_->requests[0]->complete(Id(boxFile("a.txt")), nullptr);
        else scripted_->requests[0]->complete({}, ns::Error::errorWithDomain_code_message("Service", 1, "stopped"));
        runUntilIdle();
        EXPECT_EQ(scripted_->requests.size(), 1u);  // the next file never starts
        EXPECT_EQ(posted_->names().size(), c.copied ? 1u : 0u);
        EXPECT_EQ(selectedNames(), c.selectedAfter);
        EXPECT_EQ(endings_, std::vector<DXFileControllerEnding>{DXFileControllerEnding::Cancelled});
        EXPECT_FALSE(driver().topAlert());  // no error dialog for the cancelled file
    }
}

TEST_F(DXFileControllerTest, AnEmptyListDoesNothing) {
    // There is nothing to do, but the callback still runs once, so a caller waiting for the ending
    // is not left hanging.
    startLocal({}, "Target", DXFileOperationTypeMove);
    EXPECT_FALSE(driver().topAlert());
    EXPECT_TRUE(posted_->empty());
    EXPECT_EQ(endings_, std::vector<DXFileControllerEnding>{DXFileControllerEnding::Completed});
}

TEST_F(DXFileControllerTest, UniqueNamesCountUpPastTakenNames) {
    struct Case {
        const char* name;
        DXStorageType type;
        const char* file;
        const char* suffix;
        std::vector<const char*> taken;
        const char* expected;
    };
    // The suffix and number go between name and extension, and the count starts at 1 even if no
    // name is taken. With 1 and 2 taken the result is "Report 3.txt". A note has no extension, so
    // ".2024" stays in the name and the number comes last. On Dropbox "report 1.TXT" also blocks
    // "Report 1.txt", which gives 2.
    const Case cases[] = {
        {"kept copy", DXStorageTypeLocal, "Report.txt", " ", {}, "Report 1.txt"},
        {"past taken names", DXStorageTypeLocal, "Report.txt", " ", {"Report 1.txt", "Report 2.txt"}, "Report 3.txt"},
        {"backup", DXStorageTypeLocal, "Report.txt", "--backup-", {"Report--backup-1.txt"}, "Report--backup-2.txt"},
        {"no extension", DXStorageTypeLocal, "README", " ", {}, "README 1"},
        {"a note keeps its dots", DXStorageTypeEvernote, "Minutes.2024", " ", {}, "Minutes.2024 1"},
        {"case ignored on Dropbox", DXStorageTypeDropbox, "Report.txt", " ", {"report 1.TXT"}, "Report 2.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ns::Array children;
        for (const char* name : c.taken) children.push_back(Id(item<DXFile>(c.type, name)));
        // The controller gets no files and is never started, as the name is worked out from the
        // children and the storage type alone.
        DXFileController controller({}, item<DXFolder>(c.type, "F"), children, DXFileOperationTypeCopy);
        EXPECT_EQ(controller.uniqueNameForFileName_withSuffix(c.file, c.suffix), String(c.expected));
    }
}

// The count stops at its bound: past it the UUID name is used instead of
// searching on towards the largest integer.
TEST_F(DXFileControllerTest, UniqueNamesFallBackToAUUIDPastTheBound) {
    ns::Array children;
    // The limit itself is included, so every numbered name the search may try is taken.
    for (ns::Integer n = 1; n <= DXFileController::cDXFileControllerNumberedNameLimit; ++n) {
        children.push_back(Id(item<DXFile>(DXStorageTypeLocal, ("Report " + std::to_string(n) + ".txt").c_str())));
    }
    DXFileController controller({}, item<DXFolder>(DXStorageTypeLocal, "F"), children, DXFileOperationTypeCopy);
    const String unique = controller.uniqueNameForFileName_withSuffix("Report.txt", " ");
    EXPECT_TRUE(unique.hasPrefix("Report ")) << unique.UTF8String();
    EXPECT_TRUE(unique.hasSuffix(".txt"));
    // "Report .txt" has 11 characters, so the whole name must have 47. The UUID differs from run
    // to run, which is why only the ends and the length are checked.
    EXPECT_EQ(unique.length(), String("Report .txt").length() + 36);  // the UUID's 36 characters
}

}  // namespace
