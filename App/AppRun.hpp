// One app run: the commands that touch the app run it once, as the platform
// would. The run holds flock on Library/velmora.lock (a second run on the
// same home fails at once), assembles the app (AppAssembly.hpp) and starts
// it with its real root screen (launch, become active), runs the command,
// then resigns active, enters the background and waits for the background
// task (or lets it expire), and saves the store before it returns.
//
// Example:
//   int status = 0;
//   auto problem = runAppSession(credentials, [&](AppSession& app) { return countPages(app); }, status);
#pragma once

#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/Root/VLNRootViewController.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct AppSession {
    std::shared_ptr<VLNAppDelegate> delegate;
    std::shared_ptr<VLNRootViewController> root;
    // Turns the main loop until the pager and the conversions have settled
    // and the root takes touches again.
    void settle();
};

// How a run meets its home, which servers it trusts and how it ends.
struct AppRunManner {
    // Another run holds the home: refuse at once, or wait until it has ended
    // (scripted sessions that may start while another is running).
    enum class BusyHome { Refuse, Wait } busyHome = BusyHome::Refuse;
    // After the command the app resigns active and goes to the background
    // (dirty documents upload there), or it stays in the foreground as an app
    // that is quit while a page is being edited (the text is in the store;
    // nothing uploads that the command did not upload itself).
    enum class Ending { EntersBackground, StaysInForeground } ending = Ending::EntersBackground;
    // A PEM file of authorities the run's server and cloud storages trust
    // instead of the system's (a server with its own authority); empty for the system's.
    std::string caFile;
    // Options the storage library starts with besides the app's own: a
    // compatible server for a service's new sign-ins (the endpoint keys of
    // the cloud storages), which outranks the one the service settings name.
    ns::Dictionary storageOptions;
    // The address every edition of the online dictionary answers at (a
    // compatible server), asked whether or not the internet watch reports
    // the internet; empty for the settings' addresses.
    std::string onlineDictionaryAddress;
    // The server the start page loads from (its base address); empty for the app's own.
    std::string startPageAddress;
    // With the app lock up after the start: the command is refused (nothing
    // behind the lock is shown, changed, discarded or exported, and the lock
    // stays), or it runs and meets the lock itself (launch shows "locked", a
    // scripted session takes only the lock screen's digits).
    enum class WhileLocked { Refuse, MeetsTheLock } whileLocked = WhileLocked::Refuse;
};

// The one line a command refused by the app lock prints.
inline constexpr const char* cLockedRefusal = "the app is locked: enter the PIN on the lock screen first (tap its digits in velmora run)";

// For what reads the app's stores or files without an app run: the lock's
// refusal when the lock is up or would come up at a start now, else nil.
// Registers the settings first (the auto-lock period is one).
std::optional<std::string> refusalWhileLockIsDue();

// Runs the command inside one app run and leaves its status in `status`;
// nil, else the one-line reason the run could not start (the home is held
// by another run and the manner refuses a busy home, the credentials file is refused, the store cannot be opened),
// the command was refused (the app is locked and the manner refuses that),
// or the store refused the run's last save (its changes are lost).
std::optional<std::string> runAppSession(const std::string& credentialsPath, const std::function<int(AppSession&)>& command,
                                         int& status, AppRunManner manner = {});

// The one line of a run whose changes the document store refused to the end.
std::string unsavedRunMessage(const ns::ErrorPtr& error);

// The page and its document as `open` and `launch` print them.
struct PageReport {
    ns::Integer index = 0;
    ns::Integer pages = 0;
    std::string kind, name, storage, path, text;
    bool styled = false;
    bool hasText = false;
};
PageReport describeCurrentPage(AppSession& app);
// The titles (and messages) of the alerts on screen, one line each.
std::vector<std::string> alertsOnScreen();

// PATH inside a storage with "." and ".." resolved (no leading or trailing
// "/"); nil when it starts at "/" or leads out of the storage's root.
std::optional<ns::String> pathInsideStorage(const std::string& path);

// The mode the open panel's main choices give a file of that name, as its
// buttons offer them: edit for editable text, import for the importable
// formats (DOCX, RTF, HTML …), else preview.
ns::Integer offeredOpenMode(const std::string& path);

// Opens PATH (relative to Documents) on a new page as the open panel would
// hand it over; nil on success, else the one-line error. Edit and copy are
// refused for a file that is not editable text: the panel never offers them,
// and saving its text back would overwrite a Word or HTML file with text.
std::optional<std::string> openInApp(AppSession& app, const std::string& path, ns::Integer mode);

}  // namespace velmora
