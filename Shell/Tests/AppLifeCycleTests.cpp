// The app delegate through a whole life: the launch order with its one-time
// data initialisation, the app lock's activation flag, the date stored on
// resigning active, and the upload of unsaved documents in one background
// task when the app leaves the foreground (with the task's expiry).
#include "Shell/Tests/RootSavingFixture.hpp"

#include "Editor/Store/VLNStoreModel.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Net/NetworkProbe.hpp"
#include "Platform/Testing/Net/LoopbackListener.hpp"
#include "Platform/UI/BackgroundTasks.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Root/VLNRootAccessoryServices.hpp"
#include "Shell/Services/VLNRecommendationController.hpp"
#include "Toolkit/Additions/NYXNotificationObserver.hpp"
#include "Toolkit/NYXReachability.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Lock/VLNLockActivation.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <regex>
#include <thread>

namespace {

namespace Defaults = NSUserDefaults_NYXAdditions;
using ns::testing::LoopbackListener;

// The internet watch's connection attempts while the app launches in these
// tests: real attempts, but only to loopback; any other host (the built-in
// public one) reads as unreachable without a packet sent. Attempts can be
// held back, to show that the launch does not wait for them.
class LoopbackProbes {
public:
    bool attempt(const std::string& host, int port) {
        {
            std::unique_lock lock(mutex_);
            targets_.emplace_back(host, port);
            // Bounded, so a launch that waited for the answer fails instead of hanging.
            if (!released_.wait_for(lock, std::chrono::seconds(10), [&] { return !held_; })) heldTooLong_ = true;
            if (offline_) return false;
        }
        return host == "127.0.0.1" && ns::hostAcceptsConnections(host, port, 2000);
    }
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    void setOffline(bool offline) {
        std::lock_guard lock(mutex_);
        offline_ = offline;
    }
    std::vector<NYXReachability::HostAndPort> targets() {
        std::lock_guard lock(mutex_);
        std::vector<NYXReachability::HostAndPort> out;
        for (const auto& [host, port] : targets_) out.push_back({host, port});
        return out;
    }
    bool heldTooLong() {
        std::lock_guard lock(mutex_);
        return heldTooLong_;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::vector<std::pair<std::string, int>> targets_;
    bool held_ = false;
    bool offline_ = false;
    bool heldTooLong_ = false;
};

class AppLifeCycleTest : public RootSavingTest {
protected:
    void SetUp() override {
        RootSavingTest::SetUp();
        delegate->pInstallCrashHandlers = false;
        ui::BackgroundTasks::shared().reset();
        log().clear();
        // Shared with the watch's queue, which may still run an attempt after the test.
        probes = std::make_shared<LoopbackProbes>();
        NYXReachability::getInstance().setConnectionTest([probes = probes](const std::string& host, int port) { return probes->attempt(host, port); });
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
    std::shared_ptr<LoopbackProbes> probes;

    static void useReachabilityHost(const std::string& hostAndPort) {
        ns::UserDefaults::standardUserDefaults()->setObject_forKey(ns::Id(ns::String(hostAndPort)), VLN_Settings_ReachabilityHost);
    }
    // A loopback port nothing listens on any more.
    static int closedPort() {
        LoopbackListener gone;
        return gone.port();
    }
};

TEST_F(AppLifeCycleTest, TheLaunchRunsItsStepsInOrderAndTheDataInitialisationOnlyOnce) {
    int prepared = 0;
    delegate->pHooks.prepareData = [&] { ++prepared; };
    ASSERT_TRUE(delegate->application_didFinishLaunchingWithOptions(app(), {}));
    const std::vector<std::string> expected = {
        "crashHandlers", "analytics", "initialiseRepositoryDirectory", "prepareData", "initializeNSUserDefaults",
        "initializeDockra", "initializeThemes", "initializeQuickActionController", "reachability", "lock", "dictionary", "share",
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

TEST_F(AppLifeCycleTest, TheLaunchStartsTheInternetWatchOnceOnTheSettingsHostAndPort) {
    LoopbackListener listener;
    useReachabilityHost("127.0.0.1:" + std::to_string(listener.port()));
    int changes = 0;
    NYXNotificationObserver observer;
    observer.observeNotificationName_withBlock(kReachabilityChangedNotification, [&](const ns::Notification&) { ++changes; });
    auto& reachability = NYXReachability::getInstance();
    EXPECT_FALSE(reachability.isRunning());

    ASSERT_TRUE(delegate->application_didFinishLaunchingWithOptions(app(), {}));
    ASSERT_TRUE(delegate->application_didFinishLaunchingWithOptions(app(), {}));  // a second launch in the same process
    ASSERT_TRUE(runUntil([&] { return changes == 1; }, 30));
    runUntil([] { return false; }, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(reachability.isRunning());
    EXPECT_TRUE(reachability.isInternetAvailable());
    // One watch, one probe, one connection that reached the listener.
    const std::vector<NYXReachability::HostAndPort> expected{{"127.0.0.1", listener.port()}};
    EXPECT_EQ(probes->targets(), expected);
    EXPECT_EQ(listener.acceptWaitingConnections(), 1);
    // The review prompt's check reads the same state.
    EXPECT_TRUE(VLNRecommendationController::getInstance()->currentInputs().internetAvailable);
}

TEST_F(AppLifeCycleTest, AClosedPortReadsAsUnreachableAndTheLaunchDoesNotWaitForTheAnswer) {
    const int port = closedPort();
    useReachabilityHost("127.0.0.1:" + std::to_string(port));
    int changes = 0;
    NYXNotificationObserver observer;
    observer.observeNotificationName_withBlock(kReachabilityChangedNotification, [&](const ns::Notification&) { ++changes; });
    auto& reachability = NYXReachability::getInstance();

    probes->hold();
    ASSERT_TRUE(delegate->application_didFinishLaunchingWithOptions(app(), {}));
    // Back from the launch with the probe still held: nothing is known, so the internet counts as unreachable.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(reachability.isInternetAvailable());
    EXPECT_FALSE(VLNRecommendationController::getInstance()->currentInputs().internetAvailable);
    probes->release();
    ASSERT_TRUE(runUntil([&] { return changes == 1; }, 30));
    EXPECT_FALSE(probes->heldTooLong());
    EXPECT_FALSE(reachability.isInternetAvailable());
    const std::vector<NYXReachability::HostAndPort> expected{{"127.0.0.1", port}};
    EXPECT_EQ(probes->targets(), expected);
    EXPECT_EQ(logged("Jemand hat das Internet kaputt gemacht!").size(), 1u);
}

TEST_F(AppLifeCycleTest, TheProbedHostComesFromTheOverrideTheSettingOrTheBuiltInDefault) {
    const NYXReachability::HostAndPort builtIn = NYXReachability::defaultHostAndPort();
    struct Case {
        const char* name;
        const char* setting;  // nullptr: none stored
        std::optional<NYXReachability::HostAndPort> override;
        NYXReachability::HostAndPort probed;
        bool logged;
    };
    const Case cases[] = {
        {"nothing chosen", nullptr, std::nullopt, builtIn, false},
        {"the setting", "127.0.0.1:8080", std::nullopt, {"127.0.0.1", 8080}, false},
        {"an IPv6 setting", "[::1]:81", std::nullopt, {"::1", 81}, false},
        {"a malformed setting", "localhost", std::nullopt, builtIn, true},
        {"the override before the setting", "127.0.0.1:8080", NYXReachability::HostAndPort{"10.0.0.1", 9}, {"10.0.0.1", 9}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log().clear();
        auto defaults = ns::UserDefaults::standardUserDefaults();
        if (c.setting)
            useReachabilityHost(c.setting);
        else
            defaults->removeObjectForKey(VLN_Settings_ReachabilityHost);
        delegate->setPReachabilityHostOverride(c.override);
        EXPECT_EQ(delegate->pReachabilityHostAndPort(), c.probed);
        EXPECT_EQ(logged("is no host:port").size(), c.logged ? 1u : 0u);
    }
}

TEST_F(AppLifeCycleTest, TheNetworkComingBackAfterTheLaunchRestartsTheUploadUnderWay) {
    LoopbackListener listener;
    useReachabilityHost("127.0.0.1:" + std::to_string(listener.port()));
    auto& reachability = NYXReachability::getInstance();
    int changes = 0;
    NYXNotificationObserver observer;
    observer.observeNotificationName_withBlock(kReachabilityChangedNotification, [&](const ns::Notification&) { ++changes; });
    probes->setOffline(true);
    ASSERT_TRUE(delegate->application_didFinishLaunchingWithOptions(app(), {}));
    ASSERT_TRUE(runUntil([&] { return changes == 1; }, 30));
    ASSERT_FALSE(reachability.isInternetAvailable());

    auto text = openText("away.txt", "old\n");
    ASSERT_TRUE(text);
    typeInto(text, "a");
    // The upload began while the network was away.
    remoteOf(text)->noteContentsChange();
    remoteOf(text)->uploadContentsAndAllowStorageOpening_WithCompletion(false, nullptr);
    auto file = remoteOf(text)->pRemoteFile();
    auto request = file->pUploadContentsRequest();
    ASSERT_TRUE(request);

    probes->setOffline(false);
    reachability.probe();  // as a change of the machine's network makes it
    ASSERT_TRUE(runUntil([&] { return changes == 2; }, 30));
    EXPECT_TRUE(reachability.isInternetAvailable());
    EXPECT_NE(file->pUploadContentsRequest(), request) << "the upload was not started again";
    settle();
    EXPECT_EQ(readFile("away.txt"), kBom + "old\na");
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

// Becoming active lets the storage library finish sign-ins that went out
// to another app; resigning closes the keyboard's open panel through the
// bar's registered services, once per resign.
class PanelClosingBar final : public VLNRootAccessoryServices {
public:
    void appGoesToBackground() override { ++closes; }
    int closes = 0;
};

TEST_F(AppLifeCycleTest, BecomingActiveReachesTheStorageLibraryAndResigningClosesTheBarsPanel) {
    delegate->application_didFinishLaunchingWithOptions(app(), {});
    auto bar = std::make_shared<PanelClosingBar>();
    VLNRootAccessoryServices::setShared(bar);
    int activations = 0;
    auto observer = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        DXDockraDidBecomeActiveNotification, ns::Id(), [&](const ns::Notification&) { ++activations; });
    delegate->applicationDidBecomeActive(app());
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(bar->closes, 0);
    delegate->applicationWillResignActive(app());
    EXPECT_EQ(bar->closes, 1);
    delegate->applicationDidBecomeActive(app());
    EXPECT_EQ(activations, 2);
    ns::NotificationCenter::defaultCenter().removeObserver(observer);
    VLNRootAccessoryServices::setShared(nullptr);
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
