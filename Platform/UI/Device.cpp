/*
 * Holds one process-wide device profile behind a mutex and builds the two ready-made ones. Setting
 * a profile replaces the stored value first and then tells the main screen, which can therefore
 * already read the new one.
 */
#include "Platform/UI/Device.hpp"

#include "Platform/UI/Screen.hpp"

#include <mutex>

namespace ui {

namespace {
std::mutex profileMutex;
DeviceProfile& current() {
    static DeviceProfile profile = DeviceProfile::phone();
    return profile;
}
}  // namespace

DeviceProfile DeviceProfile::phone() {
    DeviceProfile p;
    p.modelIdentifier = u"iPhone10,4";
    p.model = u"iPhone";
    p.idiom = UserInterfaceIdiom::Phone;
    p.systemVersion = u"14.8";
    p.biometryType = BiometryType::TouchID;
    p.keyboardLanguages = {u"en-US"};
    p.portraitScreenSize = {375, 667};
    p.scale = 2.0;
    p.statusBarHeight = 20;
    p.portraitSafeArea = {20, 0, 0, 0};
    return p;
}

DeviceProfile DeviceProfile::tablet() {
    DeviceProfile p;
    p.modelIdentifier = u"iPad8,5";
    p.model = u"iPad";
    p.idiom = UserInterfaceIdiom::Pad;
    p.systemVersion = u"14.8";
    p.biometryType = BiometryType::FaceID;
    p.keyboardLanguages = {u"en-US", u"de-DE"};
    p.portraitScreenSize = {1024, 1366};
    p.scale = 2.0;
    p.statusBarHeight = 24;
    p.portraitSafeArea = {24, 0, 20, 0};
    return p;
}

const DeviceProfile& Device::profile() {
    std::lock_guard lock(profileMutex);
    return current();
}

void Device::setProfile(const DeviceProfile& profile) {
    {
        // The lock ends with this block, before the screen is told: the mutex is not recursive, so
        // a call to profile() from there on this thread would otherwise deadlock.
        std::lock_guard lock(profileMutex);
        current() = profile;
    }
    Screen::mainScreen().deviceProfileDidChange();
}

}  // namespace ui
