// The fixture of the shell's tests: the UI fixture with a main bundle of a
// chosen version holding the shell's resources, the user's language, and
// fakes of the lock and system search that record what they were asked.
#pragma once

#include "Platform/UI/Testing/UITest.hpp"
#include "Shell/App/VLNShellServices.hpp"
#include "Shell/Root/VLNSettingsScreen.hpp"

#include <memory>
#include <string>
#include <vector>

namespace shell::testing {

struct FakeLock : VLNSettingsLockServices {
    bool isActivated() const override { return activated; }
    void activate_withSettingsController(bool flag, const std::shared_ptr<VLNSettingsController>&) override { activations.push_back(flag); }
    void enterPasscodeForSettings_with(const std::shared_ptr<ui::ViewController>& pane,
                                       const std::shared_ptr<ui::NavigationController>&) override {
        askedPane = pane;
    }
    bool activated = false;
    std::vector<bool> activations;
    std::shared_ptr<ui::ViewController> askedPane;
};

struct FakeSystemSearch : VLNSettingsSystemSearchServices {
    bool isAvailable() const override { return available; }
    void activationChanged() override { ++activationChanges; }
    void passcodeLockChanged(bool flag) override { passcodeChanges.push_back(flag); }
    bool available = true;
    int activationChanges = 0;
    std::vector<bool> passcodeChanges;
};

class ShellTest : public ui::testing::UITest {
protected:
    void SetUp() override;

    // Makes a main bundle with this short version and build (and the shell's
    // resources) the app's bundle; each version gets its own folder.
    void useBundleVersion(const std::string& shortVersion, const std::string& build);
    // The user's preferred languages ("de-DE").
    static void usePreferredLanguage(const char* language);
    // Registers the settings as a start does, then makes the settings screen into `screen`.
    void openSettingsScreen();
    // Installs a font catalogue with or without the dyslexia font.
    static void useExtendedFontInstalled(bool installed);

    std::shared_ptr<FakeLock> lock = std::make_shared<FakeLock>();
    std::shared_ptr<FakeSystemSearch> systemSearch = std::make_shared<FakeSystemSearch>();
    VLNSettingsScreen::Presentation screen;
};

}  // namespace shell::testing
