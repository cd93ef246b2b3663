// The app delegate through a whole life: the launch order with its one-time
// data initialisation, the app lock's activation flag, the date stored on
// resigning active, and the upload of unsaved documents in one background
// task when the app leaves the foreground (with the task's expiry).
#include "Shell/Tests/RootSavingFixture.hpp"

#include "Editor/Store/VLNStoreModel.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/UI/BackgroundTasks.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Lock/VLNLockActivation.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"

#include <algorithm>
#include <filesystem>
#include <regex>

namespace {

namespace Defaults = NSUserDefaults_NYXAdditions;

class AppLifeCycleTest : public RootSavingTest {
protected:
    void SetUp() override {
        RootSavingTest::SetUp();
        delegate->pInstallCrashHandlers = false;
        ui::BackgroundTasks::shared().reset();
        log().clear();
    }
    void TearDown() override {
        ui::BackgroundTasks::shared().reset();
        RootSavingTest::TearDown();
    }
    static ui::Application& app() { return ui::Application::sharedApplication(); }
    // The captured log lines that hold this text.
    std::vector<std::string> logged(const std::string& text) {
        std::vector<std::string> found;
        for (const auto& line : log().lines())
            if (line.find(text) != std::string::npos) found.push_back(line);
        return found;
    }
    // Three text pages bound to files, each with an unsaved change, the second
    // file changed on its storage meanwhile; then the app leaves the
    // foreground. The upload task it began.
    ui::BackgroundTaskIdentifier leaveWithThreeDirtyPagesOneChangedRemotely() {
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            texts.push_back(openText(name, "old\n"));
            if (!texts.back()) return ui::cInvalidBackgroundTask;
        }
        // Marked as a change does, without leaving any page's editing (which would upload at once).
        for (const auto& text : texts) remoteOf(text)->noteContentsChange();
        const std::filesystem::path changed = std::string(documents("b.txt").UTF8String());
        std::filesystem::last_write_time(changed, std::filesystem::last_write_time(changed) + std::chrono::hours(1));
        // Stored statuses younger than this are trusted without asking the storage.
        advance(6.0);
        log().clear();
        delegate->applicationDidEnterBackground(app());
        return delegate->pBackgroundTaskWaiting();
    }
    std::vector<VLNTextDocumentViewControllerPtr> texts;
};

TEST_F(AppLifeCycleTest, TheLaunchRunsItsStepsInOrderAndTheDataInitialisationOnlyOnce) {
    int prepared = 0;
    delegate->pHooks.prepareData = [&] { ++prepared; };
    ASSERT_TRUE(delegate->application_didFinishLaunchingWithOptions(app(), {}));
    const std::vector<std::string> expected = {
        "crashHandlers", "analytics", "initialiseRepositoryDirectory", "prepareData", "initializeNSUserDefaults",
        "initializeDockra", "initializeThemes", "initializeQuickActionController", "lock", "dictionary", "share",
        "extensions", "finishLaunching", "quickActions"};
    EXPECT_EQ(delegate->pLaunchSteps(), expected);
    EXPECT_TRUE(delegate->pDataInitialized());
    EXPECT_TRUE(ns::FileManager::defaultManager().fileExistsAtPath(documents("Repository")));
    EXPECT_EQ(delegate->pBackgroundTaskWaiting(), ui::cInvalidBackgroundTask);
    EXPECT_TRUE(delegate->pExtensionController);
    EXPECT_TRUE(delegate->pQuickActionController());

    // A shortcut item that launched the app asks for the data again: nothing runs twice.
    const ui::ApplicationShortcutItem item{u"org.velmora.pindle.asi.unknown", u"?", std::nullopt, u""};
    delegate->application_performActionForShortcutItem_completionHandler(app(), item, [](bool) {});
    delegate->initializeDataIfNeeded();
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(delegate->pLaunchSteps(), expected);
}

TEST_F(AppLifeCycleTest, AShortcutBeforeTheLaunchInitialisesTheDataAndTheLaunchDoesNotRepeatIt) {
    int prepared = 0;
    delegate->pHooks.prepareData = [&] { ++prepared; };
    const ui::ApplicationShortcutItem item{u"org.velmora.pindle.asi.unknown", u"?", std::nullopt, u""};
    delegate->application_performActionForShortcutItem_completionHandler(app(), item, [](bool) {});
    EXPECT_TRUE(delegate->pDataInitialized());
    delegate->application_didFinishLaunchingWithOptions(app(), {});
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(std::count(delegate->pLaunchSteps().begin(), delegate->pLaunchSteps().end(), "initializeDockra"), 1);
}

// Each activation reaches the lock once: launch and the foreground consult it,
// resigning and the background clear the flag, and becoming active consults
// it only after an activation without a trip to the background.
TEST_F(AppLifeCycleTest, TheLockscreenFlagFollowsTheActivationEvents) {
    auto& flags = VLNLockActivation::shared();
    delegate->application_didFinishLaunchingWithOptions(app(), {});
    EXPECT_TRUE(flags.pLockscreenHandled());
    struct Step {
        const char* event;
        std::function<void()> run;
        bool handledAfter;
    };
    const Step steps[] = {
        {"becomes active after the launch", [&] { delegate->applicationDidBecomeActive(app()); }, true},
        {"a system sheet: resign", [&] { delegate->applicationWillResignActive(app()); }, false},
        {"and active again, consulting the lock", [&] { delegate->applicationDidBecomeActive(app()); }, true},
        {"resign before leaving", [&] { delegate->applicationWillResignActive(app()); }, false},
        {"background", [&] { delegate->applicationDidEnterBackground(app()); }, false},
        {"foreground consults the lock", [&] { delegate->applicationWillEnterForeground(app()); }, true},
        {"so becoming active does not again", [&] { delegate->applicationDidBecomeActive(app()); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.event);
        step.run();
        EXPECT_EQ(flags.pLockscreenHandled(), step.handledAfter);
    }
}

// The auto-lock period is measured from a date stored as text: written in the
// POSIX form whatever the user's calendar and digits, and a damaged value
// reads as no date at all.
TEST_F(AppLifeCycleTest, TheResignDateIsStoredInThePosixFormAndADamagedOneIsIgnored) {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    for (const char* locale : {"th_TH@calendar=buddhist", "ar_EG", "fa_IR@calendar=persian", "en_US_POSIX"}) {
        SCOPED_TRACE(locale);
        setLocaleAndTimeZone(locale, "UTC");
        delegate->applicationWillResignActive(app());
        const auto stored = defaults->stringForKey(cVLN_Settings_ResignedActivity);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(std::regex_match(stored->UTF8String(), std::regex(R"(20\d\d-\d\d-\d\d \d\d:\d\d:\d\d)"))) << stored->UTF8String();
        const auto read = Defaults::dateForKey(*defaults, cVLN_Settings_ResignedActivity);
        ASSERT_TRUE(read);
        EXPECT_LT(std::abs(read->timeIntervalSinceNow()), 1.0);
    }
    const ns::Id damaged[] = {ns::Id(ns::String(u"garbage")), ns::Id(ns::String(u"")), ns::Id(ns::String(u"2563-13-45 99:99:99")),
                              ns::Id(ns::String(u"2020-03-01 10:15:30 and more")), ns::Id(ns::Integer(1583057730)), ns::Id(true)};
    for (const auto& value : damaged) {
        SCOPED_TRACE(value.description().UTF8String());
        defaults->setObject_forKey(value, cVLN_Settings_ResignedActivity);
        EXPECT_FALSE(Defaults::dateForKey(*defaults, cVLN_Settings_ResignedActivity));
        // The lock reads it when the app comes back; a damaged date must not stop it.
        delegate->applicationDidEnterBackground(app());
        delegate->applicationWillEnterForeground(app());
        EXPECT_TRUE(VLNLockActivation::shared().pLockscreenHandled());
    }
}

TEST_F(AppLifeCycleTest, LeavingWithNothingUnsavedStartsNoTaskAndLogsNothing) {
    auto clean = openText("clean.txt", "x\n");
    log().clear();
    delegate->applicationDidEnterBackground(app());
    settle();
    EXPECT_EQ(ui::BackgroundTasks::shared().runningCount(), 0u);
    EXPECT_EQ(delegate->pBackgroundTaskWaiting(), ui::cInvalidBackgroundTask);
    EXPECT_TRUE(logged("Background task").empty());
}

TEST_F(AppLifeCycleTest, ThreeDirtyDocumentsUploadInOneTaskAndAFileChangedRemotelyWaitsForTheForeground) {
    const auto task = leaveWithThreeDirtyPagesOneChangedRemotely();
    ASSERT_NE(task, ui::cInvalidBackgroundTask);
    EXPECT_TRUE(ui::BackgroundTasks::shared().isRunning(task));
    EXPECT_TRUE(ui::BackgroundTasks::shared().nameOf(task).hasSuffix(u".waiting"));
    EXPECT_EQ(delegate->pendingUploadCount(), 3u);
    settle();
    await([&] { return delegate->pendingUploadCount() == 0; });

    EXPECT_EQ(logged("Background task started").size(), 1u);
    EXPECT_EQ(logged("Unable to upload document contents - remote document status = VLNRemoteDocumentStatusModified").size(), 1u);
    EXPECT_EQ(logged("Background task completed").size(), 1u);
    EXPECT_TRUE(logged("waiting was too long").empty());
    EXPECT_FALSE(ui::BackgroundTasks::shared().isRunning(task));
    EXPECT_EQ(delegate->pBackgroundTaskWaiting(), ui::cInvalidBackgroundTask);
    EXPECT_FALSE(remoteOf(texts[0])->pDirty());
    EXPECT_TRUE(remoteOf(texts[1])->pDirty());  // left for the foreground's conflict handling
    EXPECT_FALSE(remoteOf(texts[2])->pDirty());
    // An upload writes the page's text as the app saves it (with the byte-order mark).
    EXPECT_EQ(readFile("a.txt"), kBom + "old\n");
    EXPECT_EQ(readFile("b.txt"), "old\n");
    EXPECT_EQ(readFile("c.txt"), kBom + "old\n");
}

TEST_F(AppLifeCycleTest, AnExpiredTaskCancelsTheTransfersAndLateAnswersNeitherLogNorEndItAgain) {
    const auto task = leaveWithThreeDirtyPagesOneChangedRemotely();
    ASSERT_NE(task, ui::cInvalidBackgroundTask);
    ui::BackgroundTasks::shared().expireAll();
    EXPECT_EQ(delegate->pendingUploadCount(), 0u);
    EXPECT_EQ(delegate->pBackgroundTaskWaiting(), ui::cInvalidBackgroundTask);
    EXPECT_FALSE(ui::BackgroundTasks::shared().isRunning(task));
    settle();
    advance(2.0);
    settle();
    EXPECT_EQ(logged("Background task finished - waiting was too long!").size(), 1u);
    EXPECT_TRUE(logged("Background task completed").empty());
    EXPECT_TRUE(logged("Unable to upload").empty());
    // A new task is not ended by a late answer of the old one.
    const auto next = ui::BackgroundTasks::shared().beginBackgroundTaskWithName_expirationHandler(u"other", [] {});
    settle();
    EXPECT_TRUE(ui::BackgroundTasks::shared().isRunning(next));
    for (const auto& text : texts) EXPECT_TRUE(remoteOf(text)->pDirty());
}

}  // namespace
