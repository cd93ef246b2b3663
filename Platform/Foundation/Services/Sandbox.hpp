// The app's sandbox: one home folder holding Documents, Library,
// Library/Caches and tmp, beside the app-group container shared with the
// extensions and the ubiquity (cloud) container. The host picks the home
// folder ("velmora --home"), tests pick a temporary one.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>

namespace ns {

class Sandbox {
public:
    static void setHome(const String& home);
    static String home();
    // $XDG_DATA_HOME/velmora, else ~/.local/share/velmora.
    static String defaultHome();

    static String documentsPath() { return home().stringByAppendingPathComponent("Documents"); }
    static String libraryPath() { return home().stringByAppendingPathComponent("Library"); }
    static String cachesPath() { return libraryPath().stringByAppendingPathComponent("Caches"); }
    static String temporaryPath() { return home().stringByAppendingPathComponent("tmp"); }
    static String appGroupContainerPath() { return home().stringByAppendingPathComponent("AppGroup"); }
    // The cloud container exists only while a (simulated) account is signed in.
    static String ubiquityContainerPath() { return home().stringByAppendingPathComponent("Ubiquity"); }

    // Where user defaults keep one file per suite: Library/Preferences, and
    // the same folder inside the app-group container for the shared suite.
    static String preferencesPath() { return libraryPath().stringByAppendingPathComponent("Preferences"); }
    static String appGroupPreferencesPath() {
        return appGroupContainerPath().stringByAppendingPathComponent("Library/Preferences");
    }

    // Creates the folders of the home (not the ubiquity container); an error record on failure.
    static ErrorPtr createFolders();
    // Makes the home its owner's alone: when the home folder is open to
    // others (a home made before new files were kept private), every file
    // and folder of the app's folders loses its modes for others and the
    // group, the home folder last, so that a pass cut short is done again
    // at the next start. Only the app's own folders are walked, never
    // anything else a chosen home folder holds. An error record on failure.
    static ErrorPtr restrictToOwner();

    // An account is signed in exactly while the ubiquity container folder
    // exists. Signing in creates it; signing out removes it with its files.
    static bool isUbiquityAvailable();
    static ErrorPtr setUbiquityAvailable(bool available);
};

}  // namespace ns
