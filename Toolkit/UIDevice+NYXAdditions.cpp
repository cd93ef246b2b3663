// Device model tables, biometrics and version comparisons from the device profile.
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Device.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

#include <string>

namespace UIDevice_NYXAdditions {

namespace {

// -1, 0, 1 with digit runs compared by value (leading zeros ignored).
int numericCompare(const ns::String& a, const ns::String& b) {
    // The two strings are walked with separate indices, because digit runs of different length
    // move i and j by different amounts.
    std::string x = a.UTF8String(), y = b.UTF8String();
    std::size_t i = 0, j = 0;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < x.size() && j < y.size()) {
        if (isDigit(x[i]) && isDigit(y[j])) {
            // Both runs are read to their end before anything is compared, so "10.10" against
            // "10.9" comes down to 10 against 9.
            std::size_t si = i, sj = j;
            while (i < x.size() && isDigit(x[i])) ++i;
            while (j < y.size() && isDigit(y[j])) ++j;
            std::string dx = x.substr(si, i - si), dy = y.substr(sj, j - sj);
            // For a run of zeros find_first_not_of gives npos, which the min turns into the run's
            // length; "0" and "00" both become empty and compare equal.
            dx.erase(0, std::min(dx.find_first_not_of('0'), dx.size()));
            dy.erase(0, std::min(dy.find_first_not_of('0'), dy.size()));
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // order as text. Nothing is converted to an integer, so a long run cannot overflow.
            if (dx.size() != dy.size()) return dx.size() < dy.size() ? -1 : 1;
            if (int c = dx.compare(dy)) return c < 0 ? -1 : 1;
            continue;
        }
        if (x[i] != y[j]) return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // Everything up to here was equal, so the string with characters left comes later: "10.0" is
    // bigger than "10".
    if (i < x.size()) return 1;
    if (j < y.size()) return -1;
    return 0;
}

// What evaluating device-owner authentication with biometrics answers.
bool canEvaluateBiometrics(const char* caller) {
    const auto& profile = ui::Device::profile();
    const char* failure = nullptr;
    ns::Integer code = 0;
    // The missing sensor is tested first, so a device without one reports that rather than the
    // missing enrolment.
    if (profile.biometryType == ui::BiometryType::None) {
        failure = "Biometry is not available on this device.";
        code = -6;
    } else if (!profile.biometricsEnrolled) {
        failure = "No identities are enrolled.";
        code = -7;
    }
    if (!failure) return true;
    // The caller gets only false; the reason and the code go to the log, under the name passed in.
    ns::Log(u"%@ error: %@ (%@)", ns::String(caller), ns::String(failure),
            ns::stringWithFormat(u"%ld", static_cast<long>(code)));
    return false;
}

// Bounds for one family, in the dotted form in which family() returns the rest of an identifier.
struct FamilyThreshold {
    const char16_t* prefix;
    // The lowest rest that counts as fast, itself included.
    const char16_t* fast;
    // Rests below this one count as low on RAM; the value itself does not.
    const char16_t* lowRAM;
};
const FamilyThreshold cFamilies[] = {
    {u"iPad", u"7.1", u"5.0"},
    {u"iPhone", u"10.1", u"8.0"},
    {u"iPod", u"9.1", u"8.0"},
};

// The family's thresholds and the identifier's rest ("10.3" of "iPhone10,3"); nil for other families.
const FamilyThreshold* family(const ns::String& identifier, ns::String& rest) {
    // The thresholds are written with a point, so the comma has to go first: numericCompare()
    // would otherwise settle "10,3" against "10.1" at the separator and never reach the 3.
    ns::String dotted = identifier.stringByReplacingOccurrencesOfString_withString(u",", u".");
    for (const auto& entry : cFamilies) {
        ns::String prefix(entry.prefix);
        if (dotted.hasPrefix(prefix)) {
            // Written only on a match, so callers test the returned entry before they use the
            // rest.
            rest = dotted.substringFromIndex(prefix.length());
            return &entry;
        }
    }
    return nullptr;
}

// The kinds overlap: each number padModel() accepts as ProBig it accepts as Pro too.
enum class PadKind { Mini, Pro, ProBig };

bool padModel(const ns::String& identifier, PadKind kind) {
    if (identifier.length() < 6) return false;
    auto comma = identifier.rangeOfString(u",");
    if (comma.isNotFound()) return false;
    // The prefix keeps its comma so that the number before it matches whole. "iPad11,2" gives the
    // prefix "iPad11," and n = 2, which is a Mini.
    ns::String prefix = identifier.substringToIndex(comma.location + 1);
    long n = std::atol(identifier.substringFromIndex(comma.location + 1).UTF8String().c_str());
    auto in = [n](std::initializer_list<long> values) {
        for (long v : values) if (v == n) return true;
        return false;
    };
    if (prefix == u"iPad2,") return kind == PadKind::Mini && n >= 5;
    if (prefix == u"iPad4,") return kind == PadKind::Mini && n >= 4;
    if (prefix == u"iPad5,") return kind == PadKind::Mini && n < 3;
    if (prefix == u"iPad11,") return kind == PadKind::Mini && n < 3;
    // For "iPad6,8" Pro holds because 8 <= 10, and ProBig because 8 is listed. Mini lands in the
    // second branch and gets false.
    if (prefix == u"iPad6,") return kind == PadKind::Pro ? n <= 10 : kind == PadKind::ProBig && in({7, 8});
    if (prefix == u"iPad7,") return kind == PadKind::Pro ? n < 5 : kind == PadKind::ProBig && in({1, 2});
    if (prefix == u"iPad8,") {
        return kind == PadKind::Pro ? n >= 1 && n <= 12 : kind == PadKind::ProBig && in({5, 6, 7, 8, 11, 12});
    }
    return false;
}

}  // namespace

ns::String getHWMachineString() { return ui::Device::profile().modelIdentifier; }

bool hasBiometrics() { return canEvaluateBiometrics("UIDevice.hasBiometrics"); }
bool hasFaceID() {
    // The evaluation runs first, so a Face ID device with nobody enrolled answers false and logs
    // the reason under this method's name.
    return canEvaluateBiometrics("UIDevice.hasFaceID") && ui::Device::profile().biometryType == ui::BiometryType::FaceID;
}
bool hasTouchID() {
    return canEvaluateBiometrics("UIDevice.hasTouchID") &&
           ui::Device::profile().biometryType == ui::BiometryType::TouchID;
}

bool isFastDeviceWithIdentifier(const ns::String& identifier) {
    ns::String rest;
    const auto* entry = family(identifier, rest);
    // An identifier of no listed family counts as fast. "iPhone10,3" leaves 10.3, which is not
    // below 10.1, so it is fast; "iPhone9,4" leaves 9.4 and is not.
    return !entry || numericString_isEqualOrBiggerThan(rest, entry->fast);
}
bool isLowRAMDeviceWithIdentifier(const ns::String& identifier) {
    ns::String rest;
    const auto* entry = family(identifier, rest);
    // An unlisted family is not low on RAM. "iPad4,4" leaves 4.4, below 5.0, and is.
    return entry && numericString_isSmallerThan(rest, entry->lowRAM);
}
bool isPadMiniWithIdentifier(const ns::String& identifier) { return padModel(identifier, PadKind::Mini); }
bool isPadProWithIdentifier(const ns::String& identifier) { return padModel(identifier, PadKind::Pro); }
bool isPadProBigWithIdentifier(const ns::String& identifier) { return padModel(identifier, PadKind::ProBig); }

bool isFastDevice() { return isFastDeviceWithIdentifier(getHWMachineString()); }
bool isLowRAMDevice() { return isLowRAMDeviceWithIdentifier(getHWMachineString()); }
bool isPadMini() { return isPadMiniWithIdentifier(getHWMachineString()); }
bool isPadPro() { return isPadProWithIdentifier(getHWMachineString()); }
bool isPadProBig() { return isPadProBigWithIdentifier(getHWMachineString()); }

// This pair goes by the model name and the interface pair below by the idiom, so the two can
// differ on one device.
bool isPhoneDevice() { return ui::Device::model().containsString(u"iPhone"); }
bool isPadDevice() { return ui::Device::model().containsString(u"iPad"); }

bool isPhoneInterface() {
    const auto& profile = ui::Device::profile();
    // A profile that does not answer the idiom counts as a phone. With an idiom that is neither
    // phone nor pad, both interface questions give false.
    return !profile.answersIdiom || profile.idiom == ui::UserInterfaceIdiom::Phone;
}
bool isPadInterface() {
    const auto& profile = ui::Device::profile();
    return profile.answersIdiom && profile.idiom == ui::UserInterfaceIdiom::Pad;
}
// There is no upper bound, so whatever passes isPhonePlus() passes here too. The portrait width
// keeps the answer the same in landscape.
bool isPhone6OrPlus() { return UIScreen_NYXAdditions::devicePortraitScreenSize(true).width >= 375 && isPhoneInterface(); }
bool isPhonePlus() { return UIScreen_NYXAdditions::devicePortraitScreenSize(true).width >= 414 && isPhoneInterface(); }

bool numericString_isEqualOrBiggerThan(const ns::String& a, const ns::String& b) { return numericCompare(a, b) >= 0; }
bool numericString_isSmallerThan(const ns::String& a, const ns::String& b) { return numericCompare(a, b) < 0; }
bool isSystemVersionEqualOrNewerThan(const ns::String& version) {
    return numericString_isEqualOrBiggerThan(ui::Device::systemVersion(), version);
}
bool isSystemVersionLessThan(const ns::String& version) {
    return numericString_isSmallerThan(ui::Device::systemVersion(), version);
}
// The upper end is excluded: 9.3 passes and 10.0 does not.
bool isIOS9() { return isSystemVersionEqualOrNewerThan(u"9.0") && isSystemVersionLessThan(u"10.0"); }
bool isIOS10() { return isSystemVersionEqualOrNewerThan(u"10.0") && isSystemVersionLessThan(u"11.0"); }
bool isIOS10OrNewer() { return isSystemVersionEqualOrNewerThan(u"10.0"); }
bool isIOS1030OrNewer() { return isSystemVersionEqualOrNewerThan(u"10.3"); }
bool isIOS11OrNewer() { return isSystemVersionEqualOrNewerThan(u"11.0"); }
bool isIOS12OrNewer() { return isSystemVersionEqualOrNewerThan(u"12.0"); }
bool isIOS13OrNewer() { return isSystemVersionEqualOrNewerThan(u"13.0"); }
bool isIOS14OrNewer() { return isSystemVersionEqualOrNewerThan(u"14.0"); }

}  // namespace UIDevice_NYXAdditions
