// The command-line host: the stand-in for the platform's launch and touch
// input. Each group of subcommands lives in its own file and registers itself
// here; a subcommand only parses its arguments and calls into the subsystems.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace velmora {

struct HostContext {
    std::string home;  // the sandbox home folder (--home)
    std::string credentials;  // the service credentials file (--credentials), read by the app's start
    // The chosen subcommand's work, run after the home folder is ready.
    // Returns the exit status.
    std::function<int()> action;
    // Commands that only print (help) leave the home folder alone.
    bool needsHome = true;
    // Set by a command of the lean program when its options ask for what
    // only the whole app holds (see WholeAppParts.hpp): the lean program
    // then hands the command line to the app.
    bool needsWholeApp = false;
};

// Prints "velmora: <message>" on stderr and returns the failure status. The
// message goes through shownName: whatever names it quotes, it stays one line.
int fail(const std::string& message);

// A name from outside (a file, a server's listing, a document) as every
// command prints it: the one display filter of names (control characters
// become U+FFFD, directional formatting is dropped).
std::string shownName(std::string_view name);

// Runs a subcommand's work as a block of the main run loop and turns the
// loop until it is done; returns its exit status.
int runInMainLoop(const std::function<int()>& action);

// Each command group (Commands*.cpp) registers itself with a static
// CommandGroup, so adding a group touches no other file. Its name is its own
// (the host compiles its files in batches, sharing one scope):
//   static velmora::CommandGroup storageCommandsGroup("storage", registerStorageCommands);
using Registrar = void (*)(CLI::App& app, HostContext& context);
struct CommandGroup {
    CommandGroup(const char* name, Registrar registrar);
};
void registerAllCommandGroups(CLI::App& app, HostContext& context);
// The "dict" command, made by whichever dictionary group registers first.
CLI::App* dictCommand(CLI::App& app);
// The "share" command, made by whichever share group registers first.
CLI::App* shareCommand(CLI::App& app);
// The "markup" command, made by whichever markup group registers first.
CLI::App* markupCommand(CLI::App& app);
// "markup html", the lean program's: added once, by whichever markup group
// asks first (the app's asks between write and clean, the order of its help).
void addMarkupHTMLCommand(CLI::App& markup, HostContext& context);

}  // namespace velmora
