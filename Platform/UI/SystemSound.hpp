// System sounds: short sound files registered once under a numeric id and
// played by id. Headless, nothing is heard; every play is recorded so tests
// and the host can tell what the user would have heard.
//
// Example:
//   ui::SystemSoundID bell = 0;
//   if (ui::SystemSounds::createSystemSoundID(url, &bell) == ui::kAudioServicesNoError)
//       ui::SystemSounds::playSystemSound(bell);
//   ui::SystemSounds::playedSounds();   // {{bell, ".../Bell.aif"}}
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <vector>

namespace ns {
class URL;
}

namespace ui {

using SystemSoundID = std::uint32_t;

// Status codes, with the platform's values.
inline constexpr ns::Integer kAudioServicesNoError = 0;
inline constexpr ns::Integer kAudioServicesBadSpecifierError = 0x77686174;   // 'what': not a readable sound file
inline constexpr ns::Integer kAudioServicesBadPropertySizeError = 0x2173697a;  // '!siz'
inline constexpr ns::Integer kAudioServicesUnsupportedPropertyError = 0x70747921;  // 'pty?': unknown id

// The system's own vibration; always there, no file behind it.
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 4095;

struct PlayedSound {
    SystemSoundID soundID = 0;
    ns::String path;
};

class SystemSounds {
public:
    // Registers the sound file at a file URL; the id stays 0 on failure
    // (a missing file or a URL that is not a file's).
    static ns::Integer createSystemSoundID(const ns::URL& fileURL, SystemSoundID* soundID);
    // Plays a registered sound or the vibration; an unknown id plays nothing.
    static void playSystemSound(SystemSoundID soundID);
    static ns::Integer disposeSystemSoundID(SystemSoundID soundID);
    static bool isRegistered(SystemSoundID soundID);
    // Every sound played since the start (or the last test), oldest first.
    static std::vector<PlayedSound> playedSounds();
};

}  // namespace ui
