// Which commands the app lock stands in front of. A command that stands for
// the app itself (its pages, documents, panels, settings, dictionary, the
// lists it keeps) is refused while the lock is due, before it reads anything,
// with the lock's one line. The commands in this table stand for other parts
// of the system (the widget, the share extension, the file manager's view of
// Documents, the system's accounts), are tools over the files named on their
// command line, or meet the lock themselves (the app's own start): they run,
// and `velmora help lock` lists them with the reason from here. A command not
// in the table stands for the app, so a new command is behind the lock until
// someone places it outside with a reason.
//
// Example:
//   if (lockStanceOf({"widget", "tap"}) == LockStance::App) …
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace velmora {

enum class LockStance {
    App,           // refused while the lock is due
    MeetsTheLock,  // starts the app, whose lock screen answers for it
    Outside,       // another part of the system, or a tool over named files
};

struct CommandUnderLock {
    const char* command;  // "widget", or "widget tap" for one subcommand
    LockStance stance;
    const char* reason;  // why, for `velmora help lock`
};

// Every entry: the commands outside the lock, each with the subcommands of
// its own that stand for the app after it.
const std::vector<CommandUnderLock>& commandsUnderLock();

// The stance of a command line's words ("widget", "tap"): the entry of the
// longest leading words that has one, else App.
LockStance lockStanceOf(const std::vector<std::string>& words);

// The words of the subcommands a parsed command line chose, outermost first.
std::vector<std::string> chosenCommandWords(const CLI::App& root);

// The entry of `velmora help lock` made from the table: one line a command
// outside the lock ("    `widget` except `widget tap`: REASON").
std::string commandsOutsideTheLockText();

}  // namespace velmora
