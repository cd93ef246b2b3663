// The devices an app run of the host can play (--device of run and edit):
// a phone, a tablet, and the phone edition running on a tablet (a tablet
// model whose app has the phone's interface in a phone-sized window, which
// is when the app shows its notice about the tablet edition).
//
// Example:
//   if (auto profile = deviceProfileNamed(options.device)) ui::Device::setProfile(*profile);
#pragma once

#include "Platform/UI/Device.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

// The names --device takes, in the order the help lists them.
const std::vector<std::string>& deviceNames();
// The profile of a name of deviceNames(); nil for any other.
std::optional<ui::DeviceProfile> deviceProfileNamed(const std::string& name);

}  // namespace velmora
