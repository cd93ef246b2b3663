/*
 * Checks free helper functions for version comparison, model identifiers, device and screen state,
 * view frames, view traversal, focus and app folders. The plain tests walk tables of inputs. The
 * fixture tests install a device profile with useProfile and then call helpers that take no
 * profile, so the answers depend on which profile was installed last and the order of statements
 * matters. Until a test installs its own, the starting profile answers as a 375 x 667 phone with
 * Touch ID and a safe area.
 */
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/TextField.hpp"
#include "Platform/UI/Window.hpp"
#include "Toolkit/Additions/NSBundle+NYXAdditions.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

#include <gtest/gtest.h>

namespace {

ui::Rect rect(double x, double y, double w, double h) { return ui::Rect{{x, y}, {w, h}}; }

using namespace UIDevice_NYXAdditions;
using namespace UIScreen_NYXAdditions;
using namespace UIView_NYXAdditions;

// Components compare as numbers from left to right: 10.10 beats 10.9 because 10 > 9, although a
// text comparison would order them the other way. When one version merely continues the other, the
// longer one is bigger, so 13.0 is smaller than 13.0.1.
TEST(NumericVersionTests, DigitRunsCompareAsNumbers) {
    struct Case { const char* a; const char* b; bool equalOrBigger; };
    const Case cases[] = {
        {"10.10", "10.9", true}, {"10.9", "10.10", false}, {"10.3", "9.1", true}, {"14.8", "14.8", true},
        {"13.0", "13.0.1", false}, {"12.4.1", "12.4", true}, {"9", "10", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(numericString_isEqualOrBiggerThan(c.a, c.b), c.equalOrBigger);
        // The two functions must stay exact opposites: 14.8 against 14.8 gives true above and
        // false here.
        EXPECT_EQ(numericString_isSmallerThan(c.a, c.b), !c.equalOrBigger);
    }
}

TEST(ModelTableTests, SpeedMemoryAndTabletKinds) {
    struct Case { const char* id; bool fast; bool lowRAM; bool mini; bool pro; bool proBig; };
    // Neighbouring identifiers sit on both sides of a boundary, so both numbers count: iPad11,2 is
    // a mini and iPad11,3 is not, iPad8,9 is pro and iPad8,11 is also big. A big pro row sets both
    // pro flags.
    const Case cases[] = {
        {"iPhone10,1", true, false, false, false, false}, {"iPhone9,4", false, false, false, false, false},
        {"iPhone7,2", false, true, false, false, false},  {"iPad7,1", true, false, false, true, true},
        {"iPad5,1", false, false, true, false, false},    {"x86_64", true, false, false, false, false},
        {"iPad8,9", true, false, false, true, false},     {"iPad8,11", true, false, false, true, true},
        {"iPad6,11", false, false, false, false, false},  {"iPad11,2", true, false, true, false, false},
        {"iPad11,3", true, false, false, false, false},   {"iPod9,1", true, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(isFastDeviceWithIdentifier(c.id), c.fast);
        EXPECT_EQ(isLowRAMDeviceWithIdentifier(c.id), c.lowRAM);
        EXPECT_EQ(isPadMiniWithIdentifier(c.id), c.mini);
        EXPECT_EQ(isPadProWithIdentifier(c.id), c.pro);
        EXPECT_EQ(isPadProBigWithIdentifier(c.id), c.proBig);
    }
}

class DeviceScreenTests : public ui::testing::UITest {};

TEST_F(DeviceScreenTests, VersionShortcutsFollowTheProfile) {
    // The first flag matches one major version, the other three are lower bounds. Version 10.10
    // sets ios10 and ios1030, while 13.7 has left the first and still passes the second.
    struct Case { const char* version; bool ios10; bool ios1030; bool ios13; bool ios14; };
    const Case cases[] = {{"10.2", true, false, false, false}, {"10.10", true, true, false, false},
                          {"13.7", false, true, true, false}, {"14.8", false, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto profile = ui::DeviceProfile::phone();
        profile.systemVersion = c.version;
        useProfile(profile);
        EXPECT_EQ(isIOS10(), c.ios10);
        EXPECT_EQ(isIOS1030OrNewer(), c.ios1030);
        EXPECT_EQ(isIOS13OrNewer(), c.ios13);
        EXPECT_EQ(isIOS14OrNewer(), c.ios14);
    }
}

TEST_F(DeviceScreenTests, PhoneWidthsCountOnlyOnAPhoneInterface) {
    EXPECT_TRUE(isPhoneDevice());
    EXPECT_TRUE(isPhoneInterface());
    EXPECT_TRUE(isPhone6OrPlus());
    EXPECT_FALSE(isPhonePlus());
    auto tablet = ui::DeviceProfile::tablet();
    // With the phone's size on a tablet, width alone would make isPhone6OrPlus true; the interface
    // check has to turn it false.
    tablet.portraitScreenSize = {375, 667};
    useProfile(tablet);
    EXPECT_TRUE(isPadInterface());
    EXPECT_FALSE(isPhone6OrPlus());
    EXPECT_FALSE(isPhonePlus());
    // A device that gives no idiom is treated as a phone interface, even though this profile began
    // as a tablet.
    tablet.answersIdiom = false;
    useProfile(tablet);
    EXPECT_TRUE(isPhoneInterface());
    EXPECT_FALSE(isPadInterface());
}

TEST_F(DeviceScreenTests, BiometricsFollowTheProfileAndLogFailures) {
    EXPECT_TRUE(hasTouchID());
    EXPECT_FALSE(hasFaceID());
    useProfile(ui::DeviceProfile::tablet());
    EXPECT_TRUE(hasFaceID());
    // Successful queries write nothing, so the single line counted below belongs to the profile
    // without biometrics.
    EXPECT_TRUE(log().lines().empty());
    auto none = ui::DeviceProfile::phone();
    none.biometryType = ui::BiometryType::None;
    useProfile(none);
    EXPECT_FALSE(hasBiometrics());
    ASSERT_EQ(log().lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the error text open.
    EXPECT_EQ(log().lines()[0].rfind("UIDevice.hasBiometrics error: ", 0), 0u);
}

TEST_F(DeviceScreenTests, PortraitSizesSwapInLandscape) {
    ui::Screen::mainScreen().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_FALSE(isPortraitOrientation());
    auto rotated = rotatedScreenSize(true);
    EXPECT_EQ(rotated.width, 667);
    // The rotated size follows the orientation and is 667 wide here; this helper swaps it back to
    // 375 x 667.
    auto portrait = devicePortraitScreenSize(true);
    EXPECT_EQ(portrait.width, 375);
    EXPECT_EQ(portrait.height, 667);
    // Upside down counts as portrait too, so nothing may be swapped: a swap would give 667.
    ui::Screen::mainScreen().setOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
    EXPECT_TRUE(isPortraitOrientation());
    EXPECT_EQ(devicePortraitScreenSize(true).width, 375);
}

TEST_F(DeviceScreenTests, SafeAreaAndDarkModeComeFromTheWindow) {
    EXPECT_TRUE(hasSafeArea());
    auto flat = ui::DeviceProfile::phone();
    flat.portraitSafeArea = {0, 0, 0, 0};
    useProfile(flat);
    EXPECT_FALSE(hasSafeArea());

    auto dark = ui::DeviceProfile::phone();
    dark.interfaceStyle = ui::UserInterfaceStyle::Dark;
    useProfile(dark);
    window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Light);
    EXPECT_TRUE(isDarkModeOnViewController(nullptr));  // the system's style, not the override
    // Asking must leave no trace: a helper that changes the override to read the system's style
    // has to put it back.
    EXPECT_EQ(window().overrideUserInterfaceStyle(), ui::UserInterfaceStyle::Light);
    // The profile stays dark and only the version drops, so the false below shows that the version
    // is checked before the style counts.
    dark.systemVersion = u"11.4";
    useProfile(dark);
    EXPECT_FALSE(isDarkModeOnViewController(nullptr));
}

TEST_F(DeviceScreenTests, FrameHelpersChangeOneComponent) {
    auto view = ui::View::viewWithFrame(rect(10, 20, 30, 40));
    setPWidth(*view, 55);
    EXPECT_EQ(view->frame(), rect(10, 20, 55, 40));
    setPX(*view, 1);
    setPHeight(*view, 2);
    EXPECT_EQ(view->frame(), rect(1, 20, 55, 2));
    EXPECT_EQ(frameTransform(*view, rect(0, 0, 0, 0)), rect(1, 20, 55, 2));
    // The rectangle is added component by component: (1, 20, 55, 2) plus (1, -5, 10, 3) gives (2,
    // 15, 65, 5). Negative values move or shrink.
    EXPECT_EQ(frameTransform(*view, rect(1, -5, 10, 3)), rect(2, 15, 65, 5));
    EXPECT_FALSE(pHasWindowWidth(*view));
    setPWidth(*view, pWidth(window()));
    EXPECT_TRUE(pHasWindowWidth(*view));
}

TEST_F(DeviceScreenTests, TraversalIsDepthFirstParentFirst) {
    auto root = ui::View::viewWithFrame(rect(0, 0, 100, 100));
    auto a = ui::View::viewWithFrame(rect(0, 0, 10, 10));
    auto a1 = ui::View::viewWithFrame(rect(0, 0, 1, 1));
    auto b = ui::View::viewWithFrame(rect(5, 5, 10, 10));
    root->addSubview(a);
    a->addSubview(a1);
    root->addSubview(b);
    a->setTag(1);
    a1->setTag(2);
    b->setTag(3);
    std::vector<ns::Integer> order;
    ui::ViewPtr completed;
    callBlockRecursively_completion(root, [&](const ui::ViewPtr& v) { order.push_back(v->tag()); },
                                    [&](const ui::ViewPtr& v) { completed = v; });
    // The root keeps tag 0. The child a1 (2) comes before the sibling b (3); a breadth-first walk
    // would give 0, 1, 3, 2.
    EXPECT_EQ(order, (std::vector<ns::Integer>{0, 1, 2, 3}));
    // The completion ends with the view the walk began at, not with b, the last one visited.
    EXPECT_EQ(completed, root);

    a1->setTag(3);  // not a direct subview: left alone
    frameTransformSubviews_withTag(*root, rect(1, 1, 0, 0), 3);
    EXPECT_EQ(b->frame(), rect(6, 6, 10, 10));
    EXPECT_EQ(a1->frame(), rect(0, 0, 1, 1));
}

TEST_F(DeviceScreenTests, FirstResponderIsFoundAndForgotten) {
    EXPECT_EQ(UIResponder_NYXAdditions::currentFirstResponder(), nullptr);
    auto field = std::make_shared<ui::TextField>(rect(0, 0, 100, 30));
    window().addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(UIResponder_NYXAdditions::currentFirstResponder(), field);
    field->resignFirstResponder();
    // The field is still in the window and still alive, so a helper that merely remembered the
    // last responder would fail here.
    EXPECT_EQ(UIResponder_NYXAdditions::currentFirstResponder(), nullptr);
}

TEST_F(DeviceScreenTests, NamesAndFolders) {
    EXPECT_EQ(NSBundle_NYXAdditions::getAppName(), ns::String(u"Velmora Pindle"));
    EXPECT_EQ(NSBundle_NYXAdditions::getAppShortcut(), ns::String(u"VLN"));
    EXPECT_EQ(NSBundle_NYXAdditions::getDocumentsDirectoryPath(), ns::String(sandboxHome().c_str()).stringByAppendingString(u"/Documents"));
    EXPECT_EQ(NSBundle_NYXAdditions::getLibraryDirectoryPath(), ns::String(sandboxHome().c_str()).stringByAppendingString(u"/Library"));
}

}  // namespace
