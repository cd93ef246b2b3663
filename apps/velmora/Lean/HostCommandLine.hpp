// The host's command line as both programs parse it: the app (velmora-app)
// and the lean program (velmora-lean), which holds only the commands that
// need no app and hands every other command line to the app.
#pragma once

#include "apps/velmora/Host.hpp"

#include <functional>
#include <memory>

namespace velmora {

// Parses with only the named command's parser built. False, with `context`
// and `app` fresh again, when there is no command or the arguments do not
// parse that way; throws CLI::CallForVersion for --version.
bool parseGivenCommand(int argc, char** argv, HostContext& context, bool& verbose, std::unique_ptr<CLI::App>& app);

// Parses into `app`, which holds the parser also when parsing throws (help,
// version and usage errors are answered by it): the named command's parser
// first, every command's when that does not parse.
void parseCommandLine(int argc, char** argv, HostContext& context, bool& verbose, std::unique_ptr<CLI::App>& app);

// Runs the parsed command's work in the main run loop: in the home it names
// (made ready, the log routed there) unless it needs none. After a command in
// the home, the threads that may be loading or using libcurl and its TLS
// library (the network's and the internet watch's) end before exit runs
// those libraries' own clean-up under them; then `beforeExit` runs (the
// app's own clean-up). The command's exit status.
int runParsedCommand(const HostContext& context, bool verbose, const std::function<void()>& beforeExit = {});

}  // namespace velmora
