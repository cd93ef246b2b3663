// Device questions asked by layout and feature decisions: hardware model
// tables, idiom, biometrics, system version comparisons.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

namespace UIDevice_NYXAdditions {

ns::String getHWMachineString();
bool hasBiometrics();
bool hasFaceID();
bool hasTouchID();
bool isFastDevice();
bool isLowRAMDevice();
bool isPadMini();
bool isPadPro();
bool isPadProBig();
bool isPhoneDevice();
bool isPadDevice();
bool isPhoneInterface();
bool isPadInterface();
bool isPhone6OrPlus();
bool isPhonePlus();

// Runs of digits compare as numbers: "10.10" comes after "10.9".
bool numericString_isEqualOrBiggerThan(const ns::String& a, const ns::String& b);
bool numericString_isSmallerThan(const ns::String& a, const ns::String& b);
bool isSystemVersionEqualOrNewerThan(const ns::String& version);
bool isSystemVersionLessThan(const ns::String& version);
bool isIOS9();
bool isIOS10();
bool isIOS10OrNewer();
bool isIOS1030OrNewer();
bool isIOS11OrNewer();
bool isIOS12OrNewer();
bool isIOS13OrNewer();
bool isIOS14OrNewer();

// The model tables for a given identifier (the answers above use the device's).
bool isFastDeviceWithIdentifier(const ns::String& identifier);
bool isLowRAMDeviceWithIdentifier(const ns::String& identifier);
bool isPadMiniWithIdentifier(const ns::String& identifier);
bool isPadProWithIdentifier(const ns::String& identifier);
bool isPadProBigWithIdentifier(const ns::String& identifier);

}  // namespace UIDevice_NYXAdditions
