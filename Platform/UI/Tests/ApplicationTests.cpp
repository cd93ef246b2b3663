/*
 * Checks how application events, device profiles and rotation reach the delegate, notification
 * observers and controllers. Calls on the application only queue their events, so the life-cycle
 * test makes its requests first and reads the trace after turning the run loop; profile changes
 * and rotation take effect within the call. The delegate, the controller and the notification
 * block append to one shared vector of strings, which makes the order among them a single
 * comparison.
 */
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Delegate : public ui::ApplicationDelegate {
public:
    // Points at the test's own vector, so it must be set before an event can arrive, and the
    // vector must live as long as events are delivered.
    std::vector<std::string>* trace;
    bool application_didFinishLaunchingWithOptions(ui::Application&, const ns::Dictionary&) override {
        trace->push_back("didFinishLaunching");
        return true;
    }
    void applicationDidBecomeActive(ui::Application&) override { trace->push_back("didBecomeActive"); }
    void applicationWillResignActive(ui::Application&) override { trace->push_back("willResignActive"); }
    void applicationDidEnterBackground(ui::Application&) override { trace->push_back("didEnterBackground"); }
    void applicationWillEnterForeground(ui::Application&) override { trace->push_back("willEnterForeground"); }
    bool application_openURL_options(ui::Application&, const ns::URLPtr& url, const ns::Dictionary&) override {
        trace->push_back("openURL " + url->absoluteString().UTF8String());
        return true;
    }
    void applicationDidReceiveMemoryWarning(ui::Application&) override { trace->push_back("memoryWarning"); }
};

class Screenful : public ui::ViewController {
public:
    std::vector<std::string>* trace;
    void viewWillTransitionToSize(const ui::Size& size) override {
        // Width and height are cut to whole numbers, so a landscape phone reads "size 667x375".
        trace->push_back("size " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
    }
    // Compares the previous traits with the current ones and names only what differs. A changed
    // height class gives "traits vertical " with its trailing space, a changed style gives "traits
    // style".
    void traitCollectionDidChange(const ui::TraitCollection& previous) override {
        auto now = traitCollection();
        trace->push_back(std::string("traits ") + (previous.verticalSizeClass != now.verticalSizeClass ? "vertical " : "") +
                         (previous.userInterfaceStyle != now.userInterfaceStyle ? "style" : ""));
    }
    void didReceiveMemoryWarning() override { trace->push_back("controller memoryWarning"); }
};

class ApplicationTest : public ui::testing::UITest {};

TEST_F(ApplicationTest, LifeCycleEventsArriveThroughTheRunLoopOnePerTurn) {
    std::vector<std::string> trace;
    auto delegate = std::make_shared<Delegate>();
    delegate->trace = &trace;
    auto& app = ui::Application::sharedApplication();
    app.setDelegate(delegate);
    // Without a name or an object the block hears notifications of other origins too, so the
    // prefix keeps only those of the application in the trace.
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        std::nullopt, nullptr, [&](const ns::Notification& n) {
            if (n.name().hasPrefix(u"UIApplication")) trace.push_back(n.name().UTF8String());
        });
    auto screen = std::make_shared<Screenful>();
    screen->trace = &trace;
    showRoot(screen);

    app.launchWithOptions();
    EXPECT_TRUE(trace.empty()) << "nothing happens inside the caller";
    // One turn delivers the launch call and its notification together. Becoming active is a
    // separate event that needs the further turns below.
    runLoop().runOnce();
    EXPECT_EQ(trace, (std::vector<std::string>{"didFinishLaunching", "UIApplicationDidFinishLaunchingNotification"}));
    runUntilIdle();
    EXPECT_EQ(app.applicationState(), ui::ApplicationState::Active);

    // Drops the activation entries, so the next comparison starts at the move to the background.
    trace.clear();
    // All four requests are made before the loop turns and are delivered in call order. Going to
    // the background yields two events, resigning active and then entering it; coming back yields
    // two more, so the URL lands between the pairs.
    app.enterBackground();
    app.openURL(ns::URL::URLWithString(u"velmora://open?file=a.txt"));
    app.enterForeground();
    app.receiveMemoryWarning();
    runUntilIdle();
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "willResignActive", "UIApplicationWillResignActiveNotification", "didEnterBackground",
                         "UIApplicationDidEnterBackgroundNotification", "openURL velmora://open?file=a.txt",
                         "willEnterForeground", "UIApplicationWillEnterForegroundNotification", "didBecomeActive",
                         "UIApplicationDidBecomeActiveNotification", "memoryWarning",
                         "UIApplicationDidReceiveMemoryWarningNotification", "controller memoryWarning"}));
}

TEST_F(ApplicationTest, DeviceProfilesAnswerAsSet) {
    struct Case {
        const char* name;
        ui::DeviceProfile profile;
        ui::UserInterfaceIdiom idiom;
        ui::BiometryType biometry;
        ui::Rect bounds;
        // The bounds less a strip at the top: on the phone 667 - 20 = 647 from y 20, on the tablet
        // 1366 - 24 = 1342 from y 24.
        ui::Rect applicationFrame;
        ui::UserInterfaceSizeClass horizontal;
    };
    // Starts from the phone and changes only model, system version and biometry, so its expected
    // geometry equals the phone's.
    auto custom = ui::DeviceProfile::phone();
    custom.modelIdentifier = u"iPhone7,2";
    custom.systemVersion = u"12.4";
    custom.biometryType = ui::BiometryType::None;
    const Case cases[] = {
        {"phone", ui::DeviceProfile::phone(), ui::UserInterfaceIdiom::Phone, ui::BiometryType::TouchID,
         ui::MakeRect(0, 0, 375, 667), ui::MakeRect(0, 20, 375, 647), ui::UserInterfaceSizeClass::Compact},
        {"tablet", ui::DeviceProfile::tablet(), ui::UserInterfaceIdiom::Pad, ui::BiometryType::FaceID,
         ui::MakeRect(0, 0, 1024, 1366), ui::MakeRect(0, 24, 1024, 1342), ui::UserInterfaceSizeClass::Regular},
        {"older phone", custom, ui::UserInterfaceIdiom::Phone, ui::BiometryType::None, ui::MakeRect(0, 0, 375, 667),
         ui::MakeRect(0, 20, 375, 647), ui::UserInterfaceSizeClass::Compact},
    };
    for (const auto& c : cases) {
        // The cases share the same assertions, so the name tells which one failed.
        SCOPED_TRACE(c.name);
        // The window made in SetUp stays in place, so the checks below show an existing window
        // being resized and not a new one being built.
        useProfile(c.profile);
        EXPECT_EQ(ui::Device::profile().modelIdentifier, c.profile.modelIdentifier);
        EXPECT_EQ(ui::Device::systemVersion(), c.profile.systemVersion);
        EXPECT_EQ(ui::Device::userInterfaceIdiom(), c.idiom);
        EXPECT_EQ(ui::Device::profile().biometryType, c.biometry);
        EXPECT_EQ(ui::Screen::mainScreen().bounds(), c.bounds);
        EXPECT_EQ(ui::Screen::mainScreen().applicationFrame(), c.applicationFrame);
        EXPECT_EQ(window().frame(), c.bounds) << "the window follows the device";
        EXPECT_EQ(window().traitCollection().horizontalSizeClass, c.horizontal);
    }
}

TEST_F(ApplicationTest, RotationResizesTheWindowAndTellsControllersSizeThenTraits) {
    std::vector<std::string> trace;
    auto screen = std::make_shared<Screenful>();
    screen->trace = &trace;
    showRoot(screen);
    int orientationNotes = 0;
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        ui::UIDeviceOrientationDidChangeNotification, nullptr, [&](const ns::Notification&) { ++orientationNotes; });

    // Turns the 375x667 phone on its side, and everything below is visible without turning the run
    // loop. The size arrives before the traits, and of the two traits compared only the height
    // class differs.
    driver().rotate(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(window().frame(), ui::MakeRect(0, 0, 667, 375));
    EXPECT_EQ(screen->view()->frame(), ui::MakeRect(0, 0, 667, 375));
    EXPECT_TRUE(ui::Screen::mainScreen().statusBarFrame().isEmpty()) << "phones hide the status bar in landscape";
    EXPECT_EQ(trace, (std::vector<std::string>{"size 667x375", "traits vertical "}));
    EXPECT_EQ(orientationNotes, 1);

    trace.clear();
    // The style is overridden on the window and inherited by its controller. No size changes, so a
    // single traits entry follows.
    window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Dark);
    EXPECT_EQ(screen->traitCollection().userInterfaceStyle, ui::UserInterfaceStyle::Dark);
    EXPECT_EQ(trace, std::vector<std::string>{"traits style"});
}

}  // namespace
