// The fixture of UI tests: everything of ns::testing::PlatformTest, plus the
// phone profile in portrait, a fresh application and a key window, and the
// driver. Switch devices with useProfile(ui::DeviceProfile::tablet()).
//
// Example:
//   class AlertTests : public ui::testing::UITest {};
//   TEST_F(AlertTests, TapsTheSecondButton) {
//       showRoot(std::make_shared<MyController>());
//       … driver().tapAlertButton(1); advanceBy(0.35); …
//   }
#pragma once

#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Driver.hpp"

#include <memory>

namespace ui {
class ViewController;
class Window;
}  // namespace ui

namespace ui::testing {

class UITest : public ns::testing::PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

    Window& window() { return *window_; }
    std::shared_ptr<Window> windowPtr() { return window_; }
    Driver& driver() { return driver_; }
    // Makes the controller the window's root; it appears at once.
    void showRoot(const std::shared_ptr<ViewController>& controller);
    void useProfile(const DeviceProfile& profile);

private:
    std::shared_ptr<Window> window_;
    Driver driver_;
};

}  // namespace ui::testing
