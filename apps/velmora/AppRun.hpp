// One app run: the commands that touch the app run it once, as the platform
// would. The run holds flock on Library/velmora.lock (a second run on the
// same home fails at once), starts the app with its real root screen
// (launch, become active), runs the command, then resigns active, enters
// the background and waits for the background task (or lets it expire),
// and saves the store before it returns.
//
// Example:
//   return runApp(context.credentials, [&](AppSession& app) { return printPages(app); });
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
    // Turns the main loop until the pager and the conversions have settled.
    void settle();
};

// Runs the command inside one app run; its status, or 1 with a one-line
// error when the home is held by another run or the store cannot be opened.
int runApp(const std::string& credentialsPath, const std::function<int(AppSession&)>& command);

// The page and its document as `open` and `launch` print them.
struct PageReport {
    ns::Integer index = 0;
    ns::Integer pages = 0;
    std::string kind, name, storage, path, text;
    bool styled = false;
    bool hasText = false;
};
PageReport describeCurrentPage(AppSession& app);
// "page I of N: NAME (KIND, STORAGE:/PATH)", "---", then the text or "(no text)".
void printPage(const PageReport& report);

// Every page as `launch` lists it: "N: NAME (KIND)", the current one marked "*".
void printPageList(AppSession& app);
// The titles (and messages) of the alerts on screen, one line each.
std::vector<std::string> alertsOnScreen();

// PATH inside a storage with "." and ".." resolved (no leading or trailing
// "/"); nil when it starts at "/" or leads out of the storage's root.
std::optional<ns::String> pathInsideStorage(const std::string& path);

// Opens PATH (relative to Documents) on a new page as the open panel would
// hand it over; nil on success, else the one-line error.
std::optional<std::string> openInApp(AppSession& app, const std::string& path, ns::Integer mode);

}  // namespace velmora
