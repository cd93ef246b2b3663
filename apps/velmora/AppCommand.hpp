// The host's side of an app run: the commands that touch the app run it
// through the app's module and print what they found.
//
// Example:
//   return runApp(context.credentials, [&](AppSession& app) { return printPages(app); });
#pragma once

#include "App/AppRun.hpp"

#include <memory>

namespace ns {
class FileLock;
}

namespace velmora {

// The home's lock (Library/velmora.lock), which an app run holds from start
// to end, for a command that reads the document store or Documents outside
// a run: it waits while a run or another such command holds the home. Nil,
// after printing the one-line reason, when the lock file cannot be opened.
std::unique_ptr<ns::FileLock> holdHomeLock();

// Runs the command inside one app run; its status, or 1 with a one-line
// error when the run cannot start.
int runApp(const std::string& credentialsPath, const std::function<int(AppSession&)>& command,
           AppRunManner manner = {});

// "page I of N: NAME (KIND, STORAGE:/PATH)", "---", then the text or "(no text)".
void printPage(const PageReport& report);

// Every page as `launch` lists it: "N: NAME (KIND)", the current one marked "*".
void printPageList(AppSession& app);

}  // namespace velmora
