// The device the app runs on, as a profile that tests and the host set:
// model identifier and name, interface idiom, system version, biometrics,
// interface style, keyboard languages and the screen in portrait. Ready-made
// profiles describe a phone and a tablet.
#pragma once

#include "Platform/Foundation/Values/String.hpp"
#include "Platform/UI/Geometry.hpp"

#include <vector>

namespace ui {

enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };
enum class UserInterfaceStyle { Unspecified = 0, Light = 1, Dark = 2 };
enum class BiometryType { None = 0, TouchID = 1, FaceID = 2 };

struct DeviceProfile {
    ns::String modelIdentifier;      // "hw.machine", e.g. "iPad8,5"
    ns::String model;                // "iPhone", "iPad", "iPod touch"
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    bool answersIdiom = true;        // false: the device does not tell its idiom
    ns::String systemName = u"iOS";
    ns::String systemVersion;        // "14.8"
    BiometryType biometryType = BiometryType::None;
    bool biometricsEnrolled = true;  // false: biometrics present but not usable
    UserInterfaceStyle interfaceStyle = UserInterfaceStyle::Light;
    std::vector<ns::String> keyboardLanguages;  // primary languages of the active keyboards, "en-US"
    Size portraitScreenSize;         // points
    double scale = 2.0;
    double statusBarHeight = 20;
    EdgeInsets portraitSafeArea;     // of a full-screen window in portrait

    // A 4.7-inch phone with Touch ID (375 x 667 points).
    static DeviceProfile phone();
    // A 12.9-inch tablet with Face ID (1024 x 1366 points).
    static DeviceProfile tablet();
};

class Device {
public:
    // The profile in use (the phone unless one was set).
    static const DeviceProfile& profile();
    // Sets the profile; the main screen and the windows follow it.
    static void setProfile(const DeviceProfile& profile);

    static ns::String model() { return profile().model; }
    static ns::String systemName() { return profile().systemName; }
    static ns::String systemVersion() { return profile().systemVersion; }
    static UserInterfaceIdiom userInterfaceIdiom() { return profile().idiom; }
};

}  // namespace ui
