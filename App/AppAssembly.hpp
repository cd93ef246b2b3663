// The whole app put together once, as the device would: every service one
// subsystem asks of another is answered by the real object of this run (the
// root screen, the accessory bar, the dictionary with its corpus, the
// storage library with its cloud storages, the converters), registered
// before the launch. Fakes belong to the unit tests only.
//
// Example (inside an app run, before the application launches):
//   assembleApp(delegate, root, window);
#pragma once

#include <memory>
#include <string>

class VLNAppDelegate;
class VLNRootViewController;

namespace ui {
class Window;
}

namespace velmora {

// Registers every service and the delegate's start hooks; the window shows
// the root once the launch finishes. Safe to call once per app run.
void assembleApp(const std::shared_ptr<VLNAppDelegate>& delegate, const std::shared_ptr<VLNRootViewController>& root,
                 const std::shared_ptr<ui::Window>& window);

// Every edition of the online dictionary answers at ADDRESS (a compatible
// server), asked whether or not the internet watch reports the internet, so
// a server that does not answer shows as a failed request. Until the run ends.
void useOnlineDictionaryAt(const std::string& address);

// The start page loads from the server at ADDRESS (its base address) until the run ends.
void useStartPageServerAt(const std::string& address);

// Lets go of the services that hold the run's root screen, the shared
// accessory bar and the prediction menu (at the end of the run).
void disassembleApp();

}  // namespace velmora
