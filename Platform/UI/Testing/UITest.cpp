/*
 * Builds a new key window for a test once the phone profile is set; teardown drops the window
 * before the base teardown and then puts the phone profile back, undoing any useProfile call.
 */
#include "Platform/UI/Testing/UITest.hpp"

#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"

namespace ui::testing {

void UITest::SetUp() {
    ns::testing::PlatformTest::SetUp();
    Device::setProfile(DeviceProfile::phone());
    window_ = std::make_shared<Window>();
    window_->makeKeyAndVisible();
}

void UITest::TearDown() {
    window_.reset();
    ns::testing::PlatformTest::TearDown();
    Device::setProfile(DeviceProfile::phone());
}

void UITest::showRoot(const std::shared_ptr<ViewController>& controller) { window_->setRootViewController(controller); }

void UITest::useProfile(const DeviceProfile& profile) { Device::setProfile(profile); }

}  // namespace ui::testing
