// The host's command line as both programs parse it: the app (velmora-app)
// and the lean program (velmora-lean), which holds only the commands that
// need no app and hands every other command line to the app.
#pragma once

#include "apps/velmora/Host.hpp"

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

// Ends the threads that may be loading or using libcurl and its TLS library
// (the network's and the internet watch's), before exit runs those
// libraries' own clean-up under them. Call after a command that used the home.
void stopNetworkThreads();

}  // namespace velmora
