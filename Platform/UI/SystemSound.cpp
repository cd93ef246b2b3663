// System sounds: the table of registered files and the record of plays.
#include "Platform/UI/SystemSound.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/URL.hpp"

#include <map>
#include <mutex>

namespace ui {

namespace {

// The mutex guards the other three fields; each method locks it before touching them.
struct SoundTable {
    std::mutex mutex;
    std::map<SystemSoundID, ns::String> paths;
    std::vector<PlayedSound> played;
    // The platform hands out ids from 4096 on, above its own built-in sounds.
    SystemSoundID nextID = 4096;
};

std::shared_ptr<SoundTable> soundTable() { return ns::SharedInstance<SoundTable>::get(); }

}  // namespace

// Ids count upwards and are not handed out again after a disposal: the first file gets 4096, the
// next 4097, even if 4096 was disposed of in between.
ns::Integer SystemSounds::createSystemSoundID(const ns::URL& fileURL, SystemSoundID* soundID) {
    if (!soundID) return kAudioServicesBadPropertySizeError;
    *soundID = 0;
    bool isDirectory = false;
    if (!fileURL.isFileURL() || !ns::FileManager::defaultManager().fileExistsAtPath_isDirectory(fileURL.path(), &isDirectory) ||
        isDirectory) {
        return kAudioServicesBadSpecifierError;
    }
    // The file checks are done before the lock is taken, so slow file access doesn't hold up other
    // sounds.
    auto t = soundTable();
    std::lock_guard lock(t->mutex);
    *soundID = t->nextID++;
    t->paths[*soundID] = fileURL.path();
    return kAudioServicesNoError;
}

void SystemSounds::playSystemSound(SystemSoundID soundID) {
    auto t = soundTable();
    std::lock_guard lock(t->mutex);
    auto found = t->paths.find(soundID);
    if (found != t->paths.end()) {
        // The path is copied into the record, so a play stays readable after its id is disposed
        // of.
        t->played.push_back({soundID, found->second});
    } else if (soundID == kSystemSoundID_Vibrate) {
        t->played.push_back({soundID, ns::String()});  // built in: no file
    }
}

ns::Integer SystemSounds::disposeSystemSoundID(SystemSoundID soundID) {
    auto t = soundTable();
    std::lock_guard lock(t->mutex);
    // The vibration id has no entry in the paths, so disposing of it reports an unknown id, and
    // isRegistered answers false for it.
    return t->paths.erase(soundID) ? kAudioServicesNoError : kAudioServicesUnsupportedPropertyError;
}

bool SystemSounds::isRegistered(SystemSoundID soundID) {
    auto t = soundTable();
    std::lock_guard lock(t->mutex);
    return t->paths.count(soundID) > 0;
}

std::vector<PlayedSound> SystemSounds::playedSounds() {
    auto t = soundTable();
    std::lock_guard lock(t->mutex);
    // Returns a copy made under the lock; later plays don't change it.
    return t->played;
}

}  // namespace ui
