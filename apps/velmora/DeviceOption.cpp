/*
 * Turns a device name into the profile an app run plays. The two plain names return a ready-made
 * profile, while the third starts from the tablet's and overwrites four fields with the phone's.
 * The name list and the comparisons are separate, so a new name needs both.
 */
#include "apps/velmora/DeviceOption.hpp"

namespace velmora {

const std::vector<std::string>& deviceNames() {
    static const std::vector<std::string> names = {"phone", "tablet", "phone-on-tablet"};
    return names;
}

std::optional<ui::DeviceProfile> deviceProfileNamed(const std::string& name) {
    if (name == "phone") return ui::DeviceProfile::phone();
    if (name == "tablet") return ui::DeviceProfile::tablet();
    if (name == "phone-on-tablet") {
        // The tablet answers for the model; the app gets the phone's idiom and window.
        auto profile = ui::DeviceProfile::tablet();
        const auto phone = ui::DeviceProfile::phone();
        profile.idiom = phone.idiom;
        profile.portraitScreenSize = phone.portraitScreenSize;
        profile.statusBarHeight = phone.statusBarHeight;
        profile.portraitSafeArea = phone.portraitSafeArea;
        return profile;
    }
    return std::nullopt;
}

}  // namespace velmora
